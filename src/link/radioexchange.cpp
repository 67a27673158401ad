#include "link/radioexchange.h"

#include "link/portwords.h"
#include "protocol/radiocommands.h"
#include "serial/directport.h"
#include "serial/pause.h"
#include "serial/portopen.h"
#include "serial/tcomm.h"

#include <algorithm>

namespace winscreen {

RadioExchange::RadioExchange()
    : m_own(std::make_unique<DirectPort>())
    , m_port(*m_own) {}

RadioExchange::RadioExchange(DirectPort& port)
    : m_port(port) {}

RadioExchange::~RadioExchange() = default;

RadioResult RadioExchange::run(const QString& portName, quint8 setting,
                               const std::array<quint8, 3>& masks, TComm* component,
                               bool componentOpen,
                               const std::function<void(const RadioResult&)>& beforeTakeBack) {
    // The module is spoken to on the direct port, so the component lets go of
    // it; whether it holds the port is the caller's record, not the
    // component's state, so that one whose restart failed is started again.
    const bool componentHeld = component && componentOpen;
    if (componentHeld) component->stopComm();
    RadioResult result = exchange(portName, setting, masks);
    if (beforeTakeBack) beforeTakeBack(result);
    if (componentHeld)
        if (const PortOpenResult reopened = component->openComm(); !reopened.ok())
            result.takeBackFault = reopened;
    return result;
}

bool isModuleAnswer(const QByteArray& reply) {
    return reply.size() >= 5 &&
           !radio::kind2Data(reply.left(radio::kind2Length(quint8(reply[1])))).isEmpty();
}

void RadioExchange::setCancelFlag(const std::atomic<bool>* flag) {
    m_cancel = flag;
    m_port.setCancelFlag(flag);
}

void RadioExchange::pause(int ms) {
    if (!m_cancel) {
        blockingPause(ms);
        return;
    }
    for (int waited = 0; waited < ms && !cancelled(); waited += 20)
        blockingPause(std::min(20, ms - waited));
}

RadioResult RadioExchange::exchange(const QString& portName, quint8 setting,
                                    const std::array<quint8, 3>& masks) {
    RadioResult x;
    if (const PortOpenResult opened = m_port.open(portName, 9600, u'n', 8, 1); !opened.ok()) {
        if (opened.fault == PortFault::Interrupted) {
            x.status = RadioResult::Status::Interrupted;
            return x;
        }
        x.portFault = portFaultWords(portName, opened);
        return x; // NoPort
    }
    // Where the exchange ends early: the line lost, given up, or no
    // challenge to answer. Nothing else stops it: a module's replies are
    // not otherwise known, and the window sends on whatever they are.
    const auto stopped = [&](const QByteArray& reply, bool wantChallenge) {
        if (m_checked && !m_port.isOpen() && m_port.loss()) {
            x.status = RadioResult::Status::Lost;
            x.loss = m_port.loss();
        } else if (cancelled()) {
            x.status = RadioResult::Status::Interrupted;
        } else if (wantChallenge && reply.size() < radio::ChallengeEnd) {
            // Nothing more is sent: the answer needs the challenge at positions 8-10.
            x.status =
                reply.isEmpty() ? RadioResult::Status::Silent : RadioResult::Status::Incomplete;
        } else {
            return false;
        }
        m_port.close();
        return true;
    };
    send(radio::kind2Query());
    x.replyA = pollReply();
    if (stopped(x.replyA, true)) return x;
    send(radio::kind2Answer(x.replyA, masks));
    x.replyB = pollReply(); // the window does not look at it
    if (m_checked && stopped(x.replyB, false)) return x;
    send(radio::kind2Setting(setting));
    x.replyC = pollReply();
    if (m_checked && stopped(x.replyC, false)) return x;
    m_port.close();
    x.status = RadioResult::Status::Done;
    return x;
}

bool RadioExchange::send(const QByteArray& bytes) {
    const bool sent = m_port.send(bytes);
    if (sent) m_observers.tell(Direction::Out, Channel::Direct, bytes);
    return sent;
}

QByteArray RadioExchange::pollReply() {
    QByteArray reply;
    for (int pass = 7; pass > 0; --pass) {
        // A reply that begins with a zero byte counts as none yet.
        if (!reply.isEmpty() && reply.front() != '\0') break;
        pause(200);
        if (cancelled() || (m_checked && !m_port.isOpen())) break;
        if (m_port.inQueueCount() > 0) {
            const QByteArray got = m_port.read(DirectPort::ReadLimit);
            if (got.isEmpty())
                reply.clear();
            else
                reply += got;
        }
    }
    if (!reply.isEmpty()) m_observers.tell(Direction::In, Channel::Direct, reply);
    return reply;
}

} // namespace winscreen
