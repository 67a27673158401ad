// The direct port over a pseudo-terminal: the line settings it really gives the
// port, read back from the terminal, and its reads that never wait.

#include "serial/directport.h"
#include "support/pty.h"

#include <QTest>

#include <termios.h>

using namespace winscreen;
using winscreen::test::PtyPair;

// Checks the port from its far side. The settings are tested twice, as the plain conversions and
// as what the terminal reports after open(); the reads are tested against bytes written into the
// other end of the pair.
class TestDirectPort : public QObject {
    Q_OBJECT
private slots:
    void lineSettings_data();
    void lineSettings();
    void missingPort();
    void readsWhatIsWaiting();
};

// The first three columns are given to the port as they stand, the last three are what must come
// of them. Letters count in either case, and one that names no parity gives none.
void TestDirectPort::lineSettings_data() {
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<QSerialPort::Parity>("expectedParity");
    QTest::addColumn<QSerialPort::DataBits>("expectedBits");
    QTest::addColumn<int>("expectedStop");
    const auto None = QSerialPort::NoParity;
    QTest::newRow("n 8 1") << QChar(u'n') << 8 << 1 << None << QSerialPort::Data8 << 1;
    QTest::newRow("parity x is none") << QChar(u'x') << 8 << 1 << None << QSerialPort::Data8 << 1;
    QTest::newRow("parity O odd") << QChar(u'O') << 8 << 1 << QSerialPort::OddParity
                                  << QSerialPort::Data8 << 1;
    QTest::newRow("parity o odd") << QChar(u'o') << 8 << 1 << QSerialPort::OddParity
                                  << QSerialPort::Data8 << 1;
    QTest::newRow("parity e even")
        << QChar(u'e') << 8 << 1 << QSerialPort::EvenParity << QSerialPort::Data8 << 1;
    QTest::newRow("parity M mark")
        << QChar(u'M') << 8 << 1 << QSerialPort::MarkParity << QSerialPort::Data8 << 1;
    QTest::newRow("parity s space")
        << QChar(u's') << 8 << 1 << QSerialPort::SpaceParity << QSerialPort::Data8 << 1;
    QTest::newRow("9 data bits give 8") << QChar(u'n') << 9 << 1 << None << QSerialPort::Data8 << 1;
    QTest::newRow("7 data bits") << QChar(u'n') << 7 << 1 << None << QSerialPort::Data7 << 1;
    // Values below the range do not all go the same way: 3 falls back to 8, but 4 becomes 5. Both
    // rows are needed to hold that difference.
    QTest::newRow("3 data bits give 8") << QChar(u'n') << 3 << 1 << None << QSerialPort::Data8 << 1;
    QTest::newRow("4 data bits give 5") << QChar(u'n') << 4 << 1 << None << QSerialPort::Data5 << 1;
    QTest::newRow("0 stop bits give 1") << QChar(u'n') << 8 << 0 << None << QSerialPort::Data8 << 1;
    QTest::newRow("2 stop bits") << QChar(u'n') << 8 << 2 << None << QSerialPort::Data8 << 2;
}

void TestDirectPort::lineSettings() {
    QFETCH(QChar, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(QSerialPort::Parity, expectedParity);
    QFETCH(QSerialPort::DataBits, expectedBits);
    QFETCH(int, expectedStop);
    // Parity and data bits are settled here, on the conversions alone, because the terminal below
    // cannot show them.
    QCOMPARE(parityOfLetter(parity), expectedParity);
    QCOMPARE(dataBitsOf(quint8(dataBits)), expectedBits);
    QCOMPARE(int(stopBitsOf(quint8(stopBits))), expectedStop);

    // On the line: a pseudo-terminal keeps the speed and the stop bits (it
    // always reports 8 data bits without parity, whatever it is given).
    PtyPair pty;
    DirectPort port;
    QVERIFY(port.open(pty.slavePath(), 4800, parity, quint8(dataBits), quint8(stopBits)).ok());
    QVERIFY(port.isOpen());
    termios tio{};
    // The handle belongs to the open port, so the settings have to be read before close().
    QCOMPARE(tcgetattr(static_cast<int>(port.serialDevice()->handle()), &tio), 0);
    // CSTOPB set means two stop bits, clear means one; the flag is turned into a count to compare
    // with the column.
    QCOMPARE((tio.c_cflag & CSTOPB) ? 2 : 1, expectedStop);
    // Compared with the constant B4800, since a speed_t is a code and need not be the number 4800.
    QCOMPARE(cfgetospeed(&tio), speed_t(B4800));
    port.close();
    QVERIFY(!port.isOpen());
}

// After a failed open the other calls must still answer: nothing queued, nothing sent, nothing
// read.
void TestDirectPort::missingPort() {
    DirectPort port;
    QCOMPARE(port.open(QStringLiteral("/dev/winscreen-no-such-port"), 9600, u'n', 8, 1).fault,
             PortFault::NoSuchDevice);
    QVERIFY(!port.isOpen());
    QCOMPARE(port.inQueueCount(), 0);
    QVERIFY(!port.send("abc"));
    QVERIFY(port.read(10).isEmpty());
}

void TestDirectPort::readsWhatIsWaiting() {
    PtyPair pty;
    DirectPort port;
    QVERIFY(port.open(pty.slavePath(), 9600, u'n', 8, 1).ok());
    QCOMPARE(port.inQueueCount(), 0);
    QVERIFY(port.read(256).isEmpty()); // nothing there: returns at once
    pty.write(QByteArray(300, 'z'));
    // The bytes cross the terminal in their own time, so the count is polled until it reaches 300.
    QTRY_COMPARE(port.inQueueCount(), 300);
    // A read takes at most what it asks for and leaves the rest queued: 300 - 256 = 44.
    QCOMPARE(port.read(256), QByteArray(256, 'z'));
    QCOMPARE(port.inQueueCount(), 44);
    // The other direction, with a zero-free binary block that must arrive byte for byte.
    QVERIFY(port.send(QByteArray::fromHex("6C 02 08 30 01 A7 16")));
    QCOMPARE(pty.read(7), QByteArray::fromHex("6C 02 08 30 01 A7 16"));
}

QTEST_GUILESS_MAIN(TestDirectPort)
#include "tst_directport.moc"
