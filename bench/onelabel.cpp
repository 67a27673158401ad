// The floor of any window that draws Chinese in the tool's face: one bold
// KaiTi label (fontconfig, the face, shaping, glyphs) and nothing else, the
// face named directly.
// bench_startup measures the tool's window against this one; with
// WINSCREEN_STARTUP_TRACE set it prints its stages as the tool does, so that
// `bench_startup --trace` can set the two side by side.

#include "base/startuptrace.h"
#include "desktop/exposestage.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

namespace {

// The label's first exposure and first paint, for the trace.
class TracedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            winscreen::startupStage("first paint");
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[]) {
    winscreen::startupStage("main");
    QApplication app(argc, argv);
    winscreen::startupStage("application (display, platform plugin)");
    // The face the tool's KaiTi is drawn in on Debian, named directly.
    QFont face(QStringLiteral("AR PL UKai CN"));
    face.setPixelSize(16);
    face.setBold(true);
    TracedLabel label(QStringLiteral("请A001号到1号窗口"));
    label.setFont(face);
    label.adjustSize(); // the face loaded and the text measured
    winscreen::startupStage("label made (face loaded, text measured)");
    label.show();
    winscreen::startupStage("shown (asked to be mapped)");
    winscreen::ExposeStage exposed;
    if (QWindow* window = label.windowHandle()) window->installEventFilter(&exposed);
    return app.exec();
}
