#include "sim/framereader.h"

#include <algorithm>

namespace winscreen::sim {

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
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(pos);
        const frame::Recognised r = frame::recognise(rest, frame::Towards::Screens);
        if (r.state == frame::Recognised::State::NoFrame) {
            if (noiseStart < 0) noiseStart = pos;
            ++pos;
            continue;
        }
        if (!r.isFrame() || rest.size() < r.length) break;
        endNoise();
        frames.append({r.kind, m_buffer.mid(pos, r.length)});
        pos += r.length;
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
