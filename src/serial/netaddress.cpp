/*
 * Converts IP addresses between text, the system's socket address structures and a comparison key.
 * Text and socket addresses are both reduced to a family, sixteen bytes in network order and a
 * scope number, and the output methods work from these three. Input that cannot be read ends as
 * family None with zeroed bytes, for which the conversions give a length of 0 or an empty string.
 */
#include "serial/netaddress.h"

#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace winscreen {

NetAddress::NetAddress(const QString& literal) {
    if (literal.isEmpty() || literal.size() > 100) return;
    QString text = literal;
    QString scope;
    if (const qsizetype percent = text.indexOf(u'%'); percent >= 0) {
        scope = text.mid(percent + 1);
        text.truncate(percent);
        if (scope.isEmpty()) return; // "fe80::1%": a scope that names nothing
    }
    const QByteArray ascii = text.toLatin1();
    // Latin-1 and UTF-8 agree only on ASCII: "é" is one byte in the first and two in the second.
    if (ascii != text.toUtf8()) return; // no address holds other characters
    if (scope.isEmpty() && ::inet_pton(AF_INET, ascii.constData(), m_bytes.data()) == 1) {
        m_family = Family::IPv4;
        return;
    }
    if (::inet_pton(AF_INET6, ascii.constData(), m_bytes.data()) != 1) {
        m_bytes = {};
        return;
    }
    if (!scope.isEmpty()) {
        bool number = false;
        m_scope = scope.toUInt(&number);
#ifndef Q_OS_WIN
        if (!number) m_scope = ::if_nametoindex(scope.toLocal8Bit().constData());
#endif
        // Scope 0 covers a number that did not parse, an interface the system does not know, and
        // "%0" itself.
        if (m_scope == 0) {
            m_bytes = {};
            return;
        }
    }
    m_family = Family::IPv6;
}

NetAddress NetAddress::fromSocketAddress(const sockaddr* address) {
    NetAddress a;
    if (!address) return a;
    if (address->sa_family == AF_INET) {
        const auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
        // Only four bytes are written; the other twelve stay zero, which matters because the
        // defaulted operator== compares all sixteen.
        std::memcpy(a.m_bytes.data(), &in4->sin_addr, 4);
        a.m_family = Family::IPv4;
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        std::memcpy(a.m_bytes.data(), &in6->sin6_addr, 16);
        a.m_scope = in6->sin6_scope_id;
        a.m_family = Family::IPv6;
    }
    return a;
}

unsigned NetAddress::toSocketAddress(quint16 port, sockaddr_storage* out) const {
    std::memset(out, 0, sizeof *out);
    if (m_family == Family::IPv4) {
        auto* in4 = reinterpret_cast<sockaddr_in*>(out);
        in4->sin_family = AF_INET;
        // Port 2217 is 0x08A9 and is stored as the bytes 08 A9.
        in4->sin_port = htons(port);
        std::memcpy(&in4->sin_addr, m_bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    if (m_family == Family::IPv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        std::memcpy(&in6->sin6_addr, m_bytes.data(), 16);
        in6->sin6_scope_id = m_scope;
        return sizeof(sockaddr_in6);
    }
    return 0;
}

QString NetAddress::toString() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (m_family == Family::None || !::inet_ntop(m_family == Family::IPv4 ? AF_INET : AF_INET6,
                                                 m_bytes.data(), text, sizeof text))
        return {};
    QString s = QString::fromLatin1(text);
    if (m_scope != 0) s += u'%' + QString::number(m_scope);
    return s;
}

QString NetAddress::key() const {
    if (m_family == Family::None) return {};
    const auto zero = [](auto begin, auto end) {
        return std::all_of(begin, end, [](quint8 b) { return b == 0; });
    };
    // Tested without regard to the scope, so "::%2" is "any" too.
    if (m_family == Family::IPv4 ? zero(m_bytes.begin(), m_bytes.begin() + 4)
                                 : zero(m_bytes.begin(), m_bytes.end()))
        return QStringLiteral("any");
    // ::ffff:a.b.c.d is a.b.c.d.
    static constexpr quint8 Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (m_family == Family::IPv6 && std::equal(Mapped, Mapped + 12, m_bytes.begin())) {
        NetAddress v4;
        v4.m_family = Family::IPv4;
        std::copy(m_bytes.begin() + 12, m_bytes.end(), v4.m_bytes.begin());
        return v4.key();
    }
    return toString();
}

} // namespace winscreen
