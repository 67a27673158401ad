// The screen operations without a window: a test text, a parameter change
// confirmed by the screen's success reply, a glyph upload and the radio
// module's kind 2 exchange, each over a pseudo-terminal whose far end plays
// the screen or the module.

#include "link/radioexchange.h"
#include "link/screenlink.h"
#include "protocol/screenframe.h"
#include "serial/directport.h"
#include "serial/tcomm.h"
#include "support/pty.h"
#include "text/gbk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace winscreen;
using winscreen::test::PtyPair;

namespace {

// Everything the link tells its observers, in order.
struct Recorder : TrafficObserver {
    // Entries keep the order of the calls, so a test can count them and take the newest with
    // back().
    QList<std::tuple<Direction, Channel, QByteArray>> seen;
    void traffic(Direction d, Channel c, const QByteArray& bytes) override {
        seen.append({d, c, bytes});
    }
};

// A link on an open port at the far end of a fresh pseudo-terminal.
struct Line {
    PtyPair pty;
    TComm port;
    // Built from port, so port has to stay declared above it: members are constructed in the order
    // of their declaration.
    ScreenLink link{port};
    Recorder recorder;
    Line() {
        port.setCommName(pty.slavePath());
        QVERIFY(port.openComm().ok());
        link.addObserver(&recorder);
    }
};

} // namespace

// Each test sets up its own pseudo-terminal, so no bytes or recorded traffic pass from one test to
// the next.
class TestLink : public QObject {
    Q_OBJECT
private slots:
    void message();
    void tooLongMessageSendsNothing();
    void parameterChangeConfirmed();
    void glyphUpload();
    void echoAfterItsTime();
    void radioKind2Exchange();
    void radioKind2SilentModule();
};

void TestLink::message() {
    Line l;
    MessageRequest r; // the window's start-up values
    r.address = 254;
    r.command = frame::UpperStored;
    r.textCells = 16;
    r.text = toGbk(QStringLiteral("存储信息一"));
    QCOMPARE(l.link.sendMessage(r).status, MessageFrame::Status::Ok);
    // Each character is followed by a 00, whether it takes one byte or two. The five Chinese
    // characters fill 10 of the 16 cells and six blanks fill the rest, so the data is 5 x 3 + 6 x
    // 2 = 27 bytes, the 1B before it. The closing 9B is the exclusive or of all bytes from FE up
    // to it.
    const QByteArray expected =
        QByteArray::fromHex("A0 90 FE A2 89 1B B4 E6 00 B4 A2 00 D0 C5 00 CF A2 00 D2 BB 00"
                            " 20 00 20 00 20 00 20 00 20 00 20 00 9B");
    QCOMPARE(l.pty.read(expected.size()).toHex(' '), expected.toHex(' '));
    QCOMPARE(l.recorder.seen.size(), 1);
    QCOMPARE(std::get<0>(l.recorder.seen[0]), Direction::Out);
    QCOMPARE(std::get<2>(l.recorder.seen[0]), expected);
}

// A text that does not fit is refused whole: it is not cut to textCells, and neither the line nor
// the observers get anything.
void TestLink::tooLongMessageSendsNothing() {
    Line l;
    MessageRequest r;
    r.command = frame::UpperStored;
    r.textCells = 16;
    r.text = QByteArray(200, 'a');
    const MessageFrame f = l.link.sendMessage(r);
    QCOMPARE(f.status, MessageFrame::Status::TooLong);
    // 200 letters, each with its 00, make 400 bytes, more than a one-byte length can tell.
    QCOMPARE(f.dataLength, 400);
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    QVERIFY(l.recorder.seen.isEmpty());
}

void TestLink::parameterChangeConfirmed() {
    Line l;
    // The spy has to exist before the far end writes, or the delivery could go uncounted.
    QSignalSpy delivered(&l.port, &TComm::receiveData);
    ParameterValues v;
    v.address = 1;
    v.newAddress = 7;
    v.textCells = 20;
    v.setColours({2, 3, 1, 0, 4});
    const QByteArray sent = l.link.sendParameters(v);
    QCOMPARE(l.pty.read(17).toHex(' '), sent.toHex(' '));
    // The screen takes them and says so.
    const std::optional<ParameterValues> taken = readParameterFrame(sent);
    QVERIFY(taken);
    QCOMPARE(taken->colours(), (ColourDigits{2, 3, 1, 0, 4}));
    // The reply names the new address, 7, not the address 1 the frame was sent to; takeReply()
    // hands that number back as success.
    l.pty.write(successReply(quint8(taken->newAddress)));
    QTRY_COMPARE(delivered.size(), 1);
    const ReceiveBuffer::Delivery d = l.link.takeReply(delivered[0][0].value<Delivery>().bytes);
    QCOMPARE(d.success, std::optional<int>(7));
    QCOMPARE(std::get<0>(l.recorder.seen.back()), Direction::In);
}

void TestLink::glyphUpload() {
    Line l;
    QTemporaryDir dir;
    QByteArray text;
    // Writes the bytes 1 to 32 as two-digit hex with a comma after each: "01,02," and so on up to
    // "20,".
    for (int i = 0; i < 32; ++i)
        text += QByteArray::number(i + 1, 16).toUpper().rightJustified(2, '0') + ',';
    {
        QFile f(dir.filePath(QStringLiteral("w16-3.txt"))); // found whatever its case
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, at the end of this block, before loadGlyph() reads
        // it.
        f.write(text);
    }
    const LoadedGlyph loaded =
        ScreenLink::loadGlyph(dir.path(), GlyphSize::Dots16, QStringLiteral("3"));
    QCOMPARE(loaded.status, LoadedGlyph::Status::Ok);
    // 16 x 16 dots at one bit each are 256 / 8 = 32 bytes.
    QCOMPARE(loaded.kind.count, 32);
    l.link.sendGlyph(1, 3, 2, loaded);
    QByteArray block;
    for (int i = 1; i <= 32; ++i)
        block += char(i);
    // The 20 is the count, 32, and the glyph's bytes follow it unchanged. With the 00 at the end
    // the frame is 7 + 32 + 1 = 40 bytes.
    const QByteArray expected =
        QByteArray::fromHex("A0 90 01 A0 03 02 20") + block + QByteArray(1, '\0');
    QCOMPARE(l.pty.read(expected.size()).toHex(' '), expected.toHex(' '));
    const QString copy = dir.filePath(QStringLiteral("test1.bin"));
    QVERIFY(ScreenLink::writeGlyphCopy(copy, loaded).ok);
    QFile f(copy);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The copy is padded with zeros to 128 bytes, 32 + 96.
    QCOMPARE(f.readAll(), block + QByteArray(96, '\0'));
    // No file, and a name that would leave the folder, find nothing.
    QCOMPARE(ScreenLink::loadGlyph(dir.path(), GlyphSize::Dots16, QStringLiteral("4")).status,
             LoadedGlyph::Status::NoFile);
    QCOMPARE(ScreenLink::loadGlyph(dir.path(), GlyphSize::Dots16, QStringLiteral("../3")).status,
             LoadedGlyph::Status::NoFile);
}

void TestLink::echoAfterItsTime() {
    Line l;
    QSignalSpy delivered(&l.port, &TComm::receiveData);
    l.pty.write(QByteArray::fromHex("FF 68 01 05"));
    QTRY_COMPARE(delivered.size(), 1);
    // The echo is made from the reply taken here, so this comes before echoReply().
    l.link.takeReply(delivered[0][0].value<Delivery>().bytes);
    QElapsedTimer clock;
    // Started before echoReply(), so one clock measures both its quick return and the delay of the
    // echo.
    clock.start();
    l.link.echoReply(); // returns at once
    QVERIFY(clock.elapsed() < 50);
    // The FF is shifted out; 68 01 05 and zeros, 1 + 7 bytes, 100 ms later.
    const QByteArray echo = l.pty.read(8, 2000);
    QVERIFY2(clock.elapsed() >= 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(echo.toHex(' '), QByteArray::fromHex("68 01 05 00 00 00 00 00").toHex(' '));
}

void TestLink::radioKind2Exchange() {
    // The module on the far end of a line of its own; the component's port is
    // not involved.
    PtyPair module;
    DirectPort port; // owned here, as the command line owns its own
    RadioExchange exchange(port);
    Recorder recorder;
    exchange.observers().add(&recorder);
    QByteArray a, b, c;
    // run() blocks until the exchange is over, so the module's side needs a thread of its own.
    // Each read asks for exactly one command's length: 7, 13, then 8 bytes.
    std::thread far([&] {
        a = module.read(7, 5000);
        module.write(QByteArray::fromHex("6C 06 08 30 00 00 00 00 11 22 33 00 16"));
        b = module.read(13, 5000);
        module.write(QByteArray::fromHex("6C 01 08 31 A6 16"));
        c = module.read(8, 5000);
        module.write(QByteArray::fromHex("6C 01 08 02 77 16"));
    });
    const RadioResult x = exchange.run(module.slavePath(), 3, {0x5A, 0xA5, 0xFF});
    // The thread writes a, b and c, so they are read only after the join. No check stands between
    // start and join either: a failed one would return and destroy a running thread, which ends
    // the program.
    far.join();
    QCOMPARE(x.status, RadioResult::Status::Done);
    QCOMPARE(a.toHex(' '), QByteArray::fromHex("6C 02 08 30 01 A7 16").toHex(' '));
    // The three key bytes are combined with the reply's 11 22 33 by exclusive or: 5A with 11 gives
    // 4B, A5 with 22 gives 87, FF with 33 gives CC. The byte before the final 16 is the low byte
    // of the sum of all before it, here 2B4, so B4.
    QCOMPARE(b.toHex(' '),
             QByteArray::fromHex("6C 08 08 31 03 4B 87 CC 11 22 33 B4 16").toHex(' '));
    QCOMPARE(c.toHex(' '), QByteArray::fromHex("6C 03 08 02 23 03 9F 16").toHex(' '));
    QCOMPARE(x.replyC.toHex(' '), QByteArray::fromHex("6C 01 08 02 77 16").toHex(' '));
    QVERIFY(!port.isOpen());
    QCOMPARE(recorder.seen.size(), 6); // three commands out, three replies in
    for (const auto& [direction, channel, bytes] : recorder.seen)
        QCOMPARE(channel, Channel::Direct);
}

void TestLink::radioKind2SilentModule() {
    PtyPair module;
    DirectPort port;
    RadioExchange exchange(port);
    const RadioResult x = exchange.run(module.slavePath(), 3, {0, 0, 0});
    QCOMPARE(x.status, RadioResult::Status::Silent);
    // Only the query went out: without an answer to it the exchange stops before the second
    // command, and run() closes the port.
    QCOMPARE(module.readUntilQuiet(200).toHex(' '),
             QByteArray::fromHex("6C 02 08 30 01 A7 16").toHex(' '));
    QVERIFY(!port.isOpen());
    // The same exchange can run again after a failure; a port that cannot be opened is told apart
    // from a silent module.
    const RadioResult none =
        exchange.run(QStringLiteral("/dev/winscreen-no-such-port"), 3, {0, 0, 0});
    QCOMPARE(none.status, RadioResult::Status::NoPort);
    QVERIFY2(none.portFault.contains(QStringLiteral("no such device")), qPrintable(none.portFault));
}

// Runs with an event loop but no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
