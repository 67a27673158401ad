// Every frame kind built and read back by its own decoder: what the tool puts
// on the line is what a screen (or the simulated one) takes from it.

#include "protocol/glyph.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/reply.h"
#include "protocol/screenframe.h"
#include "text/gbk.h"

#include <QTest>

using namespace winscreen;

// Builds message, parameter, glyph header, radio and success reply bytes, hands them straight to
// the matching reader and checks that the values put in come out again. Several slots also damage
// a byte and require the reader to give nothing back. Qt Test fills each table through the _data
// slot and then runs its partner once per row, with fresh bytes and, for replies, fresh receivers.
// The meta-type declarations let the two project types serve as table columns.
Q_DECLARE_METATYPE(winscreen::Alignment)
Q_DECLARE_METATYPE(winscreen::ColourDigits)

class TestRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void message_data();
    void message();
    void parameters_data();
    void parameters();
    void glyphHeader_data();
    void glyphHeader();
    void radio_data();
    void radio();
    void successReply_data();
    void successReply();
};

// The two colours differ in the rows after the first, so a reader that swapped them would fail.
// The texts are plain literals, which Qt Test stores as QString read from UTF-8, so the column
// must be a QString.
void TestRoundTrip::message_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("chinese");
    QTest::addColumn<int>("ascii");
    QTest::addColumn<int>("cells");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<QString>("text");
    QTest::newRow("upper stored, dual colour")
        << 0xA2 << 2 << 1 << 1 << 16 << Alignment::Left << "存储信息一";
    QTest::newRow("lower call, centred, full colour")
        << 0xA5 << 3 << 6 << 7 << 20 << Alignment::Centre << "请A001号";
    QTest::newRow("upper temporary, mixed")
        << 0xA3 << 2 << 2 << 3 << 8 << Alignment::None << "A号B";
    QTest::newRow("lower stored, longer than the line")
        << 0xA4 << 2 << 3 << 2 << 4 << Alignment::Left << "ABCDEFGH";
}

void TestRoundTrip::message() {
    QFETCH(int, command);
    QFETCH(int, board);
    QFETCH(int, chinese);
    QFETCH(int, ascii);
    QFETCH(int, cells);
    QFETCH(Alignment, alignment);
    QFETCH(QString, text);
    MessageRequest r;
    r.address = 77;
    r.command = quint8(command);
    r.boardType = board;
    r.chineseColour = chinese;
    r.asciiColour = ascii;
    r.textCells = cells;
    r.alignment = alignment;
    r.text = toGbk(text);
    const MessageFrame f = buildMessageFrame(r);
    QCOMPARE(f.status, MessageFrame::Status::Ok);
    // The total must follow from byte 5, the data length, so that a receiver can tell where the
    // frame ends before it has all of it.
    QCOMPARE(f.bytes.size(), frame::messageFrameLength(quint8(f.bytes[5])));
    const std::optional<ReceivedMessage> m = readMessageFrame(f.bytes);
    QVERIFY(m);
    QCOMPARE(m->address, 77);
    QCOMPARE(m->command, quint8(command));
    QCOMPARE(m->boardType, board);
    QCOMPARE(m->chineseColour, chinese);
    QCOMPARE(m->asciiColour, ascii);
    // The reader returns the blanks as well, so the padded text is the one to compare. Eight
    // letters on a 4-cell line come back whole.
    QCOMPARE(m->text, padText(r.text, cells, alignment));
    // There is one colour for each text byte, so both halves of a Chinese character hold the same
    // value. With codes 6 and 7, the two bytes of 请 hold 5 and the letter A holds 6. Blanks count
    // as ASCII.
    for (qsizetype i = 0; i < m->text.size(); ++i)
        QCOMPARE(m->colours[i], quint8((quint8(m->text[i]) >= 0x80 ? chinese : ascii) - 1));
    // One changed byte anywhere is refused.
    for (qsizetype i = 2; i < f.bytes.size(); ++i) {
        // Flipping a single bit always changes the XOR, or the check byte itself. The loop starts
        // at the address, behind the two fixed opening bytes, and leaves the outcome open for byte
        // 5, the length.
        QByteArray bad = f.bytes;
        bad[i] = char(bad[i] ^ 0x01);
        QVERIFY2(!readMessageFrame(bad) || i == 5, qPrintable(QString::number(i)));
    }
}

void TestRoundTrip::parameters_data() {
    QTest::addColumn<ColourDigits>("colours");
    QTest::newRow("start-up") << ColourDigits{};
    // Five different digits reveal a swap of any two, which equal digits cannot.
    QTest::newRow("every digit different") << ColourDigits{3, 1, 2, 4, 5};
    QTest::newRow("full colour highest") << ColourDigits{7, 7, 7, 7, 7};
}

void TestRoundTrip::parameters() {
    QFETCH(ColourDigits, colours);
    ParameterValues v;
    v.address = 9;
    // 200 here and 150 below lie above 127, so a byte read as signed would bring them back
    // negative.
    v.newAddress = 200;
    v.textCells = 24;
    v.windowNumber = 150;
    v.oePolarity = true;
    v.latch = true;
    v.speed = 12;
    v.setColours(colours);
    const QByteArray f = buildParameterFrame(v);
    QCOMPARE(f.size(), ParameterFrameSize);
    const std::optional<ParameterValues> back = readParameterFrame(f);
    QVERIFY(back);
    QCOMPARE(back->colours(), colours);
    QCOMPARE(back->newAddress, 200);
    QCOMPARE(back->textCells, 24);
    QCOMPARE(back->windowNumber, 150);
    QCOMPARE(back->speed, 12);
    // The third flag was left unset, so taking one flag for another would show.
    QVERIFY(back->oePolarity && back->latch && !back->dataPolarity);
    QByteArray bad = f;
    bad[8] = char(bad[8] + 1);
    QVERIFY(!readParameterFrame(bad));
}

// A glyph is a square with one bit per dot, so its byte count is dots * dots / 8: 32, 72 and 128
// for 16, 24 and 32 dots. 64 fits none of these sizes.
void TestRoundTrip::glyphHeader_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("valid");
    QTest::newRow("16 dots") << 32 << true;
    QTest::newRow("24 dots") << 72 << true;
    QTest::newRow("32 dots") << 128 << true;
    QTest::newRow("no such glyph") << 64 << false;
}

void TestRoundTrip::glyphHeader() {
    QFETCH(int, count);
    QFETCH(bool, valid);
    // The namespace is needed because the slot of the same name hides the free function. A header
    // of full size is built even for the count of 64; it is the reader that refuses it.
    const QByteArray h = winscreen::glyphHeader(5, 12, 3, count);
    QCOMPARE(h.size(), GlyphHeaderSize);
    const std::optional<GlyphHeader> back = readGlyphHeader(h);
    QCOMPARE(bool(back), valid);
    if (back) {
        QCOMPARE(back->address, 5);
        QCOMPARE(back->windowNumber, 12);
        QCOMPARE(back->colour, 3);
        QCOMPARE(back->count, count);
        // An upload is the header, the dot data and one closing byte, so 16 dots need 33 bytes
        // after the header.
        QCOMPARE(glyphUploadLength(count), GlyphHeaderSize + count + 1);
    }
}

void TestRoundTrip::radio_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("query") << radio::kind2Query() << QByteArray::fromHex("30 01");
    QTest::newRow("setting 3") << radio::kind2Setting(3) << QByteArray::fromHex("02 23 03");
    // The numbers 1, 2, 3 appear as 10 20 30, moved up four bits, and the last three bytes of the
    // given command, 11 22 33, end the answer.
    QTest::newRow("answer") << radio::kind2Answer(
                                   QByteArray::fromHex("6C 06 08 30 00 00 00 00 11 22 33"),
                                   {1, 2, 3})
                            << QByteArray::fromHex("31 03 10 20 30 11 22 33");
}

void TestRoundTrip::radio() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, data);
    QCOMPARE(command.size(), radio::kind2Length(int(data.size())));
    QCOMPARE(radio::kind2Data(command).toHex(' '), data.toHex(' '));
    QByteArray bad = command;
    bad[3] = char(bad[3] + 1);
    // Empty data means refusal. The valid rows hold at least two bytes, so the two outcomes cannot
    // be confused.
    QVERIFY(radio::kind2Data(bad).isEmpty());
    // Kind 1 closes with the sum of its bytes 2 to 8.
    const QByteArray k1 = radio::kind1Channel('4');
    QCOMPARE(k1.size(), radio::Kind1Size);
    // The cast keeps a closing byte of 80 or more from reading as negative where char is signed.
    QCOMPARE(quint8(k1.back()), frame::sum8(k1.mid(2, 7)));
}

void TestRoundTrip::successReply_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("newAddress");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("to 9") << 0x32 << 9 << QByteArray::fromHex("A0 32 B0 00 00 00 00 00 09");
    QTest::newRow("to 0, the other mark")
        << 0x61 << 0 << QByteArray::fromHex("A0 61 B0 00 00 00 00 00 00");
    QTest::newRow("to 254") << 0x32 << 254 << QByteArray::fromHex("A0 32 B0 00 00 00 00 00 FE");
}

void TestRoundTrip::successReply() {
    QFETCH(int, mark);
    QFETCH(int, newAddress);
    QFETCH(QByteArray, bytes);
    const QByteArray reply = winscreen::successReply(quint8(newAddress), quint8(mark));
    QCOMPARE(reply.toHex(' '), bytes.toHex(' '));
    ReceiveBuffer rx;
    const ReceiveBuffer::Delivery d = rx.take(reply);
    // Comparing optionals keeps a success for address 0 apart from no success at all.
    QCOMPARE(d.success, std::optional<int>(newAddress));
    QVERIFY(!rx.echo());
    // The gatherer takes the same bytes independently of the buffer above and is asked for the
    // success of one given address.
    ReplyGatherer g;
    g.add(reply);
    QVERIFY(g.takeSuccess(quint8(newAddress)).found);
}

QTEST_APPLESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
