// The message frame builder against frames worked out by hand.

#include "link/fields.h"
#include "protocol/messageframe.h"
#include "protocol/screenframe.h"
#include "text/gbk.h"

#include <QTest>

using namespace winscreen;

// Feeds message requests to buildMessageFrame and compares the bytes, status and reported data
// length with fixed expectations, then does the same for the helpers that prepare a request: box
// parsing, call numbers, templates and GBK conversion. Qt Test runs a slot's _data partner first,
// where there is one, and then the slot once per row, so column names and types must agree on both
// sides. The rows share no state. Declaring the alignment as a meta-type lets it travel as a table
// column.
Q_DECLARE_METATYPE(winscreen::Alignment)

class TestMessageFrame : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void dataLengthLimit_data();
    void dataLengthLimit();
    void lengthBeforePadding_data();
    void lengthBeforePadding();
    void otherCommandsBuildNothing();
    void reservation_data();
    void reservation();
    void colourCodes_data();
    void colourCodes();
    void callTexts_data();
    void callTexts();
    void callTemplate();
    void gbk_data();
    void gbk();
};

// A frame is A0 90, address, command, colour byte, data length, data and one check byte. The check
// is the XOR from the address to the last data byte: for 07 A4 89 00 it is 2A. The colour byte
// packs the board type in bits 7-6, the Chinese colour in bits 5-3 and the ASCII colour in bits
// 2-0, so 2, 1, 1 gives 89. Inside the data a colour is sent as its code less one.
void TestMessageFrame::frames_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("chinese");
    QTest::addColumn<int>("ascii");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("reserved");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    const auto L = Alignment::Left, C = Alignment::Centre;
    // Five Chinese characters take 3 bytes each, two of GBK and one of colour, and fill 10 of the
    // 16 cells. Six blanks of 2 bytes follow, so the length is 15 + 12 = 27, or 1B.
    QTest::newRow("defaults, stored upper text")
        << 254 << 0xA2 << 2 << 1 << 1 << 16 << 0 << L << toGbk(QStringLiteral("存储信息一"))
        << QByteArray::fromHex("A0 90 FE A2 89 1B B4 E6 00 B4 A2 00 D0 C5 00 CF A2 00 D2 BB 00"
                               " 20 00 20 00 20 00 20 00 20 00 20 00 9B");
    // The 4 reserved cells leave 12. The text takes 8, so 2 blanks go on either side and the
    // length is 4 + 3 + 8 + 3 + 4 = 22, or 16 in hex. Blanks carry the ASCII colour, here 02.
    QTest::newRow("call text centred behind a 24-dot window number")
        << 254 << 0xA5 << 2 << 2 << 3 << 16 << 4 << C << toGbk(QStringLiteral("请A001号"))
        << QByteArray::fromHex("A0 90 FE A5 93 16 20 02 20 02 C7 EB 01 41 02 30 02 30 02 31 02"
                               " BA C5 01 20 02 20 02 FD");
    QTest::newRow("exact width, no padding")
        << 1 << 0xA3 << 2 << 1 << 1 << 4 << 0 << L << QByteArray("ABCD")
        << QByteArray::fromHex("A0 90 01 A3 89 08 41 00 42 00 43 00 44 00 27");
    QTest::newRow("wider than the line, sent whole")
        << 1 << 0xA3 << 2 << 1 << 1 << 2 << 0 << L << QByteArray("ABCD")
        << QByteArray::fromHex("A0 90 01 A3 89 08 41 00 42 00 43 00 44 00 27");
    // Three cells are spare and halving drops the odd one: one blank goes on each side, and the
    // fifth cell is not sent.
    QTest::newRow("odd centring, one cell short")
        << 1 << 0xA3 << 2 << 1 << 2 << 5 << 0 << C << QByteArray("AB")
        << QByteArray::fromHex("A0 90 01 A3 8A 08 20 01 41 01 42 01 20 01 23");
    // An even number of equal blanks cancels out in the XOR, so F5 comes from FE, A2, 89 and 20
    // alone.
    QTest::newRow("empty text, 16 cells of spaces")
        << 254 << 0xA2 << 2 << 1 << 1 << 16 << 0 << L << QByteArray()
        << QByteArray::fromHex("A0 90 FE A2 89 20" + QByteArray("2000").repeated(16) + "F5");
    QTest::newRow("empty text, no room: 7-byte frame")
        << 7 << 0xA4 << 2 << 1 << 1 << 0 << 0 << L << QByteArray()
        << QByteArray::fromHex("A0 90 07 A4 89 00 2A");
    // 2 cells less 4 must count as no room, not as a negative width.
    QTest::newRow("reservation larger than the line")
        << 7 << 0xA4 << 2 << 1 << 1 << 2 << 4 << L << QByteArray()
        << QByteArray::fromHex("A0 90 07 A4 89 00 2A");
    QTest::newRow("16-dot number keeps 2 cells on the upper line")
        << 1 << 0xA2 << 2 << 1 << 1 << 4 << 2 << L << QByteArray("A")
        << QByteArray::fromHex("A0 90 01 A2 89 04 41 00 20 00 4F");
    // The colour follows the second half of a character, so a first half is sent bare. The text
    // ends after B4, which leaves 3 data bytes.
    QTest::newRow("stray high byte ends without colour")
        << 1 << 0xA2 << 2 << 2 << 3 << 0 << 0 << L << QByteArray::fromHex("41 B4")
        << QByteArray::fromHex("A0 90 01 A2 93 03 41 02 B4 C4");
    // A low byte between two high ones does not reset the pairing. B4 opens a pair, 41 goes out
    // with its ASCII colour 02, E6 closes the pair and gets the Chinese colour 01, and the last B4
    // opens another.
    QTest::newRow("low second byte shifts the pairing")
        << 1 << 0xA2 << 2 << 2 << 3 << 0 << 0 << L << QByteArray::fromHex("B4 41 E6 B4")
        << QByteArray::fromHex("A0 90 01 A2 93 06 B4 41 02 E6 01 B4 92");
    QTest::newRow("full-colour board sets bits 7 and 6")
        << 5 << 0xA2 << 3 << 1 << 1 << 2 << 0 << L << QByteArray("A")
        << QByteArray::fromHex("A0 90 05 A2 C9 04 41 00 20 00 0B");
}

void TestMessageFrame::frames() {
    QFETCH(int, address);
    QFETCH(int, command);
    QFETCH(int, board);
    QFETCH(int, chinese);
    QFETCH(int, ascii);
    QFETCH(int, cells);
    QFETCH(int, reserved);
    QFETCH(Alignment, alignment);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    MessageRequest r;
    r.address = static_cast<quint8>(address);
    r.command = static_cast<quint8>(command);
    r.boardType = board;
    r.chineseColour = chinese;
    r.asciiColour = ascii;
    r.textCells = cells;
    r.reserved = reserved;
    r.alignment = alignment;
    r.text = text;
    const MessageFrame f = buildMessageFrame(r);
    QCOMPARE(f.status, MessageFrame::Status::Ok);
    QCOMPARE(f.bytes.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
    QCOMPARE(f.dataLength, expected.size() - frame::Overhead);
}

// The length field is one byte, so 255 is the most it can state. The texts are all longer than the
// 16 cells set in the test, so padding adds nothing to the sizes.
void TestMessageFrame::dataLengthLimit_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("dataLength");
    // One Chinese character (3 data bytes) and 126 ASCII ones (2 each) make 255.
    const QByteArray chinese = toGbk(QStringLiteral("请"));
    QTest::newRow("255 data bytes, the largest frame")
        << chinese + QByteArray(126, 'a') << true << 255;
    QTest::newRow("256 data bytes refused") << QByteArray(128, 'a') << false << 256;
    QTest::newRow("long paste refused") << QByteArray(3000, 'a') << false << 6000;
}

void TestMessageFrame::dataLengthLimit() {
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(int, dataLength);
    MessageRequest r;
    r.command = frame::UpperStored;
    r.textCells = 16;
    r.text = text;
    const MessageFrame f = buildMessageFrame(r);
    QCOMPARE(f.dataLength, dataLength);
    QCOMPARE(f.status, accepted ? MessageFrame::Status::Ok : MessageFrame::Status::TooLong);
    // A refused request still reports its full data length but yields no bytes, so no shortened
    // frame can go out.
    QCOMPARE(f.bytes.size(), accepted ? dataLength + frame::Overhead : 0);
    // The array holds char, which may be signed; without the cast a length of 255 could read as
    // -1.
    if (accepted) QCOMPARE(quint8(f.bytes[5]), quint8(dataLength));
}

void TestMessageFrame::lengthBeforePadding_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("cells");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<int>("dataLength");
    const QByteArray half = toGbk(QStringLiteral("请")).left(1); // a lone first half
    QTest::newRow("left, 16 cells") << QByteArray("AB") << 16 << Alignment::Left << 32;
    // Of 13 spare cells, 13 / 2 = 6 go on each side, so 12 blanks are sent and the length is 6 +
    // 24 = 30.
    QTest::newRow("centre, odd blank dropped")
        << QByteArray("ABC") << 16 << Alignment::Centre << 2 * 3 + 2 * 12;
    QTest::newRow("none, no padding") << QByteArray("AB") << 16 << Alignment::None << 4;
    // The half is one cell and one byte without colour. The blanks are low bytes and get their own
    // colours without completing the pair, which gives 7.
    QTest::newRow("lone half then blanks") << half << 4 << Alignment::Left << 1 + 2 * 3;
    QTest::newRow("longer than the line") << QByteArray(20, 'a') << 16 << Alignment::Left << 40;
    // At 8 dots a cell this is 2147483640 dots, just inside a 32-bit int. The data length of
    // 536870910 must be reported exactly although the frame is refused.
    QTest::newRow("two thousand million dots")
        << QByteArray("A") << 268435455 << Alignment::Left << 2 * 268435455;
}

void TestMessageFrame::lengthBeforePadding() {
    QFETCH(QByteArray, text);
    QFETCH(int, cells);
    QFETCH(Alignment, alignment);
    QFETCH(int, dataLength);
    MessageRequest r;
    r.command = frame::UpperStored;
    r.textCells = cells;
    r.alignment = alignment;
    r.text = text;
    const MessageFrame f = buildMessageFrame(r);
    QCOMPARE(f.dataLength, dataLength);
    QCOMPARE(f.status, dataLength <= frame::MaxData ? MessageFrame::Status::Ok
                                                    : MessageFrame::Status::TooLong);
    if (f.status == MessageFrame::Status::Ok)
        QCOMPARE(f.bytes.size(), dataLength + frame::Overhead);
}

void TestMessageFrame::otherCommandsBuildNothing() {
    // A1 and A6 are the direct neighbours of the accepted range A2 to A5; 00 and FF are the ends
    // of a byte.
    for (int command : {0x00, 0xA0, 0xA1, 0xA6, 0xB1, 0xFF}) {
        MessageRequest r;
        r.command = static_cast<quint8>(command);
        // With some text present, only the command can be the reason for the refusal.
        r.text = "A";
        const MessageFrame f = buildMessageFrame(r);
        QCOMPARE(f.status, MessageFrame::Status::NotAMessageCommand);
        QVERIFY(f.bytes.isEmpty());
    }
}

// The first character decides: 1 reserves 2 cells on the upper line only, 2 to 4 reserve 4 cells
// on both lines, and the other rows reserve none. So x2 gives 0 although it contains a 2.
void TestMessageFrame::reservation_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<int>>("cells"); // for A2, A3, A4, A5
    QTest::newRow("none") << QStringLiteral("0=无窗口号") << QList<int>{0, 0, 0, 0};
    QTest::newRow("16 dots, upper line only")
        << QStringLiteral("1=16点阵(上)") << QList<int>{2, 2, 0, 0};
    QTest::newRow("24 dots") << QStringLiteral("2=24点阵") << QList<int>{4, 4, 4, 4};
    QTest::newRow("32 dots round") << QStringLiteral("3=32点阵(圆)") << QList<int>{4, 4, 4, 4};
    QTest::newRow("32 dots square") << QStringLiteral("4=32点阵(方)") << QList<int>{4, 4, 4, 4};
    QTest::newRow("typed 5") << QStringLiteral("5") << QList<int>{0, 0, 0, 0};
    QTest::newRow("empty") << QString() << QList<int>{0, 0, 0, 0};
    QTest::newRow("letter") << QStringLiteral("x2") << QList<int>{0, 0, 0, 0};
}

void TestMessageFrame::reservation() {
    QFETCH(QString, box);
    QFETCH(QList<int>, cells);
    // The order must match the cells column, where index 0 belongs to A2 and index 3 to A5.
    const quint8 commands[] = {frame::UpperStored, frame::UpperTemporary, frame::LowerStored,
                               frame::LowerTemporary};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(reservedCellsOfBox(box, commands[i]), cells[i]);
}

// A leading digit from 1 to 7 is the code itself. The fallback is 1 and not 0, because the frame
// sends the code less one and 0 would turn into FF.
void TestMessageFrame::colourCodes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("code");
    QTest::newRow("red") << QStringLiteral("1=红色") << 1;
    QTest::newRow("blue") << QStringLiteral("4=蓝色") << 4;
    QTest::newRow("white") << QStringLiteral("7=白色") << 7;
    QTest::newRow("typed 3") << QStringLiteral("3") << 3;
    QTest::newRow("empty counts as red") << QString() << 1;
    QTest::newRow("0 counts as red") << QStringLiteral("0") << 1;
    QTest::newRow("8 counts as red") << QStringLiteral("8=?") << 1;
    QTest::newRow("Chinese first counts as red") << QStringLiteral("红") << 1;
}

void TestMessageFrame::colourCodes() {
    QFETCH(QString, box);
    QFETCH(int, code);
    QCOMPARE(colourCodeOf(box), code);
}

// The rows fit adding 1000 and taking the three digits after the first: 25 gives 1025 and so 025,
// and 1000 gives 2000 and so 000. From 9000 the sum has five digits, 10000, and the same places
// give 000.
void TestMessageFrame::callTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << QStringLiteral("A001");
    QTest::newRow("10") << 10 << QStringLiteral("A010");
    QTest::newRow("25") << 25 << QStringLiteral("A025");
    QTest::newRow("999") << 999 << QStringLiteral("A999");
    QTest::newRow("1000 wraps to A000") << 1000 << QStringLiteral("A000");
    QTest::newRow("8999") << 8999 << QStringLiteral("A999");
    QTest::newRow("9000 takes 3 of 5 digits") << 9000 << QStringLiteral("A000");
}

void TestMessageFrame::callTexts() {
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(callText(number), text);
}

// The marker @X is case-sensitive and is replaced wherever it stands, so @x survives, and a text
// without a marker comes back unchanged.
void TestMessageFrame::callTemplate() {
    QCOMPARE(fillCallTemplate(QStringLiteral("请@X号"), 1), QStringLiteral("请A001号"));
    QCOMPARE(fillCallTemplate(QStringLiteral("@X请@X号"), 7), QStringLiteral("A007请A007号"));
    QCOMPARE(fillCallTemplate(QStringLiteral("请@x号@X"), 2), QStringLiteral("请@x号A002"));
    QCOMPARE(fillCallTemplate(QStringLiteral("请到柜台"), 2), QStringLiteral("请到柜台"));
}

void TestMessageFrame::gbk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Chinese") << QStringLiteral("存储信息一")
                             << QByteArray::fromHex("B4E6B4A2D0C5CFA2D2BB");
    QTest::newRow("ASCII") << QStringLiteral("A001") << QByteArray("A001");
    QTest::newRow("full-width parentheses")
        << QStringLiteral("（）") << QByteArray::fromHex("A3A8A3A9");
    // The emoji is a surrogate pair, two units in the QString, yet it must give one question mark
    // and not two.
    QTest::newRow("emoji becomes ?") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    QTest::newRow("Hangul becomes ?")
        << QStringLiteral("请\uAC00") << QByteArray::fromHex("C7EB3F");
}

void TestMessageFrame::gbk() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toGbk(text).toHex(' '), bytes.toHex(' '));
}

QTEST_APPLESS_MAIN(TestMessageFrame)
#include "tst_messageframe.moc"
