#include "link/radioexchange.h"

#include "protocol/radiocommands.h"
#include "serial/directport.h"
#include "serial/portopen.h"
#include "serial/pause.h"
#include "serial/tcomm.h"

namespace winscreen {

RadioExchange::RadioExchange()
    : m_own(std::make_unique<DirectPort>())
    , m_port(*m_own) {}

RadioExchange::RadioExchange(DirectPort& port)
    : m_port(port) {}

RadioExchange::~RadioExchange() = default;

RadioResult RadioExchange::run(const QString& portName, quint8 setting, const std::array<quint8, 3>& masks,
                               TComm* component, const std::function<void(const RadioResult&)>& beforeTakeBack) {
    // The module is spoken to on the direct port, so the component lets go of it.
    const bool componentHeld = component && component->isStarted();
    if (componentHeld)
        component->stopComm();
    const RadioResult result = exchange(portName, setting, masks);
    if (beforeTakeBack)
        beforeTakeBack(result);
    if (componentHeld)
        component->startComm();
    return result;
}

RadioResult RadioExchange::exchange(const QString& portName, quint8 setting, const std::array<quint8, 3>& masks) {
    RadioResult x;
    if (const PortOpenResult opened = m_port.open(portName, 9600, u'n', 8, 1); !opened.ok()) {
        x.portFault = portFaultWords(portName, opened);
        return x; // NoPort
    }
    send(radio::kind2Query());
    x.replyA = pollReply();
    if (x.replyA.size() < radio::ChallengeEnd) {
        // Nothing more is sent: the answer needs the challenge at positions 8-10.
        x.status = x.replyA.isEmpty() ? RadioResult::Status::Silent : RadioResult::Status::Incomplete;
        m_port.close();
        return x;
    }
    send(radio::kind2Answer(x.replyA, masks));
    pollReply(); // reply B: not looked at
    send(radio::kind2Setting(setting));
    x.replyC = pollReply();
    m_port.close();
    x.status = RadioResult::Status::Done;
    return x;
}

bool RadioExchange::send(const QByteArray& bytes) {
    const bool sent = m_port.send(bytes);
    if (sent)
        m_observers.tell(Direction::Out, Channel::Direct, bytes);
    return sent;
}

QByteArray RadioExchange::pollReply() {
    QByteArray reply;
    for (int pass = 7; pass > 0; --pass) {
        // A reply that begins with a zero byte counts as none yet.
        if (!reply.isEmpty() && reply.front() != '\0')
            break;
        blockingPause(200);
        if (m_port.inQueueCount() > 0) {
            const QByteArray got = m_port.read(DirectPort::ReadLimit);
            if (got.isEmpty())
                reply.clear();
            else
                reply += got;
        }
    }
    if (!reply.isEmpty())
        m_observers.tell(Direction::In, Channel::Direct, reply);
    return reply;
}

} // namespace winscreen
