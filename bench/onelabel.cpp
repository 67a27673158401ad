// The floor of any window that draws Chinese in the tool's face: one bold
// KaiTi label (fontconfig, the face, shaping, glyphs) and nothing else.
// bench_startup measures the tool's window against this one.

#include "app/faces.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    winscreen::installFontSubstitutes();
    QLabel label(QStringLiteral("请A001号到1号窗口"));
    label.setFont(winscreen::kaiti(16));
    label.show();
    return app.exec();
}
