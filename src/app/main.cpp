// winscreen: set up and test two-line LED window screens over a serial port.

#include "app/dialogs.h"
#include "app/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("winscreen"));
    // The name the task bar and the window manager show for the program.
    QApplication::setApplicationDisplayName(winscreen::ApplicationTitle);
    QApplication::setStyle(QStringLiteral("Fusion"));
    winscreen::TForm1 form;
    form.show();
    return QApplication::exec();
}
