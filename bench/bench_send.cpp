// Prints how long the tool takes to start and to put a test text on the line.
//  - start: from process start (and from main) to the window shown;
//  - send: from the click on "发送测试数据" to the last frame byte readable at the
//    far end of a pseudo-terminal, over 200 sends (median, 90th percentile, range).
// Run: build/bench/bench_send   (uses the offscreen platform unless told otherwise)

#include "app/form1.h"
#include "support/pty.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from /proc (10 ms resolution).
double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat")), uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * double(v.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto* form = new winscreen::TForm1;
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    const double mainToShown = double(sinceMain.nsecsElapsed()) / 1e6;
    const double processToShown = msSinceProcessStart();
    std::printf("start: process start to window shown %.0f ms (10 ms resolution), "
                "main() to window shown %.1f ms\n",
                processToShown, mainToShown);

    winscreen::test::PtyPair pty;
    form->ComboBox1->setEditText(pty.slavePath());
    QTest::mouseClick(form->OpenCom, Qt::LeftButton);
    if (!form->ComPort->isStarted()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(pty.slavePath()));
        return 1;
    }
    form->Edit20->setText(QStringLiteral("存储信息一"));
    constexpr int Sends = 200;
    constexpr int FrameBytes = 34;
    std::vector<double> ms;
    ms.reserve(Sends);
    for (int i = 0; i < Sends; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        const QByteArray got = pty.read(FrameBytes, 2000);
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        if (got.size() != FrameBytes) {
            std::fprintf(stderr, "send %d: %lld of %d bytes\n", i, static_cast<long long>(got.size()),
                         FrameBytes);
            return 1;
        }
        ms.push_back(elapsed);
    }
    std::printf("send: click to last byte on the line over %d sends: median %.3f ms, "
                "90th percentile %.3f ms, min %.3f ms, max %.3f ms\n",
                Sends, percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.0),
                percentile(ms, 1.0));
    QTest::mouseClick(form->OpenCom, Qt::LeftButton);
    delete form;
    return 0;
}
