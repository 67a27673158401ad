// "写无线信道" for the three kinds of radio module, and the direct port's
// polling, against a module played by the far end of a pseudo-terminal.

#include "app/form1.h"
#include "app/widgets.h"
#include "link/radioexchange.h"
#include "serial/directport.h"
#include "serial/pause.h"
#include "support/lateness.h"
#include "support/pty.h"
#include "support/testwindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace winscreen;
using winscreen::test::PtyPair;
using winscreen::test::TestWindow;

namespace {

QByteArray setupWithKind(int kind, const QByteArray& more = {}) {
    return "[SystemSetting]\r\nWirelessType=" + QByteArray::number(kind) + "\r\n" + more;
}

const QByteArray Masks = "WirelessMask1=0x5A\r\nWirelessMask2=165\r\nWirelessMask3=0xFF\r\n";

// A radio module of kind 2 on the far end: answers each of the three commands
// and keeps what it was sent.
struct Kind2Module {
    PtyPair& pty;
    QByteArray commandA, commandB, commandC;
    bool hangUpBeforeReplyC = false;
    std::thread thread;

    explicit Kind2Module(PtyPair& p)
        : pty(p) {}
    void start() {
        thread = std::thread([this] {
            commandA = pty.read(7, 5000);
            pty.write(QByteArray::fromHex("6C 06 08 30 00 00 00 00 11 22 33 00 16"));
            commandB = pty.read(13, 5000);
            pty.write(QByteArray::fromHex("6C 01 08 31 A6 16"));
            commandC = pty.read(8, 5000);
            if (hangUpBeforeReplyC)
                pty.closeMaster();
            else
                pty.write(QByteArray::fromHex("6C 01 08 02 77 16"));
        });
    }
    void join() {
        if (thread.joinable()) thread.join();
    }
    ~Kind2Module() { join(); }
};

} // namespace

class TestRadio : public QObject {
    Q_OBJECT
private slots:
    void kind0TwoCommandsApart();
    void kind1_data();
    void kind1();
    void otherKindDoesNothing();
    void emptyChannelField();
    void kind2_data();
    void kind2();
    void kind2SilentModule();
    void kind2IncompleteReply();
    void kind2PortCannotOpen();
    void kind2RestartFails();
    void kind2AfterAFailedRestart();
    void getsOneFullPass();
    void getsGoesOnAfterZeroByte();
    void getsTakes256AtATime();
};

void TestRadio::kind0TwoCommandsApart() {
    PtyPair pty;
    TestWindow w(setupWithKind(0));
    w.openPort(pty.slavePath());
    w.form.ComboBox4->setCurrentIndex(4); // 5-信道
    QElapsedTimer clock;
    std::atomic<qint64> first{-1}, second{-1};
    QByteArray a, b;
    // The screen's thread may see the first command as late as a thread of
    // this machine wakes meanwhile.
    test::WakeLateness lateness;
    clock.start();
    std::thread screen([&] {
        a = pty.read(7, 3000);
        first = clock.elapsed();
        b = pty.read(6, 3000);
        second = clock.elapsed();
    });
    TestWindow::click(w.form.Button13);
    screen.join();
    const qint64 worstLateMs = lateness.stop() / 1'000'000;
    QCOMPARE(a.toHex(' '), QByteArray::fromHex("25 5E 43 54 53 0D 0A").toHex(' '));
    QCOMPARE(b.toHex(' '), QByteArray::fromHex("58 44 3A 35 0D 0A").toHex(' '));
    QVERIFY2(first < 200 + worstLateMs,
             qPrintable(QStringLiteral("%1 ms, a sleeping thread up to %2 ms late")
                            .arg(first.load())
                            .arg(worstLateMs))); // before the pause ended
    QVERIFY2(second >= 200, qPrintable(QString::number(second.load())));
}

void TestRadio::kind1_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("9-信道") << 8 << QByteArray::fromHex("55 AA 06 07 09 00 00 00 00 16");
    QTest::newRow("1-信道") << 0 << QByteArray::fromHex("55 AA 06 07 01 00 00 00 00 0E");
}

void TestRadio::kind1() {
    QFETCH(int, item);
    QFETCH(QByteArray, expected);
    PtyPair pty;
    TestWindow w(setupWithKind(1));
    w.openPort(pty.slavePath());
    w.form.ComboBox4->setCurrentIndex(item);
    TestWindow::click(w.form.Button13);
    QCOMPARE(pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
}

void TestRadio::otherKindDoesNothing() {
    PtyPair pty;
    TestWindow w(setupWithKind(3));
    w.openPort(pty.slavePath());
    const QPixmap before = w.form.grab();
    TestWindow::click(w.form.Button13);
    QVERIFY(pty.readUntilQuiet(300).isEmpty());
    QVERIFY(w.nothingShown());
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
    QVERIFY(w.form.ComPort->isStarted());
    QCOMPARE(w.form.grab().toImage(), before.toImage());
}

void TestRadio::emptyChannelField() {
    PtyPair pty;
    TestWindow w(setupWithKind(1));
    w.openPort(pty.slavePath());
    w.form.ComboBox4->setEditText(QString());
    TestWindow::click(w.form.Button13);
    QCOMPARE(w.log.messages.size(), 1);
    QVERIFY(w.log.messages[0].contains(QStringLiteral("无线信道(PC)")));
    QVERIFY(pty.readUntilQuiet(300).isEmpty());
}

void TestRadio::kind2_data() {
    QTest::addColumn<bool>("componentOpen");
    QTest::newRow("component port open") << true;
    QTest::newRow("component port closed") << false;
}

void TestRadio::kind2() {
    QFETCH(bool, componentOpen);
    PtyPair pty;
    TestWindow w(setupWithKind(2, Masks));
    if (componentOpen)
        w.openPort(pty.slavePath()); // holds the port until the exchange begins
    else
        w.form.ComboBox1->setEditText(pty.slavePath());
    w.form.ComboBox3->setCurrentIndex(2); // 3=红绿
    w.form.ComboBox4->setCurrentIndex(6); // not used by kind 2
    Kind2Module module(pty);
    module.start();
    TestWindow::click(w.form.Button13);
    module.join();
    QVERIFY2(w.nothingShown(), qPrintable(w.log.messages.join(u'|') + w.log.errors.join(u'|')));
    QCOMPARE(module.commandA.toHex(' '), QByteArray::fromHex("6C 02 08 30 01 A7 16").toHex(' '));
    QCOMPARE(module.commandB.toHex(' '),
             QByteArray::fromHex("6C 08 08 31 03 4B 87 CC 11 22 33 B4 16").toHex(' '));
    QCOMPARE(module.commandC.toHex(' '), QByteArray::fromHex("6C 03 08 02 23 03 9F 16").toHex(' '));
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码：6C 01 08 02 77 16 "));
    QVERIFY(w.nothingShown());
    QCOMPARE(pty.toolOpens(), w.form.ComPort->isStarted() ? 1 : 0); // the direct port is closed
    QCOMPARE(w.form.ComPort->isStarted(), componentOpen);
    QCOMPARE(w.form.OpenCom->text(),
             componentOpen ? QStringLiteral("关闭通讯口") : QStringLiteral("打开通讯口"));
    if (componentOpen) { // and it works again
        w.form.Edit20->setText(QStringLiteral("A"));
        TestWindow::click(w.form.Button2);
        QCOMPARE(pty.readUntilQuiet().size(), 7 + 32);
    }
}

void TestRadio::kind2SilentModule() {
    PtyPair pty;
    TestWindow w(setupWithKind(2));
    w.openPort(pty.slavePath());
    QElapsedTimer clock;
    clock.start();
    TestWindow::click(w.form.Button13);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 1400, qPrintable(QString::number(took)));
    QCOMPARE(pty.readUntilQuiet(200).toHex(' '),
             QByteArray::fromHex("6C 02 08 30 01 A7 16").toHex(' ')); // A only
    QCOMPARE(w.log.messages,
             QStringList{QStringLiteral("无线模块没有应答，请检查通讯端口和无线模块！")});
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
    QVERIFY(w.form.ComPort->isStarted());
    QCOMPARE(pty.toolOpens(), 1); // the component's: the direct port is closed
}

void TestRadio::kind2IncompleteReply() {
    // Reply A ends before the challenge: said so, with the bytes, and nothing more is sent.
    PtyPair pty;
    TestWindow w(setupWithKind(2));
    w.form.ComboBox1->setEditText(pty.slavePath());
    std::thread module([&] {
        pty.read(7, 5000);
        pty.write(QByteArray::fromHex("6C 08 08 30 00"));
    });
    TestWindow::click(w.form.Button13);
    module.join();
    QCOMPARE(w.log.messages,
             QStringList{QStringLiteral(
                 "无线模块应答不完整（6C 08 08 30 00），请检查通讯端口和无线模块！")});
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码：6C 08 08 30 00 "));
    QVERIFY(pty.readUntilQuiet(200).isEmpty());
    QCOMPARE(pty.toolOpens(), 0); // the direct port is closed
}

void TestRadio::kind2PortCannotOpen() {
    TestWindow w(setupWithKind(2));
    w.form.ComboBox1->setEditText(QStringLiteral("/dev/winscreen-no-such-port"));
    TestWindow::click(w.form.Button13);
    QCOMPARE(w.log.messages,
             QStringList{QStringLiteral("无法打开串口:/dev/winscreen-no-such-port")});
    QVERIFY(!w.form.ComPort->isStarted());
}

void TestRadio::kind2RestartFails() {
    PtyPair pty;
    TestWindow w(setupWithKind(2));
    w.openPort(pty.slavePath());
    Kind2Module module(pty);
    module.hangUpBeforeReplyC = true; // the port is gone when the component would reopen it
    module.start();
    TestWindow::click(w.form.Button13);
    module.join();
    QCOMPARE(w.log.errors.size(), 1);
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口")); // still says open
    QCOMPARE(w.form.Shape1->brushColor(), QColor(0, 255, 0));
    TestWindow::click(w.form.OpenCom); // stops nothing, shows closed
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("打开通讯口"));
}

void TestRadio::kind2AfterAFailedRestart() {
    // The port went away as the component would have started again, and came
    // back (an adapter plugged in again, behind the same name). The caption
    // still says the port is open, so the next exchange stops the component
    // and starts it again: the window works without two clicks of OpenCom.
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("ttyRadio"));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(first->slavePath(), port));
    TestWindow w(setupWithKind(2));
    w.openPort(port);
    QVERIFY(w.form.ComPort->isStarted());
    {
        Kind2Module module(*first);
        module.hangUpBeforeReplyC = true;
        module.start();
        TestWindow::click(w.form.Button13);
    }
    QCOMPARE(w.log.errors.size(), 1);
    QVERIFY(!w.form.ComPort->isStarted());
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
    PtyPair second;
    QVERIFY(QFile::remove(port));
    QVERIFY(QFile::link(second.slavePath(), port));
    first.reset();
    Kind2Module module(second);
    module.start();
    TestWindow::click(w.form.Button13);
    module.join();
    QCOMPARE(module.commandC.toHex(' '), QByteArray::fromHex("6C 03 08 02 23 01 9D 16").toHex(' '));
    QCOMPARE(w.log.errors.size(), 1);
    QVERIFY(w.form.ComPort->isStarted());
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
    w.form.Edit20->setText(QStringLiteral("A"));
    TestWindow::click(w.form.Button2);
    QCOMPARE(second.readUntilQuiet().size(), 7 + 32);
}

void TestRadio::getsOneFullPass() {
    PtyPair pty;
    DirectPort port;
    RadioExchange radio(port);
    port.open(pty.slavePath(), 9600, u'n', 8, 1);
    QVERIFY(port.isOpen());
    QCOMPARE(pty.toolOpens(),
             1); // what the window's radio tests count: an open direct port is seen
    pty.write(QByteArray::fromHex("01 02 03 04 05 06 07"));
    // One pass is a 200 ms pause as this machine gives it now: measured, so
    // that a busy machine's longer pauses count as one pass, not two.
    QElapsedTimer clock;
    clock.start();
    blockingPause(200);
    const qint64 onePass = clock.elapsed();
    clock.restart();
    const QByteArray reply = radio.pollReply();
    const qint64 took = clock.elapsed();
    QCOMPARE(reply, QByteArray::fromHex("01 02 03 04 05 06 07"));
    QVERIFY2(took >= 200 && took < std::max<qint64>(400, onePass + 200),
             qPrintable(QStringLiteral("%1 ms, one pass %2 ms").arg(took).arg(onePass)));
    port.close();
}

void TestRadio::getsGoesOnAfterZeroByte() {
    PtyPair pty;
    DirectPort port;
    RadioExchange radio(port);
    port.open(pty.slavePath(), 9600, u'n', 8, 1);
    std::thread module([&] {
        pty.write(QByteArray(1, '\0'));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pty.write("AB");
    });
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = radio.pollReply();
    const qint64 took = clock.elapsed();
    module.join();
    QCOMPARE(reply, QByteArray("\0AB", 3));
    QVERIFY2(took >= 1400, qPrintable(QString::number(took))); // a zero first byte never ends it
    port.close();
}

void TestRadio::getsTakes256AtATime() {
    PtyPair pty;
    DirectPort port;
    RadioExchange radio(port);
    port.open(pty.slavePath(), 9600, u'n', 8, 1);
    QByteArray waiting;
    for (int i = 0; i < 300; ++i)
        waiting += char(1 + i % 200);
    pty.write(waiting);
    QCOMPARE(radio.pollReply(), waiting.left(256));
    QCOMPARE(radio.pollReply(), waiting.mid(256));
    port.close();
    QVERIFY(!port.isOpen());
    const QByteArray none = radio.pollReply(); // no port: seven empty passes
    QVERIFY(none.isEmpty());
}

QTEST_MAIN(TestRadio)
#include "tst_radio.moc"
