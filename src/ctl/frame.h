#pragma once
// What every command of winscreenctl shares: its texts, exit statuses and
// output lines, its options read by the window's rules, the session on
// --port (or a dry run), and the bad-input convention (one line on standard
// error naming the option, exit status 2, nothing written to any port).

#include "link/observers.h"
#include "link/session.h"
#include "rules/fieldrules.h"
#include "text/escape.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace winscreen::ctl {

// The command line's own texts: English, or Chinese under a Chinese locale.
struct Ctl {
    Q_DECLARE_TR_FUNCTIONS(winscreen::ctl::Ctl)
};

// The exit statuses of a command.
constexpr int Done = 0;
constexpr int Failed = 1;   // a file or the line failed; the operator stopped it
constexpr int BadInput = 2; // refused before anything was written
constexpr int NoAnswer = 3; // the screen or module did not confirm in time
constexpr int LostPort = 4; // the port went away during the run
// The exit status that goes with a stop: LostPort, 128 + a signal's number
// (130 for SIGINT, 143 for SIGTERM), Failed for the operator's; Done for none.
int exitStatusOf(const Stop& stop);

// One line on standard output or standard error, its control characters escaped.
void sayOut(const QString& line);
void sayErr(const QString& line);

// An integer option as the window converts its field; throws Refusal.
int integerOption(const QCommandLineParser& parser, const QString& name);
// An integer option that must lie in [low, high]; throws Refusal.
int boundedOption(const QCommandLineParser& parser, const QString& name, int low, int high);
// A comma list of three integers (the radio masks); throws Refusal.
std::array<quint8, 3> masksOption(const QCommandLineParser& parser, const QString& name);

// A field rule's refusal as the command line's: "--address: ...".
template <class F> auto checked(F&& rule) {
    try {
        return rule();
    } catch (const FieldRefusal& r) {
        throw Refusal{QStringLiteral("--%1: %2").arg(r.field, r.message)};
    }
}

// Prints each block written as upper-case hexadecimal pairs, one line a block.
class HexPrinter : public TrafficObserver {
public:
    void traffic(Direction direction, Channel channel, const QByteArray& bytes) override;
};

// The options every sending command has: --port, --dry-run, --log and -v.
void addLineOptions(QCommandLineParser& parser);
// --retries and --timeout, for the commands that wait for a confirmation.
void addWaitOptions(QCommandLineParser& parser);
WaitOptions waitOptions(const QCommandLineParser& parser);
// The line's options as a session takes them: a dry run printed as hex, the
// log, -v; a log that fails during the command is said once and makes the
// command exit 1 after its work.
SessionOptions sessionOptions(const QCommandLineParser& parser);
// The session on --port (or a dry run), open, SIGINT and SIGTERM ending the
// run after the frame in flight; throws Refusal when the port is missing or
// will not open.
std::unique_ptr<Session> openSession(const QCommandLineParser& parser);
// The end of a command that only writes: lets the frames leave and closes
// the port; Done, or the stop's status with its reason on standard error.
int finish(Session& session, const char* command);

// Where --folder looks for glyph files: the folder given, or without the
// option WinNoPic in the working folder, then (an installed program) the
// user's own glyph folder, which the window uses, and the glyphs installed
// with the program.
QStringList glyphFolders(const QCommandLineParser& parser);

// A command's help, its usage line naming it as typed: "winscreenctl send [options]".
QString commandHelp(const QString& command, const QCommandLineParser& parser);

// Runs a command's body: a Refusal becomes one line on standard error and
// exit status 2; --help prints the options.
int runCommand(const char* command, QCommandLineParser& parser, const QStringList& arguments,
               const std::function<int()>& body);

} // namespace winscreen::ctl
