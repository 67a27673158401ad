/*
 * Carries a command from its arguments to its exit status. runCommand is the outer layer: it
 * parses, answers --help, refuses stray arguments, then runs the command's body and converts a
 * Refusal into error lines. Within a body, the option readers throw Refusal on bad values,
 * openSession builds and opens a Session from the same parser, and finish drains and closes it and
 * maps its stop to a status. The log-failure flag is shared state: a session's callback sets it
 * and runCommand reads it once the body has returned.
 */
#include "ctl/frame.h"

#include "settings/installed.h"
#include "text/conversion.h"

#include <atomic>
#include <cstdio>
#include <string_view>

namespace winscreen::ctl {

int exitStatusOf(const Stop& stop) {
    // There is no default label, so a compiler can warn when a new cause is added without a
    // status. The return after the switch serves a value outside the enumeration.
    switch (stop.cause) {
    case Stop::Cause::None:
        return Done;
    case Stop::Cause::LostPort:
        return LostPort;
    case Stop::Cause::Signal:
        return 128 + stop.signal;
    case Stop::Cause::Operator:
        return Failed;
    }
    return Failed;
}

void sayOut(const QString& line) {
    std::printf("%s\n", escapedControls(line).toLocal8Bit().constData());
    // Standard output is usually block-buffered when it goes to a pipe or file; the flush lets a
    // reader there see each line at once.
    std::fflush(stdout);
}

void sayErr(const QString& line) {
    std::fprintf(stderr, "%s\n", escapedControls(line).toLocal8Bit().constData());
    std::fflush(stderr);
}

int integerOption(const QCommandLineParser& parser, const QString& name) {
    try {
        // The conversion error knows nothing of options, so it is caught here and given the
        // option's name. Left as a ConversionError it would not match runCommand's Refusal
        // handler.
        return strToInt(parser.value(name));
    } catch (const ConversionError& e) {
        throw Refusal{QStringLiteral("--%1: %2").arg(name, e.message())};
    }
}

int boundedOption(const QCommandLineParser& parser, const QString& name, int low, int high) {
    const int value = integerOption(parser, name);
    // Both ends are allowed values.
    if (value < low || value > high)
        throw Refusal{Ctl::tr("--%1: %2 to %3, not %4").arg(name).arg(low).arg(high).arg(value)};
    return value;
}

std::array<quint8, 3> masksOption(const QCommandLineParser& parser, const QString& name) {
    // split keeps empty parts: "1,2" has two and is refused here, while "1,2," has three and its
    // empty last part goes on to checkedInteger.
    const QStringList parts = parser.value(name).split(u',');
    if (parts.size() != 3)
        throw Refusal{Ctl::tr("--%1: three numbers separated by commas, not '%2'")
                          .arg(name, parser.value(name))};
    std::array<quint8, 3> masks{};
    for (int i = 0; i < 3; ++i)
        masks[size_t(i)] = quint8(checked([&] {
            return checkedInteger(name, parts[i].trimmed(), {0, 255});
        }));
    return masks;
}

void HexPrinter::traffic(Direction direction, Channel, const QByteArray& bytes) {
    // Received blocks are skipped. The bytes 0x0A 0xFF print as "0A FF".
    if (direction == Direction::Out) std::printf("%s\n", bytes.toHex(' ').toUpper().constData());
    std::fflush(stdout);
}

void addLineOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("port"),
                      Ctl::tr("The port: a serial device's name (ttyUSB0) or path, or a network "
                              "serial server, tcp://HOST:PORT (raw) or rfc2217://HOST:PORT."),
                      QStringLiteral("P")});
    parser.addOption({QStringLiteral("log"),
                      Ctl::tr("Append every block written and received, decoded, to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {{QStringLiteral("v"), QStringLiteral("verbose")},
         Ctl::tr("Show every block written and received, decoded, on standard error.")});
    parser.addOption(
        {QStringLiteral("dry-run"), Ctl::tr("Open no port: print each frame that would be written, "
                                            "one line of hexadecimal a frame.")});
}

// The names here must match those waitOptions reads. The defaults are texts and pass through the
// same conversion and bounds as typed values.
void addWaitOptions(QCommandLineParser& parser) {
    parser.addOption(
        {QStringLiteral("timeout"),
         Ctl::tr("How long each try waits for the screen's success reply, ms (default 3000)."),
         QStringLiteral("MS"), QStringLiteral("3000")});
    parser.addOption(
        {QStringLiteral("retries"),
         Ctl::tr("Tries after the first when no confirmation comes, each to the screen's "
                 "address (default 3)."),
         QStringLiteral("N"), QStringLiteral("3")});
    parser.addOption(
        {QStringLiteral("retry-at-new-address"),
         Ctl::tr("Send every other retry to the new address, to find a screen that took the "
                 "change but whose reply was lost. Risk: a screen already at the new address is "
                 "reprogrammed too; a reply to such a try is said as a screen at the new address "
                 "answering (it may be another screen), never as a confirmation.")});
}

// Needs a parser that addWaitOptions has filled. With the defaults, one try and three retries of
// 3000 ms each make up to 12 seconds of waiting.
WaitOptions waitOptions(const QCommandLineParser& parser) {
    WaitOptions w;
    w.timeoutMs = boundedOption(parser, QStringLiteral("timeout"), 1, 600000);
    w.retries = boundedOption(parser, QStringLiteral("retries"), 0, 100);
    w.retryAtNewAddress = parser.isSet(QStringLiteral("retry-at-new-address"));
    return w;
}

namespace {
// A --log file stopped taking lines during the command: it exits 1 after its work.
std::atomic<bool> logFileFailed{false}; // set from each line's thread
// The session options hold a plain pointer to this printer, so it has static lifetime and outlasts
// a session opened by a command.
HexPrinter dryRunPrinter;
} // namespace

SessionOptions sessionOptions(const QCommandLineParser& parser) {
    SessionOptions options;
    options.dryRun = parser.isSet(QStringLiteral("dry-run"));
    if (options.dryRun) options.tap = &dryRunPrinter;
    options.logFile = parser.value(QStringLiteral("log"));
    options.echo = parser.isSet(QStringLiteral("verbose"));
    // The callback captures nothing, so it stays valid after this function returns. Its flag is
    // atomic because it is written on one thread and read on another.
    options.logFailed = [](const QString& path, const QString& reason) {
        logFileFailed = true;
        sayErr(Ctl::tr("winscreenctl: --log: cannot write %1: %2; the log is incomplete from here")
                   .arg(path, reason));
    };
    return options;
}

std::unique_ptr<Session> openSession(const QCommandLineParser& parser) {
    auto session = std::make_unique<Session>(
        sessionOptions(parser), parser.value(QStringLiteral("port")), Session::Signals::Watched);
    // When opening fails, the throw destroys the session on the way out, so a caller only ever
    // receives an open one.
    if (const Outcome<void> opened = session->open(); !opened)
        throw Refusal{QStringLiteral("--port: %1").arg(opened.reason())};
    return session;
}

int finish(Session& session, const char* command) {
    session.settle();
    session.close(); // a server that threw the frames away says so here
    // Read after close, since closing can itself bring a stop to light; reading it earlier would
    // report such a run as Done.
    const Stop stop = session.stop();
    if (!stop.stopped()) return Done;
    sayErr(QStringLiteral("winscreenctl %1: %2").arg(QLatin1String(command), stop.words));
    return exitStatusOf(stop);
}

QStringList glyphFolders(const QCommandLineParser& parser) {
    const QString folder = parser.value(QStringLiteral("folder"));
    // isSet is false when only the default applies, though value() still returns that default. A
    // folder typed by the user is thus the sole one searched, while the default is followed by the
    // others.
    if (parser.isSet(QStringLiteral("folder"))) return {folder};
    QStringList folders{folder};
    if (const QString user = userGlyphFolder(); !user.isEmpty()) folders.append(user);
    folders.append(installedGlyphFolder());
    return folders;
}

QString commandHelp(const QString& command, const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const QStringList app = QCoreApplication::arguments();
    // Qt's help names the program by the path it was started with, on its
    // first line (in Qt's words, which follow the language); the command's
    // name is more use.
    const QString used = app.isEmpty() ? QString() : app.first();
    const qsizetype at = used.isEmpty() ? -1 : text.indexOf(used);
    // Only a match on the first line is replaced, so the same path further down in the help stays.
    // With no match, at is -1 and the text is returned as Qt wrote it.
    if (at >= 0 && at < text.indexOf(u'\n'))
        text.replace(at, used.size(), QStringLiteral("winscreenctl ") + command);
    return text;
}

int runCommand(const char* command, QCommandLineParser& parser, const QStringList& arguments,
               const std::function<int()>& body) {
    parser.addHelpOption();
    // parse() only reports errors, whereas process() would print them and end the program itself,
    // bypassing this function's wording and exit status.
    if (!parser.parse(arguments)) {
        sayErr(
            QStringLiteral("winscreenctl %1: %2").arg(QLatin1String(command), parser.errorText()));
        return BadInput;
    }
    // Tested before the positional arguments and the body, so --help works even when a command's
    // required arguments are missing.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", qPrintable(commandHelp(QString::fromLatin1(command), parser)));
        return Done;
    }
    // Only the commands on a file take one.
    if (!parser.positionalArguments().isEmpty() && std::string_view(command) != "site" &&
        std::string_view(command) != "template" && std::string_view(command) != "record" &&
        std::string_view(command) != "edit" && std::string_view(command) != "report") {
        // A command that takes positional arguments must be named in the condition above, or it is
        // refused here before its body runs. The string_view there compares the text; two plain
        // char pointers would compare addresses.
        sayErr(Ctl::tr("winscreenctl %1: unexpected '%2'")
                   .arg(QLatin1String(command), parser.positionalArguments().front()));
        return BadInput;
    }
    try {
        const int status = body();
        // A failed log lowers only a Done; a more specific status such as NoAnswer is kept. The
        // flag is not cleared, so it speaks for the whole process.
        return status == Done && logFileFailed ? Failed : status;
    } catch (const Refusal& r) {
        // A line each (a sheet names all its refused cells), each said whose.
        for (const QString& line : QStringList{r.message} + r.more)
            sayErr(QStringLiteral("winscreenctl %1: %2").arg(QLatin1String(command), line));
        return BadInput;
    }
}

} // namespace winscreen::ctl
