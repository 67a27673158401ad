#include "site/lines.h"

#include "link/portwords.h"
#include "serial/hostlookup.h"
#include "serial/portopen.h"
#include "serial/transport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace winscreen::site {

namespace {

// What a port reaches, so that two spellings of one line are one line: a
// device by its real path (a link followed, "ttyUSB0" is /dev/ttyUSB0), a
// server by its port and the addresses its name has ("localhost" and
// "127.0.0.1" are one server). Its keys find the line already reaching it in
// one look-up, however many lines.
struct Reach {
    QString device;              // a device's real path; empty for a server
    QList<NetAddress> addresses; // a server's
    quint16 serverPort = 0;
    QStringList keys() const {
        if (!device.isEmpty()) return {QStringLiteral("device ") + device};
        QStringList keys;
        // An IPv4 address mapped into IPv6 is that IPv4 address, and every
        // "any" is one.
        for (const NetAddress& a : addresses)
            keys << QStringLiteral("server %1 %2").arg(serverPort).arg(a.key());
        return keys;
    }
};

// The sheet's server names, each looked up once, all at once, within the
// connect time from the first: a sheet of many names waits no longer than
// one that has one.
class Lookups {
public:
    void start(const QString& host) {
        if (!m_started.isValid()) m_started.start();
        const QString key = host.toLower();
        if (!m_lookups.contains(key)) m_lookups.emplace(key, std::make_shared<HostLookup>(host));
    }
    const HostLookup& waitFor(const QString& host) const {
        const HostLookup& lookup = *m_lookups.value(host.toLower());
        lookup.waitFor(int(std::max<qint64>(LineTransport::ConnectMs - m_started.elapsed(), 0)));
        return lookup;
    }

private:
    QElapsedTimer m_started;
    QHash<QString, std::shared_ptr<HostLookup>> m_lookups;
};

// The server's name of a port, when it has one to look up.
std::optional<QString> hostToLookUp(const QString& port) {
    if (!isNetworkPort(port)) return std::nullopt;
    const std::optional<NetworkAddress> address = networkAddressOf(port); // checked with the row
    if (!address || !NetAddress(address->host).isNull()) return std::nullopt;
    return address->host;
}

// Where a row's port leads; a name that cannot be looked up is refused naming
// the row, worded as the open words it.
Reach reachOf(const QString& sheet, int row, const QString& port, const Lookups& lookups) {
    Reach reach;
    if (!isNetworkPort(port)) {
        const QString path = portDevicePath(port);
        const QString real = QFileInfo(path).canonicalFilePath();
        reach.device = real.isEmpty() ? path : real;
        return reach;
    }
    const NetworkAddress address = *networkAddressOf(port); // checked with the row
    reach.serverPort = address.port;
    if (const NetAddress literal(address.host); !literal.isNull()) {
        reach.addresses << literal;
        return reach;
    }
    const HostLookup& lookup = lookups.waitFor(address.host);
    const QString column = QStringLiteral("port");
    switch (lookup.status()) {
    case HostLookup::Status::Pending:
        throw cellRefusal(sheet, row, column,
                          portFaultWords(port, {PortFault::LookupTimedOut, {}}));
    case HostLookup::Status::NoSuchHost:
        throw cellRefusal(sheet, row, column, portFaultWords(port, {PortFault::NoHost, {}}));
    case HostLookup::Status::Failed:
        throw cellRefusal(sheet, row, column,
                          portFaultWords(port, {PortFault::Other, lookup.failure()}));
    case HostLookup::Status::Found:
        break;
    }
    reach.addresses = lookup.addresses();
    return reach;
}

} // namespace

QList<Line> linesOf(const QString& sheet, const QList<Screen>& screens, const QString& defaultPort,
                    bool dryRun) {
    const auto portOf = [&](const Screen& s) { return s.port.isEmpty() ? defaultPort : s.port; };
    Lookups lookups;
    if (!dryRun)
        for (const Screen& s : screens)
            if (const std::optional<QString> host = hostToLookUp(portOf(s))) lookups.start(*host);
    QList<Line> lines;
    QHash<QString, qsizetype> lineOfKey; // what a line reaches -> the line
    for (const Screen& s : screens) {
        const QString port = portOf(s);
        if (port.isEmpty() && !dryRun)
            throw Refusal{
                Site::tr("%1, row %2: no port (a port column or --port)").arg(sheet).arg(s.row)};
        qsizetype at =
            dryRun && !lines.isEmpty() ? 0 : -1; // a dry run has one line, whatever the ports
        if (!dryRun) {
            const QStringList keys = reachOf(sheet, s.row, port, lookups).keys();
            for (const QString& key : keys)
                if (const auto line = lineOfKey.constFind(key);
                    line != lineOfKey.cend() && (at < 0 || *line < at))
                    at = *line;
            if (at >= 0 && lineKindOf(lines[at].port) != lineKindOf(port))
                throw Refusal{
                    Site::tr("%1, rows %2 and %3: %4 and %5 reach the same server in two ways")
                        .arg(sheet)
                        .arg(lines[at].screens.front()->row)
                        .arg(s.row)
                        .arg(lines[at].port, port)};
            if (at < 0)
                for (const QString& key : keys)
                    lineOfKey.insert(key, lines.size());
        }
        if (at < 0) {
            at = lines.size();
            lines.append(Line{port, {}});
        }
        lines[at].screens << &s;
    }
    // A screen is named once on its line; the same address on two lines is two screens.
    for (const Line& line : lines)
        if (const QList<RowFault> repeats = repeatedScreens(sheet, line.screens);
            !repeats.isEmpty())
            throw Refusal{repeats.front().message};
    if (lines.isEmpty()) // a sheet of no rows still opens the port, as a command does
        lines.append(Line{defaultPort, {}});
    return lines;
}

} // namespace winscreen::site
