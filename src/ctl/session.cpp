#include "ctl/session.h"

#include "ctl/commands.h"
#include "settings/installed.h"

#include "protocol/conversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace winscreen::ctl {

int integerOption(const QCommandLineParser& parser, const QString& name) {
    try {
        return strToInt(parser.value(name));
    } catch (const ConversionError& e) {
        throw Refusal{QStringLiteral("--%1: %2").arg(name, e.message())};
    }
}

std::array<quint8, 3> masksOption(const QCommandLineParser& parser, const QString& name) {
    const QStringList parts = parser.value(name).split(u',');
    if (parts.size() != 3)
        throw Refusal{QStringLiteral("--%1: three numbers separated by commas, not '%2'").arg(name, parser.value(name))};
    std::array<quint8, 3> masks{};
    for (int i = 0; i < 3; ++i) {
        try {
            masks[size_t(i)] = low8(strToInt(parts[i].trimmed()));
        } catch (const ConversionError& e) {
            throw Refusal{QStringLiteral("--%1: %2").arg(name, e.message())};
        }
    }
    return masks;
}

void HexPrinter::traffic(Direction direction, Channel, const QByteArray& bytes) {
    if (direction == Direction::Out)
        std::printf("%s\n", bytes.toHex(' ').toUpper().constData());
    std::fflush(stdout);
}

void addLineOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("port"), QStringLiteral("The serial port: a name (ttyUSB0) or a path."), QStringLiteral("P")});
    parser.addOption({QStringLiteral("log"), QStringLiteral("Append every block written and received, decoded, to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")},
                      QStringLiteral("Show every block written and received, decoded, on standard error.")});
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Open no port: print each frame that would be written, one line of hexadecimal a frame.")});
}

void attachTrafficLog(const QCommandLineParser& parser, ScreenLink& link, TrafficLog& log) {
    if (parser.isSet(QStringLiteral("log")))
        if (const QString failed = log.setLogFile(parser.value(QStringLiteral("log"))); !failed.isEmpty())
            throw Refusal{QStringLiteral("--log: cannot write %1: %2").arg(parser.value(QStringLiteral("log")), failed)};
    log.setEcho(parser.isSet(QStringLiteral("verbose")));
    if (parser.isSet(QStringLiteral("log")) || parser.isSet(QStringLiteral("verbose")))
        link.addObserver(&log);
}

Session::Session(const QCommandLineParser& parser)
    : m_dryRun(parser.isSet(QStringLiteral("dry-run")))
    , m_portName(parser.value(QStringLiteral("port"))) {
    attachTrafficLog(parser, m_link, m_traffic);
    if (m_dryRun) {
        m_link.setDryRun(true);
        m_link.addObserver(&m_printer);
        return;
    }
    if (m_portName.isEmpty())
        throw Refusal{QStringLiteral("--port: no port given (or --dry-run)")};
    m_port.setCommName(m_portName);
    m_port.setBaudRate(9600);
    try {
        m_port.startComm();
    } catch (const CommError& e) {
        throw Refusal{QStringLiteral("--port: %1").arg(e.message())};
    }
    m_port.setParity(0);
    QObject::connect(&m_port, &TComm::receiveData, &m_port, [this](const QByteArray& b) { m_deliveries << b; });
}

std::optional<QByteArray> Session::nextDelivery(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (m_deliveries.isEmpty() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (m_deliveries.isEmpty())
        return std::nullopt;
    return m_deliveries.takeFirst();
}

bool Session::waitForConfirmation(int newAddress, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const std::optional<QByteArray> reply = nextDelivery(int(timeoutMs - clock.elapsed()));
        if (!reply)
            return false;
        const ReceiveBuffer::Delivery d = m_link.takeReply(*reply);
        if (d.success && *d.success == newAddress)
            return true;
    }
    return false;
}

QStringList glyphFolders(const QCommandLineParser& parser) {
    const QString folder = parser.value(QStringLiteral("folder"));
    if (parser.isSet(QStringLiteral("folder")))
        return {folder};
    return {folder, installedGlyphFolder()};
}

int runCommand(const char* command, QCommandLineParser& parser, const QStringList& arguments,
               const std::function<int()>& body) {
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "winscreenctl %s: %s\n", command, qPrintable(parser.errorText()));
        return BadInput;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(commandHelp(QString::fromLatin1(command), parser)));
        return Done;
    }
    if (!parser.positionalArguments().isEmpty() && std::string_view(command) != "site") {
        std::fprintf(stderr, "winscreenctl %s: unexpected '%s'\n", command, qPrintable(parser.positionalArguments().front()));
        return BadInput;
    }
    try {
        return body();
    } catch (const Refusal& r) {
        std::fprintf(stderr, "winscreenctl %s: %s\n", command, qPrintable(r.message));
        return BadInput;
    }
}

} // namespace winscreen::ctl
