/*
 * Resolves a host name on a detached thread and leaves the answer in a state block that the thread
 * and the HostLookup own together. resolve() does the blocking work in one of two platform forms;
 * the thread then copies its result into the state under the mutex and wakes the waiters. The
 * getters lock the same mutex, and addresses() and failure() have something to say only once the
 * status has left Pending.
 */
#include "serial/hostlookup.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <QHostInfo>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace winscreen {

struct HostLookup::State {
    mutable std::mutex mutex;
    std::condition_variable answered;
    Status status = Status::Pending;
    QList<NetAddress> addresses;
    QString failure;
};

namespace {

// Starts as Failed, so a resolve() branch that sets only the failure text needs no status.
struct Resolved {
    HostLookup::Status status = HostLookup::Status::Failed;
    QList<NetAddress> addresses;
    QString failure;
};

#ifdef Q_OS_WIN
// Qt's resolver, which starts Windows' sockets for itself.
Resolved resolve(const QString& host) {
    const QHostInfo info = QHostInfo::fromName(host);
    Resolved r;
    for (const QHostAddress& found : info.addresses())
        if (const NetAddress address(found.toString());
            !address.isNull() && !r.addresses.contains(address))
            r.addresses << address;
    if (info.error() == QHostInfo::NoError && !r.addresses.isEmpty())
        r.status = HostLookup::Status::Found;
    else if (info.error() == QHostInfo::NoError || info.error() == QHostInfo::HostNotFound)
        r.status = HostLookup::Status::NoSuchHost;
    else
        r.failure = info.errorString();
    return r;
}
#else
// The system's resolver itself: its own time-outs, its own words.
Resolved resolve(const QString& host) {
    const QByteArray name = QUrl::toAce(host);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Asking for one socket type keeps getaddrinfo from listing an address once per type. The
    // contains() test below drops what still repeats and keeps the resolver's order.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    Resolved r;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const NetAddress address = NetAddress::fromSocketAddress(a->ai_addr);
        if (!address.isNull() && !r.addresses.contains(address)) r.addresses << address;
    }
    if (found) ::freeaddrinfo(found);
    if (error == 0 && !r.addresses.isEmpty())
        r.status = HostLookup::Status::Found;
    else if (error == 0 || error == EAI_NONAME || error == EAI_NODATA)
        r.status = HostLookup::Status::NoSuchHost;
    else
        r.failure = QString::fromLocal8Bit(::gai_strerror(error));
    return r;
}
#endif

} // namespace

HostLookup::HostLookup(const QString& host)
    : m_state(std::make_shared<State>()) {
    // Detached: a lookup that outlives its caller ends on its own and only
    // writes into the state it shares.
    std::thread([state = m_state, host] {
        // Runs without the lock, so status() can answer Pending at once while the resolver blocks.
        const Resolved r = resolve(host);
        {
            const std::lock_guard lock(state->mutex);
            state->status = r.status;
            state->addresses = r.addresses;
            state->failure = r.failure;
        }
        state->answered.notify_all();
    }).detach();
}

HostLookup::~HostLookup() = default;

HostLookup::Status HostLookup::status() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->status;
}

HostLookup::Status HostLookup::waitFor(int ms) const {
    std::unique_lock lock(m_state->mutex);
    // The status is tested before sleeping, so an answer that came earlier is not missed, and a
    // spurious wake goes on waiting. A negative ms counts as 0: waitFor(-5) just returns the
    // present status.
    m_state->answered.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                               [this] { return m_state->status != Status::Pending; });
    return m_state->status;
}

QList<NetAddress> HostLookup::addresses() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->addresses;
}

QString HostLookup::failure() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->failure;
}

} // namespace winscreen
