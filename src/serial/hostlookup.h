#pragma once
// Looking up a server's name within a time of the caller's: the system's
// resolver runs on a thread of its own that nobody waits for, so a name
// server that never answers holds neither the caller nor the program's exit.

#include "serial/netaddress.h"

#include <QList>
#include <QString>

#include <memory>

namespace winscreen {

class HostLookup {
public:
    enum class Status { Pending, Found, NoSuchHost, Failed };
    // Starts looking the name up.
    explicit HostLookup(const QString& host);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    Status status() const;
    // Waits up to ms for the answer (woken by it, no polling); the status then.
    Status waitFor(int ms) const;
    // The addresses found, in the resolver's order.
    QList<NetAddress> addresses() const;
    // The resolver's words when it failed otherwise than "no such host".
    QString failure() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace winscreen
