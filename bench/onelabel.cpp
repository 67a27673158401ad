// The floor of any window that draws Chinese in the tool's face: one bold
// KaiTi label (fontconfig, the face, shaping, glyphs) and nothing else, the
// face named directly.
// bench_startup measures the tool's window against this one.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The face the tool's KaiTi is drawn in on Debian, named directly.
    QFont face(QStringLiteral("AR PL UKai CN"));
    face.setPixelSize(16);
    face.setBold(true);
    QLabel label(QStringLiteral("请A001号到1号窗口"));
    label.setFont(face);
    label.show();
    return app.exec();
}
