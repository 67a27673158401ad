// winscreenctl: the window screens' operations from the command line.
//   winscreenctl <command> [options]     winscreenctl <command> --help

#include "base/language.h"
#include "base/systemerror.h"
#include "ctl/commands.h"
#include "ctl/frame.h"
#include "ctl/glyphs.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// One row of the command table. summary holds the untranslated source text, and run returns the
// exit status.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& arguments);
};

// Both the usage text and the dispatch in main read this table, so a new row shows up in each, in
// this order. QT_TRANSLATE_NOOP only marks the text for translation: the table is built before
// main installs the translations, so usage translates it later. The context named here must stay
// that of Ctl::tr, or the lookup finds nothing.
const Command Commands[] = {
    {"ports", QT_TRANSLATE_NOOP("winscreen::ctl::Ctl", "list the serial ports"),
     winscreen::ctl::runPorts},
    {"send", QT_TRANSLATE_NOOP("winscreen::ctl::Ctl", "send a test text to one line of a screen"),
     winscreen::ctl::runSend},
    {"set",
     QT_TRANSLATE_NOOP("winscreen::ctl::Ctl",
                       "give a screen new parameters and wait for its confirmation"),
     winscreen::ctl::runSet},
    {"glyph", QT_TRANSLATE_NOOP("winscreen::ctl::Ctl", "upload a window-number glyph to a screen"),
     winscreen::ctl::runGlyph},
    {"radio", QT_TRANSLATE_NOOP("winscreen::ctl::Ctl", "program the radio module on the port"),
     winscreen::ctl::runRadio},
    {"site",
     QT_TRANSLATE_NOOP(
         "winscreen::ctl::Ctl",
         "set up a hall's screens from a sheet (.xlsx, .ods, CSV or tab-separated text)"),
     winscreen::ctl::runSite},
    {"template",
     QT_TRANSLATE_NOOP("winscreen::ctl::Ctl",
                       "write a sheet to start a hall from: its columns, notes and an example row"),
     winscreen::ctl::runTemplate},
    {"edit",
     QT_TRANSLATE_NOOP("winscreen::ctl::Ctl",
                       "change cells of a site sheet and save it back, as the hall window does"),
     winscreen::ctl::runEdit},
    {"record",
     QT_TRANSLATE_NOOP("winscreen::ctl::Ctl",
                       "list the hall runs kept, a run's rows, what a screen was last given"),
     winscreen::ctl::runRecord},
    {"report",
     QT_TRANSLATE_NOOP("winscreen::ctl::Ctl",
                       "write a run's handover report for the customer (PDF or workbook)"),
     winscreen::ctl::runReport},
    {"glyphs",
     QT_TRANSLATE_NOOP("winscreen::ctl::Ctl",
                       "write the window-number glyph files that \"发送窗口数据\" uploads"),
     winscreen::ctl::runGlyphs},
};

// The width of -10 pads names on the right so the summaries line up; a name longer than ten
// characters would push its summary out of line. The caller picks the stream: stdout when help was
// asked for, stderr when the call was wrong.
void usage(FILE* to) {
    using winscreen::ctl::Ctl;
    QString text = Ctl::tr("Usage: winscreenctl <command> [options]\n\nCommands:\n");
    for (const Command& c : Commands)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), -10).arg(Ctl::tr(c.summary));
    text += Ctl::tr(
        "\n'winscreenctl <command> --help' tells a command's options.\n"
        "\nExit status: 0 done; 1 the line or a file failed; 2 bad input, nothing written;\n"
        "3 the screen or module did not confirm; 4 the port went away; 130, 143\n"
        "interrupted by SIGINT, SIGTERM.\n");
    std::fputs(text.toLocal8Bit().constData(), to);
}

// What the command printed must have reached its standard output (a full
// disk, a closed pipe): a command that did its work exits 1 when it did not.
int standardOutputChecked(int status) {
    // Flushing brings out an error still hidden in the buffer, and ferror catches one from an
    // earlier write that a later flush would not report.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    // Taken at once, because the calls that build and print the message may change errno.
    const int error = errno;
    winscreen::ctl::sayErr(
        winscreen::ctl::Ctl::tr("winscreenctl: cannot write to standard output: %1")
            .arg(winscreen::systemErrorText(error)));
    // A status that already tells of a failure is kept: 3 stays 3, only 0 becomes 1.
    return status == 0 ? 1 : status;
}

// Qt's own warnings, should one come, as this program's lines.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // Said by Qt's platform when a report is laid out away from a desktop
    // session; nothing of the report depends on that folder.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    winscreen::ctl::sayErr(QStringLiteral("winscreenctl: %1").arg(message));
    // Comes after the line is said, so the reason is printed before the program ends.
    if (type == QtFatalMsg) std::abort();
}

} // namespace

int main(int argc, char* argv[]) {
    // Installed before the application object exists, so that warnings from its construction pass
    // through it too.
    qInstallMessageHandler(qtMessage);
    // A report is laid out in Qt's fonts, which a GUI application has; it
    // draws on no display, so it needs none.
    const bool laysOutPages = argc >= 2 && std::strcmp(argv[1], "report") == 0;
    // Must come before the QGuiApplication, which picks its platform while it is constructed. It
    // replaces a value the user may have set.
    if (laysOutPages) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        laysOutPages ? std::make_unique<QGuiApplication>(argc, argv)
                     : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("winscreenctl"));
    // Has to precede the first Ctl::tr below, or usage and messages come out in the source
    // language.
    winscreen::installTranslations(app, winscreen::languageOfEnvironment());
    QStringList arguments = QCoreApplication::arguments();
    // Holds only when it is the sole argument; with more after it, "--version" is looked up as a
    // command and ends in exit 2.
    if (arguments.size() == 2 &&
        (arguments[1] == QLatin1String("--version") || arguments[1] == QLatin1String("-v"))) {
        std::printf("winscreenctl %s\n", WINSCREEN_VERSION);
        return standardOutputChecked(0);
    }
    // The size test stands first so that arguments[1] is not read when there is none.
    if (arguments.size() < 2 || arguments[1] == QLatin1String("--help") ||
        arguments[1] == QLatin1String("-h") || arguments[1] == QLatin1String("--help-all") ||
        arguments[1] == QLatin1String("help")) {
        // Turns "help site" into "site --help" and falls through to the dispatch below, so an
        // unknown name gets the same message as any unknown command. Arguments after the name are
        // dropped.
        if (arguments.size() >= 3 && arguments[1] == QLatin1String("help"))
            arguments = {arguments[0], arguments[2], QStringLiteral("--help")};
        else {
            // A bare call is an error, with usage on stderr and exit 2; help that was asked for
            // goes to stdout and exits 0.
            usage(arguments.size() < 2 ? stderr : stdout);
            return standardOutputChecked(arguments.size() < 2 ? 2 : 0);
        }
    }
    for (const Command& c : Commands)
        if (arguments[1] == QLatin1String(c.name))
            return standardOutputChecked(
                c.run(arguments.mid(1))); // the command's name stands first, as a program's
    winscreen::ctl::sayErr(
        winscreen::ctl::Ctl::tr("winscreenctl: no command '%1'").arg(arguments[1]));
    winscreen::ctl::sayErr(QString());
    usage(stderr);
    return 2;
}
