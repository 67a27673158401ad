// Run on an X server with an input method (scripts/check-ime.sh sets one up):
// types pinyin into the window's upper stored text with the on-screen
// keyboard, as an operator does: the language key, "n", "i" and the space
// key. Prints what the field holds; exit status 0 when it is 你.

#include "keyboard/keytables.h"
#include "support/testwindow.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

using winscreen::test::TestWindow;

namespace {

// The panel's key showing caption, on the layer shown now.
QAbstractButton* key(TestWindow& w, const QString& caption) {
    for (QAbstractButton* b : w.form.KeyButtons)
        if (b->text() == caption) return b;
    return nullptr;
}

// Presses a key of the panel with the mouse and lets its key press travel
// through the X server and the input method.
bool press(TestWindow& w, const QString& caption) {
    QAbstractButton* b = key(w, caption);
    if (!b) {
        std::fprintf(stderr, "ime_probe: no key %s on the panel\n", qPrintable(caption));
        return false;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::qWait(300);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestWindow w;
    w.form.show();
    w.form.activateWindow();
    if (!QTest::qWaitForWindowActive(&w.form, 5000)) {
        std::fprintf(stderr, "ime_probe: the window did not become active\n");
        return 3;
    }
    w.form.Edit20->clear();
    w.form.Edit20->setFocus();
    TestWindow::click(w.form.Button5); // "屏幕键盘"
    QTest::qWait(1000); // the input method's context for the field is made over D-Bus
    const bool pressed = press(w, winscreen::EnglishCaption) && press(w, QStringLiteral("n")) &&
                         press(w, QStringLiteral("i")) && press(w, winscreen::SpaceCaption);
    const QString expected = QStringLiteral("你");
    (void)QTest::qWaitFor([&] { return w.form.Edit20->text() == expected; }, 5000);
    std::printf("%s\n", w.form.Edit20->text().toUtf8().constData());
    // The field and what is around it, for the documents (scripts/screenshots.sh).
    if (const QByteArray picture = qgetenv("WINSCREEN_IME_PICTURE"); !picture.isEmpty()) {
        const QPoint at = w.form.Edit20->mapTo(&w.form, QPoint(0, 0));
        w.form.grab(QRect(at.x() - 4, at.y() - 30, 430, 80))
            .save(QString::fromLocal8Bit(picture), "PNG");
    }
    return pressed && w.form.Edit20->text() == expected ? 0 : 1;
}
