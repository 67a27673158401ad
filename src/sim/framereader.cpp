#include "sim/framereader.h"

#include "protocol/glyph.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/screenframe.h"

#include <algorithm>

namespace winscreen::sim {

namespace {
constexpr int RadioTextLimit = 32; // "%^CTS" and "XD:n" lines are short
}

qsizetype FrameReader::frameLength(QByteArrayView b, LineFrame::Kind* kind) {
    auto at = [&](qsizetype i) { return static_cast<quint8>(b[i]); };
    if (b.isEmpty())
        return 0;
    if (at(0) == frame::Header0) {
        if (b.size() < 2)
            return 0;
        if (at(1) != frame::Header1)
            return -1;
        if (b.size() < 4)
            return 0;
        const quint8 command = at(3);
        if (frame::isMessageCommand(command)) {
            *kind = LineFrame::Kind::Message;
            return b.size() < 6 ? 0 : frame::messageFrameLength(at(5));
        }
        if (command == frame::Parameters) {
            *kind = LineFrame::Kind::Parameters;
            return ParameterFrameSize;
        }
        if (command == frame::GlyphHeader) {
            *kind = LineFrame::Kind::Glyph;
            return b.size() < GlyphHeaderSize ? 0 : glyphUploadLength(at(6));
        }
        *kind = LineFrame::Kind::UnknownCommand;
        return 4;
    }
    if (at(0) == '%' || at(0) == 'X') {
        // Looked for within the longest such line only, so that a run of
        // noise is not searched to its end from every byte.
        const qsizetype end = b.first(std::min<qsizetype>(b.size(), RadioTextLimit + 1)).indexOf('\n');
        if (end < 0)
            return b.size() > RadioTextLimit ? -1 : 0;
        *kind = LineFrame::Kind::RadioText;
        return end + 1;
    }
    if (at(0) == 0x55) {
        if (b.size() >= 2 && at(1) != 0xAA)
            return -1;
        *kind = LineFrame::Kind::RadioKind1;
        return radio::Kind1Size;
    }
    if (at(0) == 0x6C) {
        *kind = LineFrame::Kind::RadioKind2;
        return b.size() < 2 ? 0 : radio::kind2Length(at(1));
    }
    return -1;
}

QList<LineFrame> FrameReader::feed(const QByteArray& bytes) {
    m_buffer += bytes;
    QList<LineFrame> frames;
    // One pass: pos walks the buffer, and what it has passed goes at the end,
    // so noise costs each byte once however long it runs.
    qsizetype pos = 0, noiseStart = -1;
    auto endNoise = [&] {
        if (noiseStart >= 0)
            frames.append({LineFrame::Kind::Noise, m_buffer.mid(noiseStart, pos - noiseStart)});
        noiseStart = -1;
    };
    while (pos < m_buffer.size()) {
        LineFrame::Kind kind = LineFrame::Kind::Noise;
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(pos);
        const qsizetype length = frameLength(rest, &kind);
        if (length < 0) {
            if (noiseStart < 0)
                noiseStart = pos;
            ++pos;
            continue;
        }
        if (length == 0 || rest.size() < length)
            break;
        endNoise();
        frames.append({kind, m_buffer.mid(pos, length)});
        pos += length;
    }
    endNoise();
    m_buffer.remove(0, pos);
    return frames;
}

QByteArray FrameReader::dropPending() {
    QByteArray dropped = m_buffer;
    m_buffer.clear();
    return dropped;
}

} // namespace winscreen::sim
