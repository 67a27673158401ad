/*
 * Looks a host name up with getaddrinfo on a detached thread and publishes the outcome in a
 * mutex-guarded state that the object and the thread share. The constructor does not wait for the
 * answer; each getter takes the lock and copies out what is there. While the status is Pending,
 * the address list and the failure text are empty.
 */
#include "serial/hostlookup.h"

#include <QUrl>

#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace winscreen {

struct HostLookup::State {
    mutable std::mutex mutex;
    Status status = Status::Pending;
    QList<QHostAddress> addresses;
    QString failure;
};

HostLookup::HostLookup(const QString& host)
    : m_state(std::make_shared<State>()) {
    // Converted before the thread starts; getaddrinfo gets the ASCII form, "xn--bcher-kva.example"
    // for "bücher.example".
    const QByteArray name = QUrl::toAce(host);
    // Detached: a lookup that outlives its caller ends on its own and only
    // writes into the state it shares.
    std::thread([state = m_state, name] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        const int error = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
        // Gathered in a local list, so the lock is first taken when the slow call is over.
        QList<QHostAddress> addresses;
        for (const addrinfo* a = found; a; a = a->ai_next) {
            const QHostAddress address(a->ai_addr);
            if (!address.isNull() && !addresses.contains(address))
                addresses << address;
        }
        if (found)
            ::freeaddrinfo(found);
        const std::lock_guard lock(state->mutex);
        // Status and list change under one lock: a reader that sees Found then gets the whole
        // list.
        if (error == 0 && !addresses.isEmpty()) {
            state->status = Status::Found;
            state->addresses = addresses;
        } else if (error == 0 || error == EAI_NONAME || error == EAI_NODATA) {
            state->status = Status::NoSuchHost;
        } else {
            state->status = Status::Failed;
            state->failure = QString::fromLocal8Bit(::gai_strerror(error));
        }
    }).detach();
}

HostLookup::~HostLookup() = default;

HostLookup::Status HostLookup::status() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->status;
}

QList<QHostAddress> HostLookup::addresses() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->addresses;
}

QString HostLookup::failure() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->failure;
}

} // namespace winscreen
