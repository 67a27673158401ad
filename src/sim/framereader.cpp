#include "sim/framereader.h"

#include "protocol/parameterframe.h"
#include "protocol/screenframe.h"

namespace winscreen::sim {

namespace {
constexpr int RadioTextLimit = 32; // "%^CTS" and "XD:n" lines are short
}

qsizetype FrameReader::frameLength(LineFrame::Kind* kind) const {
    const QByteArray& b = m_buffer;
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
            return b.size() < 6 ? 0 : at(5) + frame::Overhead;
        }
        if (command == frame::Parameters) {
            *kind = LineFrame::Kind::Parameters;
            return ParameterFrameSize;
        }
        if (command == frame::GlyphHeader) {
            *kind = LineFrame::Kind::Glyph;
            return b.size() < 7 ? 0 : 7 + at(6) + 1; // header, then count + 1 bytes
        }
        *kind = LineFrame::Kind::UnknownCommand;
        return 4;
    }
    if (at(0) == '%' || at(0) == 'X') {
        const qsizetype end = b.indexOf('\n');
        if (end < 0)
            return b.size() > RadioTextLimit ? -1 : 0;
        *kind = LineFrame::Kind::RadioText;
        return end + 1;
    }
    if (at(0) == 0x55) {
        if (b.size() >= 2 && at(1) != 0xAA)
            return -1;
        *kind = LineFrame::Kind::RadioKind1;
        return 10;
    }
    if (at(0) == 0x6C) {
        *kind = LineFrame::Kind::RadioKind2;
        return b.size() < 2 ? 0 : at(1) + 5;
    }
    return -1;
}

QList<LineFrame> FrameReader::feed(const QByteArray& bytes) {
    m_buffer += bytes;
    QList<LineFrame> frames;
    QByteArray noise;
    for (;;) {
        LineFrame::Kind kind = LineFrame::Kind::Noise;
        const qsizetype length = frameLength(&kind);
        if (length < 0) {
            noise += m_buffer.front();
            m_buffer.remove(0, 1);
            continue;
        }
        if (length == 0 || m_buffer.size() < length)
            break;
        if (!noise.isEmpty()) {
            frames.append({LineFrame::Kind::Noise, noise});
            noise.clear();
        }
        frames.append({kind, m_buffer.left(length)});
        m_buffer.remove(0, length);
    }
    if (!noise.isEmpty())
        frames.append({LineFrame::Kind::Noise, noise});
    return frames;
}

QByteArray FrameReader::dropPending() {
    QByteArray dropped = m_buffer;
    m_buffer.clear();
    return dropped;
}

} // namespace winscreen::sim
