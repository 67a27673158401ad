// The serial component over a pseudo-terminal: start and stop, queued writes,
// and deliveries that 50 ms of quiet ends.

#include "serial/pause.h"
#include "serial/portlist.h"
#include "serial/tcomm.h"
#include "support/pty.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace winscreen;
using winscreen::test::PtyPair;

class TestTComm : public QObject {
    Q_OBJECT
private slots:
    void startFailsForMissingPort();
    void writeNeedsStartedPortAndBytes();
    void burstIsOneDelivery();
    void burstsApartAreSeparateDeliveries();
    void longBurstSplitAt2048();
    void blocksKeepTheirOrder();
    void writesLeaveWhileMainThreadIsBlocked();
    void stopSendsQueuedBytesFirst();
    void portIsExclusive();
    void naturalOrder();
    void pauseLastsItsSpan();
};

void TestTComm::startFailsForMissingPort() {
    TComm comm;
    comm.setCommName(QStringLiteral("/dev/winscreen-no-such-port"));
    QVERIFY(!comm.openComm().ok());
    QVERIFY(!comm.isStarted());
    comm.setCommName(QString());
    QVERIFY(!comm.openComm().ok());
    QVERIFY(!comm.isStarted());
}

void TestTComm::writeNeedsStartedPortAndBytes() {
    PtyPair pty;
    QVERIFY(pty.isOpen());
    TComm comm;
    QVERIFY(!comm.writeCommData("\x01\x02", 2));
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    QVERIFY(comm.isStarted());
    QVERIFY(!comm.writeCommData("\x01", 0));
    QVERIFY(comm.writeCommData("\x01\x02", 2));
    QCOMPARE(pty.read(2), QByteArray("\x01\x02"));
    comm.stopComm();
    QVERIFY(!comm.isStarted());
    QVERIFY(!comm.writeCommData("\x03", 1));
    QVERIFY(pty.read(1, 300).isEmpty());
}

void TestTComm::burstIsOneDelivery() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    QSignalSpy spy(&comm, &TComm::receiveData);
    const QByteArray reply = QByteArray::fromHex("A0 32 B0 00 00 00 00 05");
    pty.write(reply);
    QVERIFY(spy.wait(2000));
    QTest::qWait(150); // nothing more may follow
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Delivery>().bytes, reply);
}

void TestTComm::burstsApartAreSeparateDeliveries() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    QSignalSpy spy(&comm, &TComm::receiveData);
    // Written from another thread so that the gap is exact however busy the main thread is.
    std::thread writer([&] {
        pty.write(QByteArray::fromHex("01 02 03"));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pty.write(QByteArray::fromHex("04 05 06 07"));
    });
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
    writer.join();
    QTest::qWait(150);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).value<Delivery>().bytes, QByteArray::fromHex("01 02 03"));
    QCOMPARE(spy.at(1).at(0).value<Delivery>().bytes, QByteArray::fromHex("04 05 06 07"));
}

void TestTComm::longBurstSplitAt2048() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    QSignalSpy spy(&comm, &TComm::receiveData);
    QByteArray burst(3000, Qt::Uninitialized);
    for (int i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<char>(i * 7);
    pty.write(burst);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
    QCOMPARE(spy.at(0).at(0).value<Delivery>().bytes.size(), 2048);
    QCOMPARE(spy.at(0).at(0).value<Delivery>().bytes + spy.at(1).at(0).value<Delivery>().bytes,
             burst);
}

void TestTComm::blocksKeepTheirOrder() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    QByteArray expected;
    for (int i = 0; i < 200; ++i) {
        QByteArray block(1 + i % 17, static_cast<char>(i));
        block[0] = static_cast<char>(0xA0);
        expected += block;
        QVERIFY(comm.writeCommData(block));
    }
    QCOMPARE(pty.read(expected.size(), 5000), expected);
}

void TestTComm::writesLeaveWhileMainThreadIsBlocked() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    std::atomic<qint64> arrivedAt{-1};
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        const QByteArray got = pty.read(3, 3000);
        if (got == QByteArray("abc")) arrivedAt = clock.elapsed();
    });
    comm.writeCommData("abc", 3);
    blockingPause(500);
    const qint64 pauseEnded = clock.elapsed();
    reader.join();
    QVERIFY2(arrivedAt >= 0, "the block never reached the line");
    QVERIFY2(arrivedAt < pauseEnded, "the block waited for the main thread");
}

void TestTComm::stopSendsQueuedBytesFirst() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    const QByteArray block(200, 'x');
    comm.writeCommData(block);
    comm.stopComm();
    QCOMPARE(pty.read(block.size()), block);
}

void TestTComm::portIsExclusive() {
    PtyPair pty;
    TComm first, second;
    first.setCommName(pty.slavePath());
    second.setCommName(pty.slavePath());
    QVERIFY(first.openComm().ok());
    QCOMPARE(second.openComm().fault, PortFault::InUse);
    first.stopComm();
    QVERIFY(second.openComm().ok()); // free again once stopped
    QVERIFY(second.isStarted());
}

void TestTComm::naturalOrder() {
    QStringList names = {QStringLiteral("ttyUSB0"), QStringLiteral("ttyS10"),
                         QStringLiteral("ttyS2"),   QStringLiteral("ttyACM1"),
                         QStringLiteral("ttyS0"),   QStringLiteral("ttyUSB10"),
                         QStringLiteral("ttyUSB9")};
    std::sort(names.begin(), names.end(), naturalLess);
    QCOMPARE(names, (QStringList{QStringLiteral("ttyACM1"), QStringLiteral("ttyS0"),
                                 QStringLiteral("ttyS2"), QStringLiteral("ttyS10"),
                                 QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB9"),
                                 QStringLiteral("ttyUSB10")}));
    QVERIFY(!naturalLess(QStringLiteral("COM3"), QStringLiteral("COM3")));
    QVERIFY(naturalLess(QStringLiteral("COM3"), QStringLiteral("COM5")));
}

void TestTComm::pauseLastsItsSpan() {
    QElapsedTimer clock;
    clock.start();
    blockingPause(100);
    QVERIFY(clock.elapsed() >= 100);
}

QTEST_GUILESS_MAIN(TestTComm)
#include "tst_tcomm.moc"
