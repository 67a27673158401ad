// Prints where each named control of the window lies, one line a control:
// "<objectName> <centre x> <centre y>" in the window's coordinates, from the
// window built here offscreen. scripts/screenshots.sh clicks the running
// programs' windows with xdotool at these places; the window lays its
// controls out the same way wherever it runs.

#include "app/form1.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    winscreen::TForm1 form(winscreen::Places(folder.path(), folder.path()));
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        const QPoint centre = w->mapTo(&form, w->rect().center());
        std::printf("%s %d %d\n", qPrintable(w->objectName()), centre.x(), centre.y());
    }
    return 0;
}
