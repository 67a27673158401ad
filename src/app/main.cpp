// winscreen: set up and test two-line LED window screens over a serial port.

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/hallmodule.h"
#include "app/iconpixels.h"
#include "base/language.h"
#include "base/qtoptions.h"
#include "base/signalwatch.h"
#include "base/startuptrace.h"
#include "desktop/exposestage.h"
#include "desktop/placement.h"
#include "files/safefile.h"
#include "serial/portlist.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#ifdef WINSCREEN_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

struct Window {
    Q_DECLARE_TR_FUNCTIONS(winscreen::Window)
};

// The program's options; its texts in the language of the translations
// installed when it is made.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption log{QStringLiteral("log"),
                           Window::tr("Append every block written and received, decoded, to FILE."),
                           Window::tr("FILE")};
    QCommandLineOption sheet{QStringLiteral("sheet"),
                             Window::tr("Open the hall window (现场批量设置) with this site sheet "
                                        "(.csv, .txt, .xlsx or .ods)."),
                             Window::tr("FILE")};
    QCommandLineOption record{QStringLiteral("record"),
                              Window::tr("Keep the hall window's runs in this record (default "
                                         "~/.local/share/winscreen/record.sqlite)."),
                              Window::tr("FILE")};
    Options() {
        parser.setApplicationDescription(
            Window::tr("双行屏测试: set up and test two-line LED window screens.\n"
                       "Keys: Return or Enter clicks the focused button; Ctrl+L opens the traffic "
                       "log (通讯记录); "
                       "Escape closes the on-screen keyboard, the traffic log and the hall "
                       "window.") +
            QLatin1Char('\n') +
            Window::tr("Ctrl+H opens the hall window (现场批量设置): a whole site from a sheet, "
                       "with progress."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(log);
        parser.addOption(sheet);
        parser.addOption(record);
        winscreen::acceptQtOptions(
            parser); // -style, -platform, -reverse … go on to the application object
    }
};

// What the command line asks before any window exists; the text to print
// and the exit status when the program ends there.
struct Reading {
    std::optional<QString> logFile; // set: go on (empty: no log)
    QString sheet;                  // the hall window's sheet; empty: none
    QString record;                 // the hall window's record; empty: the user's
    QString out, err;
    int status = 0;
    bool styleGiven = false;
};

Reading readWith(Options& o, const QStringList& arguments) {
    Reading r;
    QCommandLineParser& parser = o.parser;
    const QString name = QStringLiteral("winscreen");
    if (!parser.parse(arguments)) {
        r.err = Window::tr("%1: %2").arg(name, parser.errorText());
        r.status = 2;
        return r;
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        r.out = parser.helpText() + winscreen::qtOptionsHelp();
        return r;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        r.out = parser.helpText();
        return r;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        r.out = QStringLiteral("winscreen %1\n").arg(QCoreApplication::applicationVersion());
        return r;
    }
    if (!parser.positionalArguments().isEmpty()) {
        r.err = Window::tr("%1: unexpected '%2'").arg(name, parser.positionalArguments().front());
        r.status = 2;
        return r;
    }
    // A log that cannot be one (a FIFO, a device, no permission) is refused
    // before the window opens.
    winscreen::AppendLog check;
    if (const winscreen::FileWrite opened =
            parser.isSet(o.log) ? check.open(parser.value(o.log)) : winscreen::FileWrite{};
        !opened.ok) {
        r.err = Window::tr("%1: --log: cannot write %2: %3")
                    .arg(name, parser.value(o.log), opened.reason);
        r.status = 2;
        return r;
    }
    if (const QString noDisplay = winscreen::missingDisplay(parser); !noDisplay.isEmpty()) {
        r.err = Window::tr("%1: %2").arg(name, noDisplay); // instead of Qt's abort
        r.status = 2;
        return r;
    }
    r.styleGiven = winscreen::styleChosen(parser);
    r.logFile = parser.isSet(o.log) ? parser.value(o.log) : QString();
    r.sheet = parser.value(o.sheet);
    r.record = parser.value(o.record);
    return r;
}

// The command line, read before any window exists, so that --help, --version
// and a bad argument need no display. The log file named by --log, when
// given (and in *sheet the hall window's sheet); nullopt with the exit
// status set when the program ends here. What is printed is in the locale's
// language: the catalogue is loaded only then, so a start that prints
// nothing pays nothing for it.
std::optional<QString> readArguments(int argc, char* argv[], int* status, bool* styleGiven,
                                     QString* sheet, QString* record) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    {
        Options o;
        const Reading r = readWith(o, arguments);
        if (r.logFile) {
            *status = 0;
            *styleGiven = r.styleGiven;
            *sheet = r.sheet;
            *record = r.record;
            return r.logFile;
        }
    }
    QCoreApplication probe(argc, argv); // the help names the program as it was started
    winscreen::installTranslations(probe, winscreen::languageOfEnvironment());
    Options o;
    const Reading r = readWith(o, arguments);
    if (!r.err.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.err));
    std::printf("%s", qPrintable(r.out));
    *status = r.status != 0 ? r.status : std::fflush(stdout) == 0 ? 0 : 1;
    return std::nullopt;
}

// fontconfig reads its configuration (some dozens of XML files and the font
// caches) on first use, the first time a text is measured: read it on a
// thread of its own while the application connects to the display and loads
// its platform plugin. No thread where fonts are not found through fontconfig
// or none can be started: it is read when first needed.
std::thread readFontConfigurationAside() {
#ifdef WINSCREEN_FONTCONFIG
    try {
        return std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
#endif
    return {};
}

// The main window (and the hall window when a sheet is given) until the
// program ends; its exit status.
int runWindows(const QString& logFile, const QString& sheet) {
    winscreen::TForm1 form;
    winscreen::startupStage("main window made");
    if (!logFile.isEmpty()) {
        if (const winscreen::FileWrite opened = form.trafficLog().setLogFile(logFile); !opened.ok) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(Window::tr("%1: --log: cannot write %2: %3")
                                        .arg(QStringLiteral("winscreen"), logFile, opened.reason)));
            return 2;
        }
    }
    // A second copy's window opens beside the first, not over it.
    winscreen::WindowRegistry windows(
        winscreen::windowRegistryFolderHere(winscreen::simulatorPortFolder()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        new winscreen::WindowTracker(&form, windows, screen->availableGeometry());
    // Ctrl+C, kill and a closed terminal end the program as 退出程序 does:
    // the port closed, its lock and exclusive mode released.
    const winscreen::SignalWatch watch([&form](int) { form.Button3Click(nullptr); }, {SIGHUP});
    winscreen::startupStage("placement and signal watch");
    form.show();
    winscreen::startupStage("shown (asked to be mapped)");
    // The window is mapped when it is first exposed.
    winscreen::ExposeStage exposed;
    if (QWindow* window = form.windowHandle()) window->installEventFilter(&exposed);
    if (!sheet.isEmpty()) form.showHallWindowWhenPlaced(sheet);
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    winscreen::startupStage("main");
    QCoreApplication::setApplicationName(QStringLiteral("winscreen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(WINSCREEN_VERSION));
    int status = 0;
    bool styleGiven = false;
    QString sheet, record;
    const std::optional<QString> logFile =
        readArguments(argc, argv, &status, &styleGiven, &sheet, &record);
    if (!logFile) return status;
    winscreen::startupStage("arguments read (the display looked for)");
    winscreen::useHallRecord(record);
    std::thread fontConfiguration = readFontConfigurationAside();
    QApplication app(argc, argv);
    winscreen::startupStage("application (display, platform plugin)");
    if (fontConfiguration.joinable()) fontConfiguration.join();
    winscreen::startupStage("font configuration read");
    // Qt's own texts (the boxes' buttons, the file dialog) and the log
    // window follow the locale; the window's texts are Chinese in every one.
    winscreen::installTranslations(app, winscreen::languageOfEnvironment());
    winscreen::startupStage("translations");
    // The program's name where a desktop shows one is "双行屏测试" (the
    // desktop entry, which the task bar takes); no display name is set, since
    // Qt would add it to every window's caption.
    if (!styleGiven) // Fusion unless the operator chose a style (-style, QT_STYLE_OVERRIDE)
        QApplication::setStyle(QStringLiteral("Fusion"));
    // Its pixels as they are drawn: nothing decoded, no image plugin asked.
    QIcon icon;
    for (const winscreen::IconPixels& picture : winscreen::windowIconPixels())
        icon.addPixmap(QPixmap::fromImage(
            QImage(picture.argb, picture.size, picture.size, QImage::Format_ARGB32_Premultiplied)));
    QApplication::setWindowIcon(icon);
    winscreen::startupStage("style and icon");
    const int rc = runWindows(*logFile, sheet);
    // A sheet still being read when the windows closed is not waited for:
    // the process ends here, its files and port already closed.
    if (winscreen::hallReadingLeftBehind()) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
