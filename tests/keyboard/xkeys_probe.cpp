// Run on an X server: types with the on-screen keyboard's sender into a
// focused field and tells whether the keys came through the X server.
// Prints "<text> <keys from the X server> <keys in all>"; exit status 0 when
// the text is right and every key came from the X server.

#include "keyboard/sendkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {
struct Counter : QObject {
    int native = 0, all = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            ++all;
            // Posted Qt events carry no scan code; the X server's do.
            if (static_cast<QKeyEvent*>(e)->nativeScanCode() != 0) ++native;
        }
        return false;
    }
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.resize(300, 60);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 3;
    window.activateWindow();
    field->setFocus();
    if (!QTest::qWaitForWindowActive(&window, 5000)) return 4;
    Counter counter;
    field->installEventFilter(&counter);
    const QString expected = QStringLiteral("abC2");
    winscreen::SendKeyString(QStringLiteral("ab+c1{BS}2"));
    (void)QTest::qWaitFor([&] { return field->text() == expected; }, 5000);
    QTest::qWait(100);
    std::printf("%s %d %d\n", qPrintable(field->text()), counter.native, counter.all);
    return field->text() == expected && counter.native > 0 && counter.native == counter.all ? 0 : 1;
}
