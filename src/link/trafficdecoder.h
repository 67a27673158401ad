#pragma once
// What each block on the line is, in one line: the frame's kind, address,
// line, text, colours, window number and the check byte's verdict; replies:
// success with the new address, the 0x68 echo, anything else as unknown. The
// traffic log keeps these; the simulator shows them from the screen's side.

#include "link/observers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>

namespace winscreen {

// What a block is, for the log's filter.
enum class TrafficKind { Message, Parameters, Glyph, Radio, Reply, Echo, Unknown };
QString trafficKindName(TrafficKind kind);

struct TrafficEntry {
    QDateTime time;
    Direction direction = Direction::Out;
    Channel channel = Channel::Component;
    QByteArray bytes;
    TrafficKind kind = TrafficKind::Unknown;
    QString decoded;
    // "OUT  A0 90 ...  | message ...": the block, every byte, and what it is.
    QString text() const;
    // The same with a block longer than ShownBytes cut to its first ShownBytes
    // and "… (N bytes)": what a window shows.
    QString shownText() const;
    // Each with the time before it ("12:00:01.234  OUT ..."): the log file's
    // line and the log window's.
    QString line() const;
    QString shownLine() const;
    static constexpr qsizetype ShownBytes = 256;
    // The CSV row: time, direction, channel, kind, hex, decoded.
    QString csvRow() const;
};

// Decodes blocks one after another: a glyph block is known by the header
// before it.
class TrafficDecoder {
    Q_DECLARE_TR_FUNCTIONS(winscreen::TrafficDecoder)

public:
    // From the tool's side, what goes out is a frame or a command and what
    // comes in are replies; a screen's side (the simulator) sees it the other
    // way round.
    enum class Side { Tool, Screen };
    TrafficEntry decode(Direction direction, Channel channel, const QByteArray& bytes,
                        Side side = Side::Tool);

private:
    std::optional<int>
        m_glyphBlockExpected; // the count + 1 bytes announced by the last glyph header
};

} // namespace winscreen
