// winscreen-sim: a two-line LED window screen on a serial line, for working,
// training and testing without hardware.

#include "desktop/placement.h"
#include "protocol/recognise.h"
#include "serial/portlist.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "sim/simwindow.h"
#include "text/conversion.h"

#include "base/language.h"
#include "base/qtoptions.h"
#include "base/signalwatch.h"

#include "fonts/hanfallback.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <optional>

using namespace winscreen;
using namespace winscreen::sim;

namespace {

// One line of the simulator's on a stream, named as its own.
void say(FILE* to, const QString& line) {
    // The message goes in as an argument, not as the format, so a percent sign in it (the line
    // about the faults has one) prints as it stands. Streams take bytes in the terminal's own
    // encoding, hence the local 8-bit conversion.
    std::fprintf(to, "%s\n", Sim::tr("winscreen-sim: %1").arg(line).toLocal8Bit().constData());
}

// A number option: decimal or "0x" hexadecimal, as the tool reads numbers.
int number(const QString& text, bool* ok) {
    // Turns the conversion's exception into a flag. The 0 returned on failure is also a valid
    // number for several options (an address, a mask, a kind), so a caller has to look at ok and
    // not at the value.
    try {
        *ok = true;
        return strToInt(text.trimmed());
    } catch (const ConversionError&) {
        *ok = false;
        return 0;
    }
}

// Everything the command line sets, read and checked before any window exists.
struct SimOptions {
    // readOptions() clears this default and fills the list from --address. After that it holds at
    // least one address and no duplicates.
    QList<int> addresses{1};
    // The pattern for the whole hall: run() copies it once for each address and changes only the
    // address, so length, layout and reply mark are the same on every screen.
    ScreenState screen;
    RadioModule module;
    LineFaults faults;
    // Empty means not asked for: no port leads to a pseudo-terminal (unless listen is set), no
    // logFile to no log file, no snapshot to no pictures.
    QString port, logFile, snapshot;
    bool headless = false, paced = true;
    bool listen = false; // a raw TCP line instead of a pseudo-terminal
    // Set only together with listen. Port 0 is valid and asks for a free port, so it cannot serve
    // as a sign that --listen is missing.
    QString listenAddress;
    quint16 listenPort = 0;
};

// Reads the options; nullopt with the exit status set when the program ends
// here (--help, --version: 0; a bad value: 2, with one line naming it).
std::optional<SimOptions> readOptions(const QStringList& arguments, int* status) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Sim::tr("A simulated two-line LED window screen on a serial line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), Sim::tr("Use this serial port instead of a new pseudo-terminal."),
        QStringLiteral("PATH"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        Sim::tr("Serve the line as raw TCP, as a network serial server does, at tcp://ADDRESS:PORT "
                "(ADDRESS an IPv4 address, 127.0.0.1 when left out as in tcp://:4001; PORT 0 takes "
                "a free one); one connection at a time."),
        QStringLiteral("tcp://ADDRESS:PORT"));
    // A default is given as text and so passes through the same reading and range check as a typed
    // value. Options without one are either tested with isSet() or read as an empty string.
    const QCommandLineOption addressOption(
        QStringLiteral("address"),
        Sim::tr("The screen's address (default 1); several, e.g. 1,2,3, make a hall of screens on "
                "one line."),
        QStringLiteral("N[,N...]"), QStringLiteral("1"));
    const QCommandLineOption lengthOption(QStringLiteral("length"),
                                          Sim::tr("The screen's length in dots (default 128)."),
                                          QStringLiteral("DOTS"), QStringLiteral("128"));
    const QCommandLineOption radioOption(
        QStringLiteral("radio-kind"),
        Sim::tr("Also answer as the PC's radio module of kind 0, 1 or 2."), QStringLiteral("KIND"));
    const QCommandLineOption masksOption(
        QStringLiteral("masks"),
        Sim::tr("The three masks a kind 2 module checks, e.g. 0x5A,165,0xFF (default 0,0,0)."),
        QStringLiteral("A,B,C"));
    const QCommandLineOption headlessOption(
        QStringLiteral("headless"),
        Sim::tr("Run without a window; the log goes to standard output."));
    const QCommandLineOption snapshotOption(
        QStringLiteral("snapshot"),
        Sim::tr("Write the screen picture to this PNG after each frame."),
        QStringLiteral("FILE.png"));
    const QCommandLineOption logOption(
        QStringLiteral("log"), Sim::tr("Append the log to this file."), QStringLiteral("FILE"));
    const QCommandLineOption layoutOption(
        QStringLiteral("layout"),
        Sim::tr("How the screen reads a glyph's bytes: rows-msb (default), rows-lsb, columns-msb "
                "or columns-lsb."),
        QStringLiteral("L"), QStringLiteral("rows-msb"));
    const QCommandLineOption replyMarkOption(
        QStringLiteral("reply-mark"),
        Sim::tr("The second byte of the success reply: 0x32 (default) or 0x61, the other form "
                "screens send."),
        QStringLiteral("MARK"), QStringLiteral("0x32"));
    const QCommandLineOption noPacingOption(
        QStringLiteral("no-pacing"),
        Sim::tr("Send replies at once instead of at 9600 baud (1.04 ms a byte)."));
    const QCommandLineOption splitOption(
        QStringLiteral("split-gap"),
        Sim::tr("Fault: cut each reply at a random point and send the rest MS later (0 to 10000)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption dropOption(
        QStringLiteral("drop"),
        Sim::tr("Fault: never send this share of the replies, in percent (0 to 100); the screen "
                "still acts on the frame."),
        QStringLiteral("PERCENT"), QStringLiteral("0"));
    const QCommandLineOption jitterOption(
        QStringLiteral("jitter"),
        Sim::tr("Fault: a random extra delay of 0 to MS before each reply (0 to 10000)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        Sim::tr("The faults' random seed: the same seed gives the same faults in the same order "
                "(default: a new one, shown at start)."),
        QStringLiteral("N"));
    parser.addOptions({portOption, listenOption, addressOption, lengthOption, radioOption,
                       masksOption, headlessOption, snapshotOption, logOption, layoutOption,
                       replyMarkOption, noPacingOption, splitOption, dropOption, jitterOption,
                       seedOption});
    acceptQtOptions(parser); // -style, -platform, -reverse … go on to the application object
    *status = 2;
    // The status is already 2 here, so a refusal only has to print its line and return nullopt.
    // The help branch and the successful end are the places that put another status in.
    const auto refuse = [](const QString& message) {
        say(stderr, message);
        return std::nullopt;
    };
    // parse() only reports, where process() would print and end the program itself. That keeps the
    // message in say()'s form and the exit status in this function's hands. Since errors are
    // looked at first, an unknown option is refused even when --help stands beside it.
    if (!parser.parse(arguments)) return refuse(parser.errorText());
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (helpAll || parser.isSet(QStringLiteral("help")) ||
        parser.isSet(QStringLiteral("version"))) {
        // The flush comes before the status is chosen because a write error may show only then:
        // help sent to a full disk ends with 1 and not 0.
        std::printf("%s", qPrintable(helpAll ? parser.helpText() + qtOptionsHelp()
                                     : parser.isSet(QStringLiteral("help"))
                                         ? parser.helpText()
                                         : QStringLiteral("winscreen-sim %1\n")
                                               .arg(QCoreApplication::applicationVersion())));
        *status = std::fflush(stdout) == 0 ? 0 : 1;
        return std::nullopt;
    }
    // Only the first stray argument is named; one is enough to refuse the command line.
    if (!parser.positionalArguments().isEmpty())
        return refuse(Sim::tr("unexpected '%1'").arg(parser.positionalArguments().front()));
    // A number option: decimal or "0x" hexadecimal, as the tool reads numbers, within its range.
    QString bad;
    // Checks one number and keeps the first complaint in bad, so a later wrong value does not
    // replace it. For "--drop 150" that is "--drop: 0 to 100, not '150'". Reading goes on after a
    // complaint.
    const auto bounded = [&](const QString& name, const QString& text, int low, int high) {
        bool ok = true;
        const int n = number(text, &ok);
        // The typed text is put in last, so a "%1" inside it is not taken for a place to fill.
        if (bad.isEmpty() && (!ok || n < low || n > high))
            bad = Sim::tr("--%1: %2 to %3, not '%4'").arg(name).arg(low).arg(high).arg(text);
        // Returned even when out of range. Such a number goes no further than this function, as a
        // filled bad ends it before the options are handed out.
        return n;
    };
    SimOptions o;
    // The option's own default supplies address 1. Left in the list, the built-in 1 would make
    // "--address 1" look like a duplicate and would stay in front of any other address.
    o.addresses.clear();
    for (const QString& a : parser.value(addressOption).split(u',')) {
        const int n = bounded(QStringLiteral("address"), a.trimmed(), 0, 255);
        // A text that is no number comes back as 0 and could match a real address 0, but bad is
        // filled by then and keeps the first message.
        if (o.addresses.contains(n) && bad.isEmpty())
            bad = Sim::tr("--address: %1 given twice").arg(n);
        o.addresses << n;
    }
    // Splitting gives at least one part, even for an empty text, so there is a first element to
    // take.
    o.screen.address = o.addresses.front();
    o.screen.lengthDots = bounded(QStringLiteral("length"), parser.value(lengthOption), 8, 2040);
    if (const std::optional<GlyphLayout> layout = layoutOfName(parser.value(layoutOption)))
        o.screen.glyphLayout = *layout;
    else if (bad.isEmpty())
        bad = Sim::tr("--layout: rows-msb, rows-lsb, columns-msb or columns-lsb, not '%1'")
                  .arg(parser.value(layoutOption));
    {
        bool ok = true;
        // The two marks are compared as numbers, so 97 is as good as 0x61. They are not a range,
        // which is why bounded() is not used.
        const int mark = number(parser.value(replyMarkOption).trimmed(), &ok);
        if (ok && (mark == frame::SuccessMark || mark == frame::SuccessMarkOther))
            o.screen.replyMark = quint8(mark);
        else if (bad.isEmpty())
            bad =
                Sim::tr("--reply-mark: 0x32 or 0x61, not '%1'").arg(parser.value(replyMarkOption));
    }
    // Without the option the module keeps the kind that RadioModule starts with.
    if (parser.isSet(radioOption))
        o.module.kind = bounded(QStringLiteral("radio-kind"), parser.value(radioOption), 0, 2);
    if (parser.isSet(masksOption)) {
        const QStringList masks = parser.value(masksOption).split(u',');
        if (masks.size() != 3 && bad.isEmpty())
            bad = Sim::tr("--masks: three numbers separated by commas, not '%1'")
                      .arg(parser.value(masksOption));
        // value(i) gives an empty string past the end of the list, so the loop can run three times
        // even for "1,2". The message about the count was stored first and is the one shown.
        for (int i = 0; i < 3; ++i)
            o.module.masks[size_t(i)] =
                quint8(bounded(QStringLiteral("masks"), masks.value(i).trimmed(), 0, 255));
    }
    o.faults.splitGapMs = bounded(QStringLiteral("split-gap"), parser.value(splitOption), 0, 10000);
    o.faults.dropPercent = bounded(QStringLiteral("drop"), parser.value(dropOption), 0, 100);
    o.faults.jitterMs = bounded(QStringLiteral("jitter"), parser.value(jitterOption), 0, 10000);
    if (parser.isSet(seedOption)) {
        bool ok = false;
        // Read in 64 bits so that the largest seed, 4294967295, fits and 4294967296 is still seen
        // as too large, before the cast to 32 bits would turn it into 0. Base 0 lets the prefix
        // choose: 0x10 is 16.
        const qlonglong seed = parser.value(seedOption).trimmed().toLongLong(&ok, 0);
        if ((!ok || seed < 0 || seed > 0xFFFFFFFFLL) && bad.isEmpty())
            bad = Sim::tr("--seed: 0 to 4294967295, not '%1'").arg(parser.value(seedOption));
        o.faults.seed = quint32(seed);
    } else {
        // Drawn afresh for each run. run() prints it when a fault is switched on, so that a run
        // can be repeated with --seed.
        o.faults.seed = QRandomGenerator::global()->generate();
    }
    // All values collected in bad are settled here; the checks below return at once with their own
    // message.
    if (!bad.isEmpty()) return refuse(bad);
    o.port = parser.value(portOption);
    if (parser.isSet(listenOption)) {
        const QString listen = parser.value(listenOption);
        QString rest = listen.startsWith(QLatin1String("tcp://")) ? listen.mid(6) : QString();
        const qsizetype colon = rest.lastIndexOf(u':');
        bool ok = colon >= 0;
        const uint port = ok ? rest.mid(colon + 1).toUInt(&ok, 10) : 0;
        if (!ok || port > 65535)
            return refuse(Sim::tr("--listen: tcp://ADDRESS:PORT, not '%1'").arg(listen));
        if (!o.port.isEmpty()) return refuse(Sim::tr("--listen and --port: one line, please"));
        // A colon at 0 means that no address was written, so the line is offered to this machine
        // only. The address text is not checked here; run() reports it if the line does not open.
        o.listenAddress = colon == 0 ? QStringLiteral("127.0.0.1") : rest.left(colon);
        o.listenPort = quint16(port);
        o.listen = true;
    }
    o.logFile = parser.value(logOption);
    if (parser.isSet(logOption)) {
        // A log that cannot be one (a FIFO, a device) is refused before any window.
        AppendLog check;
        if (const FileWrite opened = check.open(o.logFile); !opened.ok)
            return refuse(Sim::tr("--log: cannot write %1: %2").arg(o.logFile, opened.reason));
    }
    o.snapshot = parser.value(snapshotOption);
    o.headless = parser.isSet(headlessOption);
    // A window needs a display: said in one line instead of Qt's abort.
    if (const QString noDisplay = missingDisplay(parser); !o.headless && !noDisplay.isEmpty())
        return refuse(noDisplay);
    o.paced = !parser.isSet(noPacingOption);
    *status = 0;
    // Reached with every check passed; it is the one return that carries options.
    return o;
}

// Runs the simulated screens until SIGINT, SIGTERM, SIGHUP or the window closes.
int run(const SimOptions& o) {
    // The line is made a child of the application object, which lives in main() and outlasts this
    // function. So the simulator below, a local object, is gone before its line is, and the early
    // returns have nothing to delete.
    QCoreApplication& app = *QCoreApplication::instance();
    // Exactly one of three kinds of line is made. readOptions() refuses --listen together with
    // --port, so the order of the branches hides no choice of the user's.
    SimLine* line = nullptr;
    if (o.listen) {
        auto* tcp = new TcpLine(o.listenAddress, o.listenPort, &app);
        if (!tcp->isOpen()) {
            say(stderr, Sim::tr("cannot listen on %1:%2: %3")
                            .arg(o.listenAddress)
                            .arg(o.listenPort)
                            .arg(tcp->errorString()));
            return 1;
        }
        tcp->setPaced(o.paced);
        line = tcp;
    } else if (!o.port.isEmpty()) {
        // A SerialLine is no PacedLine and has no setPaced(), so --no-pacing changes nothing on an
        // existing port.
        auto* serial = new SerialLine(o.port, &app);
        if (!serial->isOpen()) {
            say(stderr, Sim::tr("cannot open %1: %2").arg(o.port, serial->errorString()));
            return 1;
        }
        line = serial;
    } else {
        auto* pty = new PtyLine(&app);
        pty->setPaced(o.paced);
        line = pty;
        // This kind of line keeps no error text, so the message gives no reason.
        if (!line->isOpen()) {
            say(stderr, Sim::tr("cannot make a pseudo-terminal"));
            return 1;
        }
    }

    // One state for each address, in the order typed. "--address 1,2,3 --length 160" gives three
    // screens of 160 dots that differ in their address alone.
    QList<ScreenState> hall;
    for (int a : o.addresses) {
        hall << o.screen;
        hall.back().address = a;
    }
    ScreenSimulator sim(line, hall, o.module);
    // Without a window the log has no other place to be seen, so it is echoed.
    sim.setEchoLog(o.headless);
    // The trial opening in readOptions() does not settle this one: the file is opened anew and
    // things may have changed in between. The status is 2 as for any bad option.
    if (!o.logFile.isEmpty())
        if (const FileWrite opened = sim.setLogFile(o.logFile); !opened.ok) {
            say(stderr, Sim::tr("--log: cannot write %1: %2").arg(o.logFile, opened.reason));
            return 2;
        }
    sim.setFaults(o.faults);
    if (!o.snapshot.isEmpty()) sim.setSnapshotFile(o.snapshot);

    // Offer the port to the tool: a link in the runtime folder, removed at the end.
    QString link;
    // Only a pseudo-terminal needs this, as its path is new on each run. A serial port or a TCP
    // address was named by the user. The line has to be open by now, since its path is the link's
    // target.
    if (o.port.isEmpty() && !o.listen) {
        QDir().mkpath(simulatorPortFolder());
        link = QDir(simulatorPortFolder())
                   .filePath(simulatorLinkName(QCoreApplication::applicationPid(), o.addresses));
        // QFile::link() does not replace an existing name. A simulator that was killed outright
        // leaves its link behind, and a later one with the same process number and addresses would
        // meet it.
        QFile::remove(link);
        QFile::link(line->portPath(), link);
    }
    QStringList shown;
    for (int a : o.addresses)
        shown << QString::number(a);
    // Two whole sentences, not one with a plural pasted in, so that each can be translated. A free
    // port chosen for port 0 shows up here, as portPath() is asked after the line has opened.
    say(stdout, (o.addresses.size() > 1 ? Sim::tr("screens at addresses %1, %2 dots, on %3")
                                        : Sim::tr("screen at address %1, %2 dots, on %3"))
                    .arg(shown.join(QStringLiteral(", ")))
                    .arg(sim.screen().lengthDots)
                    .arg(line->portPath()));
    if (o.faults.any())
        say(stdout,
            Sim::tr(
                "faults: replies cut with a gap of %1 ms, %2 % dropped, up to %3 ms late; seed %4")
                .arg(o.faults.splitGapMs)
                .arg(o.faults.dropPercent)
                .arg(o.faults.jitterMs)
                .arg(o.faults.seed));
    // Into a pipe or a file the output is held back in a buffer. A script that waits for the
    // port's path would get nothing until much later.
    std::fflush(stdout);

    // Ctrl+C, kill and a closed terminal end it cleanly, so the link goes away.
    const SignalWatch watch([](int) { QCoreApplication::quit(); }, {SIGHUP});

    // Stays empty with --headless; the event loop below then serves the line alone.
    std::unique_ptr<SimWindow> window;
    // Its window goes beside the tool's windows (and other simulators'), and
    // tells them where it is, so that the tool's window opens beside it.
    std::unique_ptr<WindowRegistry> windows;
    if (!o.headless) {
        window = std::make_unique<SimWindow>(sim);
        windows = std::make_unique<WindowRegistry>(windowRegistryFolderHere(simulatorPortFolder()));
        // With no screen reported, the window is neither moved nor tracked, only shown.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Alone on the desktop, it takes the top right corner: the centre
            // is where the tool's window opens.
            const QRect area = screen->availableGeometry();
            // right() is the last column inside the area, hence the + 1. In an area of columns 0
            // to 1919 a framed window 700 wide moves to 1919 - 700 + 1 = 1220 and ends exactly at
            // the edge. The frame is counted in, as move() places the frame's corner.
            if (windows->others().isEmpty())
                window->move(area.right() - framedSizeOf(window.get()).width() + 1, area.top());
            new WindowTracker(window.get(), *windows, area);
        }
        window->show();
    }
    const int rc = QApplication::exec();
    // The one place that removes the link: no return lies between its making and this line. With a
    // serial port or a TCP line the name is empty and there is nothing to remove.
    if (!link.isEmpty()) QFile::remove(link);
    return rc;
}

} // namespace

int main(int argc, char* argv[]) {
    // Name and version are static settings, so they can come before any application object and
    // hold for both that follow. The version has to be set before the options are read, as
    // --version prints it.
    QCoreApplication::setApplicationName(QStringLiteral("winscreen-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(WINSCREEN_VERSION));
    int status = 0;
    // Declared outside the block, since the options must outlive the first application object. Qt
    // allows one such object at a time, so the block has to end before the QApplication is made.
    std::optional<SimOptions> options;
    {
        // The options are read before any window can exist: --help, --version
        // and a bad value need no display.
        QCoreApplication probe(argc, argv);
        installTranslations(probe,
                            languageOfEnvironment()); // help and refusals in the program's language
        options = readOptions(QCoreApplication::arguments(), &status);
    }
    // Nothing to run: help was printed or a value refused, and status already says which.
    if (!options) return status;
    const SimOptions& o = *options;
    // The window is only made when asked for, so --headless needs no display.
    if (o.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so QT_QPA_PLATFORM has to be set before
    // it. A value the user set is left alone.
    QApplication app(argc, argv);
    // Needed again: the first installation was made for the application object that is gone by
    // now.
    installTranslations(app, languageOfEnvironment());
    // The window's Chinese (its captions, the decoded frames) from a scalable face.
    installHanFallback(
        {QGuiApplication::font().family(), QStringLiteral("Sans Serif"), QStringLiteral("Sans")},
        {QStringLiteral("Monospace"), QStringLiteral("DejaVu Sans Mono")});
    return run(o);
}
