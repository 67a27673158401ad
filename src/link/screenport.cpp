/*
 * Passes received bytes from the serial component to the screen link and on to listeners, and
 * opens, drains and closes the line on a caller's behalf.
 */
#include "link/screenport.h"

#include "link/portwords.h"

namespace winscreen {

ScreenPort::ScreenPort(QObject* parent)
    : QObject(parent) {
    connect(&m_port, &TComm::receiveData, this, [this](const Delivery& delivery) {
        // The link takes the bytes before delivered is emitted, so a slot that reads
        // link().replyBuffer() already finds this burst in it.
        m_link.takeReply(delivery.bytes); // told to the link's observers
        emit delivered(delivery);
    });
    connect(&m_port, &TComm::bytesDropped, this, &ScreenPort::bytesDropped);
    connect(&m_port, &TComm::portLost, this, &ScreenPort::lost);
}

Outcome<void> ScreenPort::open(const QString& portName) {
    m_port.setCommName(portName);
    m_port.setBaudRate(9600);
    if (const PortOpenResult opened = m_port.openComm(); !opened.ok())
        return Outcome<void>::failure(portFaultWords(portName, opened));
    m_port.setParity(0);
    return {};
}

QString ScreenPort::lineDescription() const {
    return lineDescriptionWords(m_port.lineDescription());
}

CommWorker::Drained ScreenPort::drain(int ms) {
    return m_port.drainFor(ms);
}

LineTransport::Closed ScreenPort::close(int flushMs) {
    return m_port.stopComm(flushMs);
}

} // namespace winscreen
