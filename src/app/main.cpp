// winscreen: set up and test two-line LED window screens over a serial port.

#include "app/dialogs.h"
#include "app/form1.h"
#include "base/language.h"
#include "base/qtoptions.h"
#include "files/safefile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#ifdef WINSCREEN_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// The command line, read before any window exists, so that --help, --version
// and a bad argument need no display. The log file named by --log, when
// given; nullopt with the exit status set when the program ends here.
std::optional<QString> readArguments(int argc, char* argv[], int* status, bool* styleGiven) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "双行屏测试: set up and test two-line LED window screens.\n"
        "Keys: Return or Enter clicks the focused button; Ctrl+L opens the traffic log (通讯记录); "
        "Escape closes the on-screen keyboard and the traffic log."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Append every block written and received, decoded, to FILE."),
                                       QStringLiteral("FILE"));
    parser.addOption(logOption);
    winscreen::acceptQtOptions(parser); // -style, -platform, -reverse … go on to the application object
    *status = 0;
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "winscreen: %s\n", qPrintable(parser.errorText()));
        *status = 2;
        return std::nullopt;
    }
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (helpAll || parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        const QCoreApplication probe(argc, argv); // the help names the program as it was started
        std::printf("%s", qPrintable(helpAll ? parser.helpText() + winscreen::qtOptionsHelp()
                                     : parser.isSet(QStringLiteral("help"))
                                         ? parser.helpText()
                                         : QStringLiteral("winscreen %1\n").arg(QCoreApplication::applicationVersion())));
        *status = std::fflush(stdout) == 0 ? 0 : 1;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "winscreen: unexpected '%s'\n", qPrintable(parser.positionalArguments().front()));
        *status = 2;
        return std::nullopt;
    }
    *styleGiven = winscreen::styleChosen(parser);
    // A log that cannot be one (a FIFO, a device, no permission) is refused
    // before the window opens.
    winscreen::AppendLog check;
    if (const winscreen::FileWrite opened = parser.isSet(logOption) ? check.open(parser.value(logOption)) : winscreen::FileWrite{};
        !opened.ok) {
        std::fprintf(stderr, "winscreen: --log: cannot write %s: %s\n", qPrintable(parser.value(logOption)),
                     qPrintable(opened.reason));
        *status = 2;
        return std::nullopt;
    }
    if (const QString noDisplay = winscreen::missingDisplay(parser); !noDisplay.isEmpty()) {
        // Said in the language of the program's own texts, instead of Qt's abort.
        QCoreApplication probe(argc, argv);
        winscreen::installTranslations(probe, winscreen::languageOfEnvironment());
        std::fprintf(stderr, "winscreen: %s\n", qPrintable(winscreen::missingDisplay(parser)));
        *status = 2;
        return std::nullopt;
    }
    return parser.isSet(logOption) ? parser.value(logOption) : QString();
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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("winscreen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(WINSCREEN_VERSION));
    int status = 0;
    bool styleGiven = false;
    const std::optional<QString> logFile = readArguments(argc, argv, &status, &styleGiven);
    if (!logFile)
        return status;
    std::thread fontConfiguration = readFontConfigurationAside();
    QApplication app(argc, argv);
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    // Qt's own texts (the boxes' buttons, the file dialog) and the log
    // window follow the locale; the window's texts are Chinese in every one.
    winscreen::installTranslations(app, winscreen::languageOfEnvironment());
    // The name the task bar and the window manager show for the program.
    QApplication::setApplicationDisplayName(winscreen::ApplicationTitle);
    if (!styleGiven) // Fusion unless the operator chose a style (-style, QT_STYLE_OVERRIDE)
        QApplication::setStyle(QStringLiteral("Fusion"));
    // Read as PNG, told so: a reader that may guess the format first loads
    // every image plugin installed and asks each one.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/icons/winscreen-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImageReader(&reader));
    }
    QApplication::setWindowIcon(icon);
    winscreen::TForm1 form;
    if (!logFile->isEmpty()) {
        if (const winscreen::FileWrite opened = form.trafficLog().setLogFile(*logFile); !opened.ok) {
            std::fprintf(stderr, "winscreen: --log: cannot write %s: %s\n", qPrintable(*logFile), qPrintable(opened.reason));
            return 2;
        }
    }
    form.show();
    return QApplication::exec();
}
