#include "link/screenport.h"

namespace winscreen {

ScreenPort::ScreenPort(QObject* parent)
    : QObject(parent) {
    connect(&m_port, &TComm::receiveData, this, [this](const QByteArray& bytes) {
        m_link.takeReply(bytes); // told to the link's observers
        emit delivered(bytes);
    });
    connect(&m_port, &TComm::portLost, this, [this](const PortLoss& loss) { emit lost(portLossWords(loss)); });
}

Outcome<void> ScreenPort::open(const QString& portName) {
    m_port.setCommName(portName);
    m_port.setBaudRate(9600);
    try {
        m_port.startComm();
    } catch (const CommError& e) {
        return Outcome<void>::failure(portFaultWords(portName, e.result()));
    }
    m_port.setParity(0);
    return {};
}

bool ScreenPort::drain() {
    return m_port.isStarted() && m_port.drain();
}

void ScreenPort::close() {
    m_port.stopComm();
}

} // namespace winscreen
