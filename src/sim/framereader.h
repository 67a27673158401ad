#pragma once
// Splits the bytes a simulated screen receives into whole frames: screen
// frames beginning A0 90 and the radio module's commands. A frame still
// incomplete waits for more bytes; bytes that start no frame are noise.

#include "protocol/recognise.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace winscreen::sim {

struct LineFrame {
    using Kind = frame::Kind;
    Kind kind;
    QByteArray bytes;
};

class FrameReader {
public:
    QList<LineFrame> feed(const QByteArray& bytes);
    // The start of a frame that has not come whole yet.
    const QByteArray& pending() const { return m_buffer; }
    // Gives up on it (the line has been quiet too long).
    QByteArray dropPending();

private:
    QByteArray m_buffer;
};

} // namespace winscreen::sim
