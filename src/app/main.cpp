// winscreen: set up and test two-line LED window screens over a serial port.

#include "app/dialogs.h"
#include "app/form1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("winscreen"));
    // The name the task bar and the window manager show for the program.
    QApplication::setApplicationDisplayName(winscreen::ApplicationTitle);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/winscreen-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("双行屏测试: set up and test two-line LED window screens."));
    parser.addHelpOption();
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Append every block written and received, decoded, to FILE."),
                                       QStringLiteral("FILE"));
    parser.addOption(logOption);
    parser.process(app);
    winscreen::TForm1 form;
    if (parser.isSet(logOption)) {
        if (const QString failed = form.trafficLog().setLogFile(parser.value(logOption)); !failed.isEmpty()) {
            std::fprintf(stderr, "winscreen: cannot write %s: %s\n", qPrintable(parser.value(logOption)), qPrintable(failed));
            return 2;
        }
    }
    form.show();
    return QApplication::exec();
}
