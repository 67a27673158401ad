#pragma once
// The radio module of kind 2, spoken to on a direct port of its own: the
// serial component, when it holds the port, lets go of it first and takes it
// back afterwards; in between the module is sent a query, the answer to its
// challenge and the setting, each followed by a poll for its reply.

#include "link/observers.h"
#include "serial/portopen.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace winscreen {

class DirectPort;
class TComm;

// What the exchange came to.
struct RadioResult {
    enum class Status {
        Done,        // all three commands sent; replyC is the module's last word
        NoPort,      // the direct port would not open (portFault says why)
        Silent,      // no reply to the query: nothing more sent
        Incomplete,  // a reply too short to hold the challenge: nothing more sent
        Lost,        // the line went away during the exchange (loss says why)
        Interrupted, // the cancel flag rose: nothing more sent
    };
    Status status = Status::NoPort;
    QByteArray replyA, replyB, replyC; // each at most DirectPort::ReadLimit bytes a poll
    QString portFault;
    std::optional<PortLoss> loss;
    // The component lent to the exchange would not open again afterwards.
    std::optional<PortOpenResult> takeBackFault;
    // The reply shown afterwards: reply C, or reply A when the exchange stopped there.
    QByteArray lastReply() const { return status == Status::Done ? replyC : replyA; }
};

// Whether a module's reply begins with a whole frame in the commands' own
// layout (6C, a count, 08, the data, a true sum, 16). No module is known to
// answer so; the simulator's does.
bool isModuleAnswer(const QByteArray& reply);

class RadioExchange {
public:
    // The exchange on a direct port of its own.
    RadioExchange();
    // The exchange on port (the window's direct port), which
    // outlives it.
    explicit RadioExchange(DirectPort& port);
    ~RadioExchange();

    TrafficObservers& observers() { return m_observers; }

    // Watches the line between the commands: a line that goes away ends the
    // exchange there (Lost) instead of polling a closed port. The answers
    // themselves are judged only where the exchange cannot go on without
    // them (no reply to the query, or one too short to hold the challenge),
    // as in the window; the rest is said afterwards (isModuleAnswer). Off
    // for the window, whose exchange runs its steps whatever happens.
    void setWatchedLine(bool watched) { m_checked = watched; }
    // A flag another thread (or a signal handler) raises to give up: the
    // exchange stops at its next pause step (20 ms) and sends nothing more.
    // Without one the pauses are whole, as the window's.
    void setCancelFlag(const std::atomic<bool>* flag);

    // The whole sequence on portName at 9600 8N1. component, when given and
    // componentOpen says its port is open (the window's record of it, its
    // open button's caption), is stopped first and started again at the
    // end, after beforeTakeBack has seen the result (the window shows it
    // there); a component that will not open again says why in
    // takeBackFault, and the next exchange, going by the same record,
    // starts it again.
    RadioResult run(const QString& portName, quint8 setting, const std::array<quint8, 3>& masks,
                    TComm* component = nullptr, bool componentOpen = false,
                    const std::function<void(const RadioResult&)>& beforeTakeBack = {});

    // The steps, on the port already open: a command written (told to the
    // observers when it was), and the reply polled for: at most seven passes
    // of 200 ms, returning after the first pass that found bytes (a reply
    // that begins with a zero byte counts as none yet).
    bool send(const QByteArray& bytes);
    QByteArray pollReply();

private:
    RadioResult exchange(const QString& portName, quint8 setting,
                         const std::array<quint8, 3>& masks);

    bool cancelled() const { return m_cancel && m_cancel->load(); }
    void pause(int ms);

    bool m_checked = false;
    const std::atomic<bool>* m_cancel = nullptr;
    std::unique_ptr<DirectPort> m_own;
    DirectPort& m_port;
    TrafficObservers m_observers;
};

} // namespace winscreen
