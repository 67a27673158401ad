// A long run through the real window over a pseudo-terminal: 10,000 test
// frames out and 10,000 replies in, every byte checked in order, and the
// resident memory at the start and at the end.
// Run: build/bench/soak [count]   (a send and a reply every 70 ms: 10,000 take ~12 minutes)

#include "app/form1.h"
#include "protocol/reply.h"
#include "support/pty.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

long residentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The text of frame i: its number in five digits, so order and loss show.
QString frameText(int i) {
    return QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'));
}

// A reply that the window only shows: A0 33 B0 and the number in four bytes.
QByteArray reply(int i) {
    QByteArray r = QByteArray::fromHex("A0 33 B0");
    for (int k = 3; k >= 0; --k)
        r += char((i >> (8 * k)) & 0xFF);
    return r;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir folder;
    auto* form = new winscreen::TForm1(winscreen::Places{folder.path(), folder.path()});
    form->show();
    winscreen::test::PtyPair pty;
    form->ComboBox1->setEditText(pty.slavePath());
    QTest::mouseClick(form->OpenCom, Qt::LeftButton);
    if (!form->ComPort->isStarted()) return 1;
    QCoreApplication::processEvents();
    const long startKiB = residentKiB();

    // Deliveries: every byte, in the order the window handles them. A delivery
    // normally holds one reply; two that the scheduler brought closer than the
    // 50 ms of quiet arrive as one, which loses nothing.
    int received = 0, deliveries = 0;
    QByteArray receivedBytes;
    QObject::connect(form->ComPort, &winscreen::TComm::receiveData,
                     [&](const winscreen::Delivery& delivery) {
                         receivedBytes += delivery.bytes;
                         received = int(receivedBytes.size() / 7);
                         ++deliveries;
                     });

    std::atomic<int> framesRead{0}, badFrames{0};
    std::thread screen([&] {
        // Each frame: A0 90 FE A2 89, N = 32, "iiiii" + 11 blanks with colour bytes, XOR.
        for (int i = 0; i < count; ++i) {
            const QByteArray f = pty.read(39, 10000);
            QByteArray digits;
            for (int k = 0; k < 5 && 6 + 2 * k < f.size(); ++k)
                digits += f[6 + 2 * k];
            quint8 check = 0;
            for (int k = 2; k < f.size() - 1; ++k)
                check ^= quint8(f[k]);
            if (f.size() != 39 || digits != frameText(i).toLatin1() || check != quint8(f.back())) {
                if (badFrames++ == 0)
                    std::printf("first wrong frame %d: %s\n", i, f.toHex(' ').constData());
            }
            ++framesRead;
        }
    });
    std::atomic<bool> repliesSent{false};
    std::thread replies([&] {
        for (int i = 0; i < count; ++i) {
            pty.write(reply(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(70)); // > 50 ms of quiet
        }
        repliesSent = true;
    });

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        form->Edit20->setText(frameText(i));
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // One send for each reply, as an operator at a counter works: the
        // window handles the replies meanwhile.
        while (clock.elapsed() < 70LL * (i + 1))
            QTest::qWait(5);
        if (i % 1000 == 999)
            std::printf("  %d frames sent, %d replies handled, %ld KiB\n", i + 1, received,
                        residentKiB());
    }
    while (!repliesSent || received < count) {
        QTest::qWait(50);
        if (repliesSent && clock.elapsed() > 60000LL + 70LL * count) break;
    }
    QTest::qWait(300);
    screen.join();
    replies.join();
    const long endKiB = residentKiB();

    std::printf("frames: %d sent, %d read back, %d wrong or out of order\n", count,
                framesRead.load(), badFrames.load());
    QByteArray expected;
    for (int i = 0; i < count; ++i)
        expected += reply(i);
    qsizetype firstDifference = 0;
    while (firstDifference < qMin(expected.size(), receivedBytes.size()) &&
           expected[firstDifference] == receivedBytes[firstDifference])
        ++firstDifference;
    const bool repliesIntact = receivedBytes == expected;
    std::printf(
        "replies: %d written (%lld bytes), %lld bytes received in %d deliveries, %s\n", count,
        static_cast<long long>(expected.size()), static_cast<long long>(receivedBytes.size()),
        deliveries,
        repliesIntact
            ? "every byte in order"
            : qPrintable(QStringLiteral("first difference at byte %1").arg(firstDifference)));
    std::printf("resident memory: %ld KiB at the start, %ld KiB at the end, growth %ld KiB\n",
                startKiB, endKiB, endKiB - startKiB);
    std::printf("time: %.1f s\n", double(clock.elapsed()) / 1000.0);
    const bool ok = framesRead == count && badFrames == 0 && repliesIntact;
    delete form;
    return ok ? 0 : 1;
}
