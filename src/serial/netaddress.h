#pragma once
// An IP address as a network line reaches it: IPv4 or IPv6 (with its scope,
// "fe80::1%eth0"), read from a literal or from the system's resolver, turned
// into the socket address a connection is made to. The system's own
// functions (inet_pton, inet_ntop): the window needs no network library of
// Qt's for one address.

#include <QString>

#include <array>
#include <cstdint>

struct sockaddr;
struct sockaddr_storage;

namespace winscreen {

class NetAddress {
public:
    NetAddress() = default;
    // An IPv4 address in dotted decimal or an IPv6 address (a scope after
    // "%", by number or by the interface's name); null for anything else.
    explicit NetAddress(const QString& literal);
    // The address of a socket address of the IPv4 or IPv6 family; null otherwise.
    static NetAddress fromSocketAddress(const sockaddr* address);

    bool isNull() const { return m_family == Family::None; }
    bool isIPv6() const { return m_family == Family::IPv6; }
    // The socket address of this address and port; its length (0 when null).
    unsigned toSocketAddress(quint16 port, sockaddr_storage* out) const;
    // "192.0.2.7", "2001:db8::7", "fe80::1%2".
    QString toString() const;
    // The address as a line's key: an IPv4 address mapped into IPv6 as that
    // IPv4 address, and every "any" address (0.0.0.0, ::) as "any".
    QString key() const;

    bool operator==(const NetAddress& other) const = default;

private:
    enum class Family { None, IPv4, IPv6 };
    Family m_family = Family::None;
    std::array<quint8, 16> m_bytes{}; // IPv4 in the first four, network order
    quint32 m_scope = 0;
};

} // namespace winscreen
