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
    QString lineDescription() const { return m_port.lineDescription(); }
    // Waits until what was written has been handed to the line; false when
    // the port is not open or went away (lost then says why).
    bool drain();
    // Closes the port after what is queued has left.
    void close();

signals:
    // A burst of received bytes, already taken into the link's reply buffer.
    void delivered(const QByteArray& bytes);
    // The open port went away; it is closed now.
    void lost(const QString& reason);

private:
    TComm m_port;
    ScreenLink m_link{m_port};
};

} // namespace winscreen
