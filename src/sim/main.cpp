// winscreen-sim: a two-line LED window screen on a serial line, for working,
// training and testing without hardware.

#include "protocol/conversion.h"
#include "serial/portlist.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "sim/simwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace winscreen;
using namespace winscreen::sim;

namespace {

int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

// A number option: decimal or "0x" hexadecimal, as the tool reads numbers.
int number(const QString& text, bool* ok) {
    try {
        *ok = true;
        return strToInt(text.trimmed());
    } catch (const ConversionError&) {
        *ok = false;
        return 0;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated two-line LED window screen on a serial line."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Use this serial port instead of a new pseudo-terminal."), QStringLiteral("PATH"));
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("The screen's address (default 1); several, e.g. 1,2,3, make a hall of screens on one line."), QStringLiteral("N[,N...]"), QStringLiteral("1"));
    const QCommandLineOption lengthOption(QStringLiteral("length"), QStringLiteral("The screen's length in dots (default 128)."), QStringLiteral("DOTS"), QStringLiteral("128"));
    const QCommandLineOption radioOption(QStringLiteral("radio-kind"), QStringLiteral("Also answer as the PC's radio module of kind 0, 1 or 2."), QStringLiteral("KIND"));
    const QCommandLineOption masksOption(QStringLiteral("masks"), QStringLiteral("The three masks a kind 2 module checks, e.g. 0x5A,165,0xFF (default 0,0,0)."), QStringLiteral("A,B,C"));
    const QCommandLineOption headlessOption(QStringLiteral("headless"), QStringLiteral("Run without a window; the log goes to standard output."));
    const QCommandLineOption snapshotOption(QStringLiteral("snapshot"), QStringLiteral("Write the screen picture to this PNG after each frame."), QStringLiteral("FILE.png"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Append the log to this file."), QStringLiteral("FILE"));
    const QCommandLineOption layoutOption(QStringLiteral("layout"), QStringLiteral("How the screen reads a glyph's bytes: rows-msb (default), rows-lsb, columns-msb or columns-lsb."), QStringLiteral("L"), QStringLiteral("rows-msb"));
    const QCommandLineOption noPacingOption(QStringLiteral("no-pacing"), QStringLiteral("Send replies at once instead of at 9600 baud (1.04 ms a byte)."));
    const QCommandLineOption splitOption(QStringLiteral("split-gap"), QStringLiteral("Fault: cut each reply at a random point and send the rest MS later (0 to 10000)."), QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption dropOption(QStringLiteral("drop"), QStringLiteral("Fault: never send this share of the replies, in percent (0 to 100); the screen still acts on the frame."), QStringLiteral("PERCENT"), QStringLiteral("0"));
    const QCommandLineOption jitterOption(QStringLiteral("jitter"), QStringLiteral("Fault: a random extra delay of 0 to MS before each reply (0 to 10000)."), QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("The faults' random seed: the same seed gives the same faults in the same order (default: a new one, shown at start)."), QStringLiteral("N"));
    parser.addOptions({portOption, addressOption, lengthOption, radioOption, masksOption, headlessOption,
                       snapshotOption, logOption, layoutOption, noPacingOption, splitOption, dropOption,
                       jitterOption, seedOption});

    // The window is only made when asked for, so --headless needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool headless = arguments.contains(QStringLiteral("--headless"));
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("winscreen-sim"));
    parser.process(app);

    ScreenState screen;
    RadioModule module;
    bool ok = true;
    QList<int> addresses;
    for (const QString& a : parser.value(addressOption).split(u',')) {
        const int n = number(a.trimmed(), &ok);
        if (!ok || n < 0 || n > 255 || addresses.contains(n))
            parser.showHelp(2);
        addresses << n;
    }
    screen.address = addresses.front();
    screen.lengthDots = number(parser.value(lengthOption), &ok);
    if (!ok || screen.lengthDots < 8 || screen.lengthDots > 2040)
        parser.showHelp(2);
    if (const std::optional<GlyphLayout> layout = layoutOfName(parser.value(layoutOption)))
        screen.glyphLayout = *layout;
    else
        parser.showHelp(2);
    if (parser.isSet(radioOption)) {
        module.kind = number(parser.value(radioOption), &ok);
        if (!ok || module.kind < 0 || module.kind > 2)
            parser.showHelp(2);
    }
    if (parser.isSet(masksOption)) {
        const QStringList masks = parser.value(masksOption).split(u',');
        for (int i = 0; i < 3; ++i) {
            module.masks[size_t(i)] = quint8(number(masks.value(i), &ok));
            if (!ok)
                parser.showHelp(2);
        }
    }

    LineFaults faults;
    const auto bounded = [&](const QCommandLineOption& option, int high) {
        const int n = number(parser.value(option), &ok);
        if (!ok || n < 0 || n > high)
            parser.showHelp(2);
        return n;
    };
    faults.splitGapMs = bounded(splitOption, 10000);
    faults.dropPercent = bounded(dropOption, 100);
    faults.jitterMs = bounded(jitterOption, 10000);
    if (parser.isSet(seedOption)) {
        const qlonglong seed = parser.value(seedOption).trimmed().toLongLong(&ok, 0);
        if (!ok || seed < 0 || seed > 0xFFFFFFFFLL)
            parser.showHelp(2);
        faults.seed = quint32(seed);
    } else {
        faults.seed = QRandomGenerator::global()->generate();
    }

    SimLine* line = nullptr;
    if (parser.isSet(portOption)) {
        auto* serial = new SerialLine(parser.value(portOption), &app);
        if (!serial->isOpen()) {
            std::fprintf(stderr, "winscreen-sim: cannot open %s: %s\n", qPrintable(parser.value(portOption)),
                         qPrintable(serial->errorString()));
            return 1;
        }
        line = serial;
    } else {
        auto* pty = new PtyLine(&app);
        pty->setPaced(!parser.isSet(noPacingOption));
        line = pty;
        if (!line->isOpen()) {
            std::fprintf(stderr, "winscreen-sim: cannot make a pseudo-terminal\n");
            return 1;
        }
    }

    QList<ScreenState> hall;
    for (int a : addresses) {
        hall << screen;
        hall.back().address = a;
    }
    ScreenSimulator sim(line, hall, module);
    sim.setEchoLog(headless);
    if (parser.isSet(logOption) && !sim.setLogFile(parser.value(logOption))) {
        std::fprintf(stderr, "winscreen-sim: cannot write %s\n", qPrintable(parser.value(logOption)));
        return 1;
    }
    sim.setFaults(faults);
    if (parser.isSet(snapshotOption))
        sim.setSnapshotFile(parser.value(snapshotOption));

    // Offer the port to the tool: a link in the runtime folder, removed at the end.
    QString link;
    if (!parser.isSet(portOption)) {
        QDir().mkpath(simulatorPortFolder());
        link = QDir(simulatorPortFolder()).filePath(QStringLiteral("sim-%1").arg(QCoreApplication::applicationPid()));
        QFile::remove(link);
        QFile::link(line->portPath(), link);
    }
    QStringList shown;
    for (int a : addresses)
        shown << QString::number(a);
    std::printf("winscreen-sim: %s %s, %d dots, on %s\n", addresses.size() > 1 ? "screens at addresses" : "screen at address",
                qPrintable(shown.join(QStringLiteral(", "))), sim.screen().lengthDots, qPrintable(line->portPath()));
    if (faults.any())
        std::printf("winscreen-sim: faults: replies cut with a gap of %d ms, %d %% dropped, up to %d ms late; seed %u\n",
                    faults.splitGapMs, faults.dropPercent, faults.jitterMs, faults.seed);
    std::fflush(stdout);

    // Ctrl+C and kill end it cleanly, so the link goes away.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGHUP, onSignal);
    }

    std::unique_ptr<SimWindow> window;
    if (!headless) {
        window = std::make_unique<SimWindow>(sim);
        window->show();
    }
    const int rc = QApplication::exec();
    if (!link.isEmpty())
        QFile::remove(link);
    return rc;
}
