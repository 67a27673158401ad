#pragma once
// What every sending command of winscreenctl shares: its options read by the
// window's rules, the port opened (or a dry run), the link, and the bad-input
// convention (one line on standard error naming the option, exit status 2,
// nothing written to any port).

#include "link/fields.h"
#include "link/screenlink.h"
#include "link/trafficlog.h"
#include "protocol/reply.h"
#include "serial/tcomm.h"

#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace winscreen::ctl {

// Exit statuses.
constexpr int Done = 0;
constexpr int Failed = 1;      // a file or the line failed
constexpr int BadInput = 2;    // refused before anything was written
constexpr int NoAnswer = 3;    // the screen or module did not confirm in time

// Bad input: what the operator gave, and why it cannot be used.
struct Refusal {
    QString message; // e.g. "--address: 'abc' is not a valid integer value"
};

// An integer option as the window converts its field; throws Refusal.
int integerOption(const QCommandLineParser& parser, const QString& name);
// A comma list of three integers (the radio masks); throws Refusal.
std::array<quint8, 3> masksOption(const QCommandLineParser& parser, const QString& name);

// Prints each block written as upper-case hexadecimal pairs, one line a block.
class HexPrinter : public TrafficObserver {
public:
    void traffic(Direction direction, Channel channel, const QByteArray& bytes) override;
};

class Session {
public:
    // Opens the port named by --port, or none for --dry-run; throws Refusal
    // when the port is missing or will not open.
    explicit Session(const QCommandLineParser& parser);
    ScreenLink& link() { return m_link; }
    TComm& port() { return m_port; }
    bool dryRun() const { return m_dryRun; }
    QString portName() const { return m_portName; }
    // Waits for a delivery with the event loop running; nullopt after timeoutMs.
    std::optional<QByteArray> nextDelivery(int timeoutMs);
    // Waits for the success reply that names newAddress (other replies are
    // taken and passed over); false after timeoutMs.
    bool waitForConfirmation(int newAddress, int timeoutMs);

private:
    TComm m_port;
    ReceiveBuffer m_rxBuf;
    ScreenLink m_link{m_port, m_rxBuf};
    HexPrinter m_printer;
    TrafficLog m_traffic;
    bool m_dryRun = false;
    QString m_portName;
    QList<QByteArray> m_deliveries;
};

// The options every sending command has: --port, --dry-run, --log and -v.
void addLineOptions(QCommandLineParser& parser);
// Attaches the traffic log that --log FILE and -v ask for to a link.
void attachTrafficLog(const QCommandLineParser& parser, ScreenLink& link, TrafficLog& log);

// Where --folder looks for glyph files: the folder given, or without the
// option WinNoPic in the working folder and then the glyphs installed with
// the program.
QStringList glyphFolders(const QCommandLineParser& parser);

// Runs a command's body: a Refusal becomes one line on standard error and
// exit status 2; --help prints the options.
int runCommand(const char* command, QCommandLineParser& parser, const QStringList& arguments,
               const std::function<int()>& body);

} // namespace winscreen::ctl
