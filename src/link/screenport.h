#pragma once
// A port of the caller's own with the screen link over it: how a program that
// is not the window reaches the screens. The serial component underneath opens
// the port at 9600 baud, 8N1, and hands each burst of received bytes back as a
// delivery on this thread.

#include "base/outcome.h"
#include "link/screenlink.h"
#include "serial/tcomm.h"

#include <QObject>

namespace winscreen {

class ScreenPort : public QObject {
    Q_OBJECT
public:
    explicit ScreenPort(QObject* parent = nullptr);

    ScreenLink& link() { return m_link; }

    // Opens the named port for this program alone; the reason, naming the
    // port, when it will not ("ttyUSB0：设备不存在").
    Outcome<void> open(const QString& portName);
    bool isOpen() const { return m_port.isStarted(); }
    // The open line in one line for the traffic log.
    // The line open, in words for the traffic log.
    QString lineDescription() const;
    // The bytes a network server sent at once on connecting: old, dropped.
    qint64 staleAtOpen() const { return m_port.staleAtOpen(); }
    // Waits at most ms until what was written has left the machine; open is
    // false when the port is not open or went away (lost then says why).
    CommWorker::Drained drain(int ms);
    // Closes the port after what is queued has left (at most a few seconds).
    LineTransport::Closed close(int flushMs = CommWorker::FlushMs);
    // Gives up the wait in progress (connecting, a drain, a close) and those
    // to come; callable from any thread.
    void cancel() { m_port.cancel(); }
    // The number of the last block written (1 the first since the open).
    quint64 lastWrite() const { return m_port.writesQueued(); }

signals:
    // A burst of received bytes, already taken into the link's reply buffer.
    void delivered(const winscreen::Delivery& delivery);
    // Received bytes dropped in a flood, at most once a second.
    void bytesDropped(qint64 count);
    // The open port went away; it is closed now. The loss as the line told it.
    void lost(const winscreen::PortLoss& loss);

private:
    TComm m_port;
    ScreenLink m_link{m_port};
};

} // namespace winscreen
