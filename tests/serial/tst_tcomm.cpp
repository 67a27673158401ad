// The serial component over a pseudo-terminal: start and stop, queued writes,
// and deliveries that 50 ms of quiet ends; the list of ports the port field
// offers.

#include "serial/pause.h"
#include "serial/portlist.h"
#include "serial/tcomm.h"
#include "support/pty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace winscreen;
using winscreen::test::PtyPair;

// Most tests open a TComm on the slave end of a PtyPair and play the device at the other end.
// Deliveries arrive as receiveData signals, so the tests that wait for them must let the main
// thread's event loop run; the tests of writing do without it, and one holds the main thread up on
// purpose. The port list tests build a folder tree or a link and need no device.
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
    void portListAsQtReadsIt();
    void portListRules();
    void simulatorLinks_data();
    void simulatorLinks();
    void pauseLastsItsSpan();
};

// An empty name must fail like a missing device, and neither may leave the component marked as
// started.
void TestTComm::startFailsForMissingPort() {
    TComm comm;
    comm.setCommName(QStringLiteral("/dev/winscreen-no-such-port"));
    QVERIFY(!comm.openComm().ok());
    QVERIFY(!comm.isStarted());
    comm.setCommName(QString());
    QVERIFY(!comm.openComm().ok());
    QVERIFY(!comm.isStarted());
}

// Walks through the states in order: refused before the start, refused for a count of 0, taken
// while started, refused after the stop.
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
    // The refused byte must not turn up later either, so the line is read once more and has to
    // stay empty.
    QVERIFY(pty.read(1, 300).isEmpty());
}

void TestTComm::burstIsOneDelivery() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    // The spy has to be in place before the bytes are written, or a delivery could go by
    // uncounted.
    QSignalSpy spy(&comm, &TComm::receiveData);
    const QByteArray reply = QByteArray::fromHex("A0 32 B0 00 00 00 00 05");
    pty.write(reply);
    QVERIFY(spy.wait(2000));
    // 150 ms is three times the quiet that ends a delivery, so a reply cut in two would have shown
    // its second part by now.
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
        // The gap of 150 ms is well over the 50 ms of quiet, so the first three bytes must be
        // delivered before the next four are written.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pty.write(QByteArray::fromHex("04 05 06 07"));
    });
    // Waiting here runs the event loop, which brings the signals in while the writer sleeps. The
    // count is checked again after the join and a pause, in case a third delivery follows.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
    writer.join();
    QTest::qWait(150);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).value<Delivery>().bytes, QByteArray::fromHex("01 02 03"));
    QCOMPARE(spy.at(1).at(0).value<Delivery>().bytes, QByteArray::fromHex("04 05 06 07"));
}

// A delivery also ends when it is full: 3000 bytes written at once must come as 2048 and then the
// remaining 952.
void TestTComm::longBurstSplitAt2048() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    QSignalSpy spy(&comm, &TComm::receiveData);
    QByteArray burst(3000, Qt::Uninitialized);
    // Steps of 7 cut to a byte run through all 256 values before they repeat (i = 37 gives 259,
    // kept as 3), so a byte lost or doubled at the split shows in the comparison.
    for (int i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<char>(i * 7);
    pty.write(burst);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
    QCOMPARE(spy.at(0).at(0).value<Delivery>().bytes.size(), 2048);
    // Joined again, the two parts must be the burst, with nothing missing or repeated at the seam.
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
        // Lengths go from 1 to 17 and start again: i = 16 gives 17 bytes, i = 17 gives 1. The
        // first byte is then set to A0 and the others keep i, so blocks of two or more bytes can
        // be told apart and an exchange of two would be seen.
        QByteArray block(1 + i % 17, static_cast<char>(i));
        block[0] = static_cast<char>(0xA0);
        expected += block;
        QVERIFY(comm.writeCommData(block));
    }
    // Nothing is read until the 200 blocks have been handed over, so the order tested is that of
    // the queue.
    QCOMPARE(pty.read(expected.size(), 5000), expected);
}

void TestTComm::writesLeaveWhileMainThreadIsBlocked() {
    PtyPair pty;
    TComm comm;
    comm.setCommName(pty.slavePath());
    QVERIFY(comm.openComm().ok());
    // Stays -1 until the right bytes have come. It is atomic because the reader's thread sets it
    // and the main thread reads it.
    std::atomic<qint64> arrivedAt{-1};
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        const QByteArray got = pty.read(3, 3000);
        if (got == QByteArray("abc")) arrivedAt = clock.elapsed();
    });
    comm.writeCommData("abc", 3);
    // Holds the main thread for 500 ms without returning to the event loop, so a write that relied
    // on that loop could not leave before the pause is over.
    blockingPause(500);
    // Taken before the join: the reader may take longer than the pause, and that time must not
    // count in the block's favour.
    const qint64 pauseEnded = clock.elapsed();
    reader.join();
    // Has to come before the comparison below, which -1 would pass.
    QVERIFY2(arrivedAt >= 0, "the block never reached the line");
    QVERIFY2(arrivedAt < pauseEnded, "the block waited for the main thread");
}

// stopComm() follows the write at once, with no wait between. The 200 bytes must still be on the
// line afterwards, so a stop may not throw the queue away.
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
    // The refusal has its own fault, InUse, and must not harm the second component: the same
    // object opens the port below, once the first has let go.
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
    // Numbers inside a name count by value, so ttyS2 comes before ttyS10, where a comparison by
    // character would turn them round.
    std::sort(names.begin(), names.end(), naturalLess);
    QCOMPARE(names, (QStringList{QStringLiteral("ttyACM1"), QStringLiteral("ttyS0"),
                                 QStringLiteral("ttyS2"), QStringLiteral("ttyS10"),
                                 QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB9"),
                                 QStringLiteral("ttyUSB10")}));
    // A name must not be less than itself: std::sort needs a strict order.
    QVERIFY(!naturalLess(QStringLiteral("COM3"), QStringLiteral("COM3")));
    QVERIFY(naturalLess(QStringLiteral("COM3"), QStringLiteral("COM5")));
}

#ifdef Q_OS_LINUX
namespace {
// Sorted (name, description) pairs, for comparing two listings.
QList<std::pair<QString, QString>> byName(const QList<PortEntry>& ports) {
    // Sorting takes the order of the two listings out of the comparison, and the fields about
    // simulators are left out of it.
    QList<std::pair<QString, QString>> pairs;
    for (const PortEntry& p : ports)
        pairs.append({p.name, p.description});
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// A file of the tree made, with its folders.
void put(const QString& path, const QByteArray& bytes) {
    // A failed QVERIFY in this helper leaves the helper alone, not the test that called it; the
    // test is marked as failed but goes on.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// A tty of a fake sysfs: its folder under devices, its uevent, and the
// class link the kernel makes for it.
void tty(const QString& sys, const QString& device, const QString& name, int major, int minor) {
    // For device "virtual" and name "tty0" this makes devices/virtual/tty/tty0/uevent under sys,
    // and the link class/tty/tty0 pointing to that folder.
    const QString folder =
        sys + QStringLiteral("/devices/") + device + QStringLiteral("/tty/") + name;
    put(folder + QStringLiteral("/uevent"), QStringLiteral("MAJOR=%1\nMINOR=%2\nDEVNAME=%3\n")
                                                .arg(major)
                                                .arg(minor)
                                                .arg(name)
                                                .toUtf8());
    QVERIFY(QDir().mkpath(sys + QStringLiteral("/class/tty")));
    // The target is relative to the link's own folder: two steps up from class/tty lead back to
    // sys. The tree therefore holds together wherever the temporary folder lies.
    QVERIFY(QFile::link(QStringLiteral("../../devices/") + device + QStringLiteral("/tty/") + name,
                        sys + QStringLiteral("/class/tty/") + name));
}

// A device a tty stands under, bound to driver.
void device(const QString& sys, const QString& device, const QString& driver) {
    // The uevent makes the folder count as a device. The DRIVER line in it is a filler; the
    // driver's name is the last part of the link's target.
    put(sys + QStringLiteral("/devices/") + device + QStringLiteral("/uevent"), "DRIVER=x\n");
    QVERIFY(QDir().mkpath(sys + QStringLiteral("/bus/drivers/") + driver));
    QVERIFY(QFile::link(sys + QStringLiteral("/bus/drivers/") + driver,
                        sys + QStringLiteral("/devices/") + device + QStringLiteral("/driver")));
}
} // namespace
#endif

void TestTComm::portListAsQtReadsIt() {
#ifdef Q_OS_LINUX
    // This machine's ports as Qt's list reads them through libudev.
    QList<PortEntry> qt;
    // The last two fields of an entry are filled with nothing, as byName() does not compare them.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        qt.append({info.portName(), portDescription(info), 0, {}});
    QCOMPARE(byName(systemPorts(SystemFolders{})), byName(qt));
#else
    QSKIP("the system's own list is read on Linux only");
#endif
}

// Builds one small tree with a tty for each rule and compares the whole list at the end, so an
// entry too many fails as surely as one missing.
void TestTComm::portListRules() {
#ifdef Q_OS_LINUX
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString sys = root.filePath(QStringLiteral("sys"));
    const QString udev = root.filePath(QStringLiteral("udev"));
    const QString dev = root.filePath(QStringLiteral("dev"));
    // The device folder is left empty but for the one link made further down, so ttyS5 has no node
    // at all.
    QVERIFY(QDir().mkpath(dev));
    // Virtual terminals and the pseudo-terminals' master: no device under them.
    tty(sys, QStringLiteral("virtual"), QStringLiteral("tty0"), 4, 0);
    tty(sys, QStringLiteral("virtual"), QStringLiteral("ptmx"), 5, 2);
    // Serial lines without a device of their own: Bluetooth, tty0tty, a gadget.
    tty(sys, QStringLiteral("virtual"), QStringLiteral("rfcomm0"), 216, 0);
    // Minor 256 is left out of the expected list, while rfcomm0 with the same major is in it.
    tty(sys, QStringLiteral("virtual"), QStringLiteral("rfcomm256"), 216, 256);
    tty(sys, QStringLiteral("virtual"), QStringLiteral("tnt0"), 240, 0);
    tty(sys, QStringLiteral("virtual"), QStringLiteral("ttyGS0"), 241, 0);
    // A USB adapter with udev's words for it; another that udev has not described.
    const QString usb = QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0");
    device(sys, QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0"),
           QStringLiteral("cp210x"));
    // A folder between the tty and the USB interface, without a uevent. The search has to pass
    // over it and go on up to 1-2:1.0, which has one and is bound to cp210x.
    QVERIFY(QDir().mkpath(sys + QStringLiteral("/devices/") + usb)); // no uevent: not the device
    tty(sys, usb, QStringLiteral("ttyUSB0"), 188, 0);
    // The file is named after the tty's numbers, c188:0 for major 188 and minor 0. From it comes
    // the description expected below, the model with the maker in brackets, underscores turned
    // into blanks.
    put(udev + QStringLiteral("/c188:0"),
        "S:serial/by-id/"
        "usb-Silicon_Labs_CP2102-if00-port0\nE:ID_MODEL=CP2102_USB_to_UART_Bridge_Controller\n"
        "E:ID_VENDOR=Silicon_Labs\nE:ID_MODEL_ID=ea60\n");
    device(sys, QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0"),
           QStringLiteral("cdc_acm"));
    // There is no c166:0 file, so this port must be offered with an empty description and not be
    // dropped.
    tty(sys, QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0"), QStringLiteral("ttyACM0"),
        166, 0);
    // UARTs the 8250 driver only reserved names for: no node, or one that is no UART.
    device(sys, QStringLiteral("platform/serial8250"), QStringLiteral("serial8250"));
    tty(sys, QStringLiteral("platform/serial8250"), QStringLiteral("ttyS5"), 4, 69);
    tty(sys, QStringLiteral("platform/serial8250"), QStringLiteral("ttyS6"), 4, 70);
    // Has to outlive the call of systemPorts(), since the link made for ttyS6 leads to its slave
    // end. That end is a terminal, but no UART answers behind it, so ttyS6 must be left out like
    // ttyS5.
    PtyPair notAUart;
    QVERIFY(QFile::link(notAUart.slavePath(), dev + QStringLiteral("/ttyS6")));
    // A name with a slash in it, as the kernel writes it in sysfs.
    device(sys, QStringLiteral("pci0000:00/0000:00:1c.0"), QStringLiteral("moxa"));
    // A file name cannot hold a slash, so sysfs writes "!" for it; the list must give the name
    // back as moxa/port1.
    tty(sys, QStringLiteral("pci0000:00/0000:00:1c.0"), QStringLiteral("moxa!port1"), 30, 1);

    const QList<PortEntry> ports = systemPorts({sys, udev, dev});
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("moxa/port1"), QString()},
        {QStringLiteral("rfcomm0"), QString()},
        {QStringLiteral("tnt0"), QString()},
        {QStringLiteral("ttyACM0"), QString()},
        {QStringLiteral("ttyGS0"), QString()},
        {QStringLiteral("ttyUSB0"),
         QStringLiteral("CP2102 USB to UART Bridge Controller (Silicon Labs)")},
    };
    QCOMPARE(byName(ports), expected);
    // No sysfs: no ports, and no fault.
    QVERIFY(systemPorts({root.filePath(QStringLiteral("none")), udev, dev}).isEmpty());
#else
    QSKIP("the system's own list is read on Linux only");
#endif
}

// The suffix is either nothing or a dash and addresses parted by commas. A link with any other
// suffix is not offered at all, not offered with the bad part left out: "-1,,2" does not give 1
// and 2.
void TestTComm::simulatorLinks_data() {
    QTest::addColumn<QString>("suffix"); // after "sim-<this process>"
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("addresses");
    QTest::newRow("older simulator") << QString() << true << QString();
    QTest::newRow("addresses") << QStringLiteral("-1,2,254") << true << QStringLiteral("1,2,254");
    QTest::newRow("four digits") << QStringLiteral("-1000") << false << QString();
    QTest::newRow("no address") << QStringLiteral("-") << false << QString();
    QTest::newRow("empty address") << QStringLiteral("-1,,2") << false << QString();
    QTest::newRow("letters") << QStringLiteral("x") << false << QString();
    QTest::newRow("address letters") << QStringLiteral("-1,a") << false << QString();
}

// Plays a running simulator by putting a link of its kind into the real simulator folder, pointing
// to a terminal of this test.
void TestTComm::simulatorLinks() {
    QFETCH(QString, suffix);
    QFETCH(bool, offered);
    QFETCH(QString, addresses);
    PtyPair line;
    const QString folder = simulatorPortFolder();
    QVERIFY(QDir().mkpath(folder));
    // This process's own number is used, so the link names a process that is running while the
    // list is read.
    const QString link = QDir(folder).filePath(
        QStringLiteral("sim-%1").arg(QCoreApplication::applicationPid()) + suffix);
    // QFile::link does not replace an existing name, so a link left by an earlier process with the
    // same number has to go first.
    QFile::remove(link);
    QVERIFY(QFile::link(line.slavePath(), link));
    const QList<PortEntry> ports = availablePorts();
    // Removed before the comparisons, because a failing one leaves the slot and the link would
    // stay in the shared folder.
    QFile::remove(link);
    // Looked up by the terminal's path: an offered entry bears the name of the link's target, not
    // of the link.
    const auto found = std::find_if(ports.cbegin(), ports.cend(),
                                    [&](const PortEntry& p) { return p.name == line.slavePath(); });
    QCOMPARE(found != ports.cend(), offered);
    // found may be looked into only here: the comparison above has shown that it is not the end of
    // the list.
    if (offered) {
        QCOMPARE(found->simulatorProcess, QCoreApplication::applicationPid());
        QCOMPARE(found->simulatedAddresses, addresses);
    }
}

void TestTComm::pauseLastsItsSpan() {
    QElapsedTimer clock;
    clock.start();
    blockingPause(100);
    // Only a lower bound, as a busy system may wake the thread later than asked.
    QVERIFY(clock.elapsed() >= 100);
}

QTEST_GUILESS_MAIN(TestTComm)
#include "tst_tcomm.moc"
