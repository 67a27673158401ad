#pragma once
// Who is told of the blocks on the line: the traffic log, the command line's
// hexadecimal printer, a test's recorder.

#include <QByteArray>
#include <QList>

namespace winscreen {

// Where a block went or came from.
enum class Channel {
    Component, // the serial component (TComm): every screen frame and reply
    Direct,    // the direct port of the radio module's kind 2 exchange
};
enum class Direction { Out, In };

// Told of every block written and received, in order.
class TrafficObserver {
public:
    virtual ~TrafficObserver() = default;
    virtual void traffic(Direction direction, Channel channel, const QByteArray& bytes) = 0;
};

// The observers of one source of blocks, told in the order they were added.
class TrafficObservers {
public:
    void add(TrafficObserver* observer) { m_list.append(observer); }
    void remove(TrafficObserver* observer) { m_list.removeAll(observer); }
    void tell(Direction direction, Channel channel, const QByteArray& bytes) const {
        for (TrafficObserver* o : m_list)
            o->traffic(direction, channel, bytes);
    }

private:
    QList<TrafficObserver*> m_list;
};

} // namespace winscreen
