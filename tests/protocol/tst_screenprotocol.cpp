// The parameter frame, the glyph file parser and the reply rules against bytes
// worked out by hand.

#include "link/fields.h"
#include "protocol/glyph.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/reply.h"
#include "text/gbk.h"

#include <QTest>

using namespace winscreen;

// Qt Test stores table cells by metatype, so ParameterValues must be known to Qt before addColumn
// and QFETCH can carry it. The macro specialises a Qt template and has to stand outside any
// namespace, hence the qualified type name.
Q_DECLARE_METATYPE(winscreen::ParameterValues)

class TestScreenProtocol : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs these slots by name: the one ending in _data fills a table, then the one
    // without the suffix runs once per row. Rename both together, or QFETCH has no rows to fetch
    // from.
    void parameterFrames_data();
    void parameterFrames();
    void fieldDigits_data();
    void fieldDigits();
    void glyphKinds_data();
    void glyphKinds();
    void glyphParser_data();
    void glyphParser();
    void glyphHeaderBytes();
    void textLinesSplit();
    void replies_data();
    void replies();
    void replyTexts();
    void recognised_data();
    void recognised();
    void gatheredReplies_data();
    void gatheredReplies();
    void successReadAlike_data();
    void successReadAlike();
    void cutShortRepliesNeverAddUp_data();
    void cutShortRepliesNeverAddUp();
    void radioCommands();
};

// Counting from 0, position 2 is the address and positions 6 to 15 are new address, text cells,
// window number, window colour, polarity flags, backgrounds, content colours, speed, latch and a
// fixed 10. Position 16 is the low 8 bits of the sum of the sixteen bytes before it: the start-up
// bytes add up to 0x219, so the frame ends in 19.
void TestScreenProtocol::parameterFrames_data() {
    QTest::addColumn<ParameterValues>("values");
    QTest::addColumn<QByteArray>("expected");
    const ParameterValues startUp{}; // 1, 2, 16 cells, 0, colour 1, no flags, 0, 9, speed 1
    QTest::newRow("start-up values")
        << startUp << QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 00 01 00 00 09 01 00 10 19");
    ParameterValues full;
    full.address = 254;
    full.newAddress = 3;
    full.textCells = 192 / 8;
    full.windowNumber = 12;
    full.windowColour = 3;
    // The two polarities share position 10, OE as 10 and data as 01, so both together give 11. The
    // latch has position 14 to itself. The sum here is 0x38B, of which 8B is sent.
    full.oePolarity = full.dataPolarity = full.latch = true;
    full.backgrounds = 0x12;
    full.contentColours = 7 * 8 + 7;
    full.speed = 5;
    QTest::newRow("full colour, every flag, sum wraps")
        << full << QByteArray::fromHex("A0 90 FE B1 00 0A 03 18 0C 03 11 12 3F 05 01 10 8B");
    // The single-change rows start from a copy of the start-up values, so the expected frame
    // differs only in the changed byte and in the sum: here position 10 goes from 00 to 01 and the
    // sum from 19 to 1A.
    ParameterValues dt = startUp;
    dt.dataPolarity = true;
    QTest::newRow("data polarity only")
        << dt << QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 00 01 01 00 09 01 00 10 1A");
    ParameterValues oe = startUp;
    oe.oePolarity = true;
    QTest::newRow("OE polarity only")
        << oe << QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 00 01 10 00 09 01 00 10 29");
    ParameterValues shortLine = startUp;
    // Integer division drops the part cell: 100 / 8 is 12, sent as 0C. That is 4 less than the
    // start-up 16 cells, and the sum falls from 19 to 15 with it.
    shortLine.textCells = 100 / 8;
    QTest::newRow("length 100 gives 12 cells")
        << shortLine << QByteArray::fromHex("A0 90 01 B1 00 0A 02 0C 00 01 00 00 09 01 00 10 15");
    ParameterValues letter = startUp;
    // 17 is the digit that fieldDigits expects for the letter A. 17 * 16 is 272, or 0x110, and the
    // cast keeps 10, so the high half loses its upper bit instead of being refused.
    letter.backgrounds = static_cast<quint8>(17 * 16 + 0);
    QTest::newRow("letter A as background digit")
        << letter << QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 00 01 00 10 09 01 00 10 29");
    ParameterValues low = startUp;
    // 300 is 0x12C and goes out as 2C, 40 is 0x28 and fits whole. The frame is still built, with
    // no error for a value too large for its byte, and the sum is taken over the bytes as sent.
    low.newAddress = 300;
    low.speed = 40;
    QTest::newRow("300 and speed 40 as low 8 bits")
        << low << QByteArray::fromHex("A0 90 01 B1 00 0A 2C 10 00 01 00 00 09 28 00 10 6A");
}

void TestScreenProtocol::parameterFrames() {
    QFETCH(ParameterValues, values);
    QFETCH(QByteArray, expected);
    // Both sides are compared as spaced hex so that a failing row prints readable bytes.
    QCOMPARE(buildParameterFrame(values).toHex(' '), expected.toHex(' '));
}

void TestScreenProtocol::fieldDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digit"); // -1: none
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    // Only the first character decides the digit; the label after it in a box item is ignored.
    QTest::newRow("colour item") << QStringLiteral("3=红绿") << 3;
    QTest::newRow("letter A") << QStringLiteral("A") << 17;
    // The digit is the first byte minus 0x30, kept to 8 bits without checking that it is a decimal
    // digit: a blank is 0x20, and 0x20 - 0x30 wraps to 0xF0.
    QTest::newRow("blank wraps below zero") << QStringLiteral(" ") << 0xF0;
    // The text is read as GBK bytes, where this character begins with BA, so the digit is 0xBA -
    // 0x30 = 0x8A. Reading it as UTF-8 would give another lead byte and fail the row.
    QTest::newRow("Chinese lead byte") << QStringLiteral("红") << ((0xBA - 0x30) & 0xFF);
    QTest::newRow("empty") << QString() << -1;
}

void TestScreenProtocol::fieldDigits() {
    QFETCH(QString, text);
    QFETCH(int, digit);
    const auto d = fieldDigit(text);
    // Mapping the empty optional to -1 keeps "no digit" distinct from the valid digit 0.
    QCOMPARE(d.has_value() ? int(*d) : -1, digit);
}

// The count is the glyph's size in bytes at one bit per dot: 16 * 16 / 8 = 32, 24 * 24 / 8 = 72
// and 32 * 32 / 8 = 128. The two 32-dot kinds share a count and differ only in the file name's Y
// or F.
void TestScreenProtocol::glyphKinds_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("file");
    QTest::newRow("16 dots") << QStringLiteral("0=16点阵(上)") << QStringLiteral("12") << 32
                             << QStringLiteral("W16-12.Txt");
    QTest::newRow("24 dots") << QStringLiteral("1=24点阵") << QStringLiteral("3") << 72
                             << QStringLiteral("W24-3.Txt");
    QTest::newRow("32 round") << QStringLiteral("2=32点阵(圆)") << QStringLiteral("5") << 128
                              << QStringLiteral("W32-5Y.Txt");
    QTest::newRow("32 square") << QStringLiteral("3=32点阵(方)") << QStringLiteral("5") << 128
                               << QStringLiteral("W32-5F.Txt");
    // The number goes into the file name as text; converting it to an integer and back would turn
    // 00 into 0 and name another file. The bare 2 also shows that the box is judged by its leading
    // digit, not by the whole label.
    QTest::newRow("00 kept as typed")
        << QStringLiteral("2") << QStringLiteral("00") << 128 << QStringLiteral("W32-00Y.Txt");
    // A kind outside 0 to 3, or none at all, is no error: it falls back to 128 bytes and a file
    // name made of the number alone.
    QTest::newRow("other kind") << QStringLiteral("7") << QStringLiteral("9") << 128
                                << QStringLiteral("9.Txt");
    QTest::newRow("empty kind") << QString() << QStringLiteral("9") << 128
                                << QStringLiteral("9.Txt");
}

void TestScreenProtocol::glyphKinds() {
    QFETCH(QString, box);
    QFETCH(QString, number);
    QFETCH(int, count);
    QFETCH(QString, file);
    const GlyphKind k = glyphKindOfBox(box, number);
    QCOMPARE(k.count, count);
    QCOMPARE(k.fileName, file);
}

// The parser works from commas: each one makes a byte from the two characters just before it in
// the line, high digit then low. A character that is not 0 to 9 or capital A to F leaves that half
// as the previous byte had it, and that memory lasts from line to line. The rows below follow from
// this.
void TestScreenProtocol::glyphParser_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("values"); // the first values of the buffer
    QTest::addColumn<int>("parsed");
    QTest::newRow("0x values") << QByteArray("0x00,0x3F,0xF8,\r\n")
                               << QByteArray::fromHex("00 3F F8") << 3;
    QTest::newRow("bare values over lines")
        << QByteArray("12,34,\r\nAB,\r\n") << QByteArray::fromHex("12 34 AB") << 3;
    // Before the second comma stand "4" and a blank: 4 becomes the high digit, and the blank
    // leaves the low digit at the 2 of 0x12, giving 42.
    QTest::newRow("blank before comma keeps the low digit")
        << QByteArray("{ 0x12, 0x34 ,\r\n") << QByteArray::fromHex("12 42") << 2;
    // The small f is not taken as a digit, so 3 is the new high half and C stays from 0x1C: 3C.
    QTest::newRow("lower case keeps the low digit")
        << QByteArray("0x1C,0x3f,\r\n") << QByteArray::fromHex("1C 3C") << 2;
    // 0x22 has no comma after it on its own line, so it makes no byte, and it does not join up
    // with the next line either.
    QTest::newRow("last value without comma not taken")
        << QByteArray("0x11,0x22\r\n0x33,\r\n") << QByteArray::fromHex("11 33") << 2;
    // With nothing before the comma both halves stay, so 5A is stored again. In the next row one
    // character stands before the comma: it is the low digit 7, and the high 5 stays, giving 57.
    QTest::newRow("comma first repeats the previous byte")
        << QByteArray("0x5A,\r\n,0x01,\r\n") << QByteArray::fromHex("5A 5A 01") << 3;
    QTest::newRow("comma second keeps the high digit")
        << QByteArray("0x5A,\r\n7,\r\n") << QByteArray::fromHex("5A 57") << 2;
    QTest::newRow("high digit starts at 0")
        << QByteArray("7,\r\n") << QByteArray::fromHex("07") << 1;
    // Comments are not skipped. The characters before the comma are a blank and a small a, neither
    // a digit, so both halves keep their starting 0 and a 00 is stored ahead of 0x10.
    QTest::newRow("comment comma makes a byte")
        << QByteArray("// a, b\r\n0x10,\r\n") << QByteArray::fromHex("00 10") << 2;
    QTest::newRow("LF and CR line ends")
        << QByteArray("0x01,\n0x02,\r0x03,") << QByteArray::fromHex("01 02 03") << 3;
    QByteArray many;
    QByteArray manyValues;
    for (int i = 0; i < 200; ++i) {
        // The 200 values are joined without a line end, so the limit has to hold inside a single
        // parseLine call. Two capital digits each are needed, as the parser would misread "5," or
        // "1f,".
        many += QByteArray::number(i % 256, 16).toUpper().rightJustified(2, '0') + ",";
        if (i < 130) manyValues += char(i);
    }
    QTest::newRow("more than 130 values, the rest ignored") << many << manyValues << 200;
}

void TestScreenProtocol::glyphParser() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, values);
    QFETCH(int, parsed);
    GlyphBuffer glyph;
    for (const QByteArray& line : textLines(file))
        glyph.parseLine(line);
    // The count goes on past the end of the buffer, as the row with 200 values shows, so it must
    // not be used as an index or as the number of bytes stored.
    QCOMPARE(glyph.valuesParsed(), parsed);
    const QByteArray buffer(reinterpret_cast<const char*>(glyph.bytes().data()), GlyphBuffer::Size);
    QCOMPARE(buffer.left(values.size()).toHex(' '), values.toHex(' '));
    // Whatever lies behind the parsed values has to be zero, which also catches a parser that
    // writes beyond what it counted.
    QCOMPARE(buffer.mid(values.size()), QByteArray(GlyphBuffer::Size - values.size(), '\0'));
}

void TestScreenProtocol::glyphHeaderBytes() {
    // The arguments land at positions 2, 4, 5 and 6, the last being the byte count of the glyph
    // block. The second call uses other values in all four places, so a swapped pair or a fixed
    // byte would show.
    QCOMPARE(glyphHeader(1, 12, 1, 32), QByteArray::fromHex("A0 90 01 A0 0C 01 20"));
    QCOMPARE(glyphHeader(0xFE, 0, 7, 128), QByteArray::fromHex("A0 90 FE A0 00 07 80"));
}

void TestScreenProtocol::textLinesSplit() {
    // CR LF counts as one line end, not two. A line end at the very end adds no empty line,
    // whereas an empty line in the middle is kept.
    QCOMPARE(textLines("a\r\nb\nc\rd"), (QList<QByteArray>{"a", "b", "c", "d"}));
    QCOMPARE(textLines("a\r\n"), QList<QByteArray>{"a"});
    QCOMPARE(textLines("a\n\nb"), (QList<QByteArray>{"a", "", "b"}));
    QVERIFY(textLines("").isEmpty());
}

// The expected bytes rest on these steps: a delivery first clears positions 0 to 8, then is copied
// in from 0 if it is shorter than 128 bytes. Position 1 as 32 or 61 with position 2 as B0
// announces position 8. A 68 at position 0 is echoed with the length at position 2 plus 7.
void TestScreenProtocol::replies_data() {
    QTest::addColumn<QList<QByteArray>>("earlier"); // deliveries before this one
    QTest::addColumn<QByteArray>("delivery");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("success"); // -1: no message
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QByteArray>("bufferStart"); // the buffer afterwards, from 0

    const QList<QByteArray> none;
    const QByteArray fives(20, 0x55);
    QTest::newRow("nine-byte success")
        << none << QByteArray::fromHex("A0 32 B0 00 00 00 00 00 05") << false << 5 << QByteArray()
        << QByteArray::fromHex("A0 32 B0 00 00 00 00 00 05");
    // Only three bytes arrive, so the value comes from the cleared position 8 and not from the
    // earlier 09. Positions 9 to 11 are outside the cleared range and keep their 09.
    QTest::newRow("00 61 B0 reads the cleared position 8")
        << QList<QByteArray>{QByteArray(12, 0x09)} << QByteArray::fromHex("00 61 B0") << false << 0
        << QByteArray() << QByteArray::fromHex("00 61 B0 00 00 00 00 00 00 09 09 09");
    QTest::newRow("second byte 33: no message")
        << none << QByteArray::fromHex("A0 33 B0 00 00 00 00 00 05") << false << -1 << QByteArray()
        << QByteArray();
    QTest::newRow("third byte not B0: no message")
        << none << QByteArray::fromHex("A0 32 B1 00 00 00 00 00 05") << false << -1 << QByteArray()
        << QByteArray();
    // Clearing comes before the length check, so even a dropped delivery changes the buffer: nine
    // zeros, then the eleven 55 left of the earlier twenty.
    QTest::newRow("128 bytes dropped, positions 0 to 8 still cleared")
        << QList<QByteArray>{fives} << QByteArray(128, 0x68) << true << -1 << QByteArray()
        << QByteArray(9, 0) + QByteArray(11, 0x55);
    QTest::newRow("127 bytes shown")
        << none << QByteArray(127, 0x11) << false << -1 << QByteArray() << QByteArray(127, 0x11);
    QTest::newRow("68 frame echoed whole")
        << none << QByteArray::fromHex("68 00 05 01 02 03 04 05 06 07 08 09") << false << -1
        << QByteArray::fromHex("68 00 05 01 02 03 04 05 06 07 08 09") << QByteArray();
    QTest::newRow("short 68 frame echoed with cleared zeros")
        << none << QByteArray::fromHex("68 00 01 AA") << false << -1
        << QByteArray::fromHex("68 00 01 AA 00 00 00 00") << QByteArray();
    // Position 2 is 05, so 12 bytes are echoed though only 4 arrived: the 4, five cleared zeros,
    // and three 55 from the delivery before.
    QTest::newRow("68 frame echoed with leftovers")
        << QList<QByteArray>{fives} << QByteArray::fromHex("68 00 05 01") << false << -1
        << QByteArray::fromHex("68 00 05 01 00 00 00 00 00 55 55 55") << QByteArray();
    QTest::newRow("FF 68 shift") << none << QByteArray::fromHex("FF 68 00 01 11 22 33") << false
                                 << -1 << QByteArray::fromHex("68 00 01 11 22 33 00 00")
                                 << QByteArray::fromHex("68 00 01 11 22 33 00 00");
    // Positions 1 to 10 move down by one and nothing else does. So AB, which was at 10, appears at
    // both 9 and 10, and CD stays at 11.
    QTest::newRow("FF shift moves exactly ten positions")
        << none << QByteArray::fromHex("FF 68 00 01 02 03 04 05 06 07 AB CD") << false << -1
        << QByteArray::fromHex("68 00 01 02 03 04 05 06")
        << QByteArray::fromHex("68 00 01 02 03 04 05 06 07 AB AB CD");
    // F9 is 249, and 249 + 7 = 256, the longest echo a length byte in these rows asks for. It is
    // made of 3 new bytes, 6 cleared ones, 118 left from the earlier 127 and 129 never written.
    QByteArray longEcho = QByteArray::fromHex("68 00 F9") + QByteArray(6, 0) +
                          QByteArray(118, 0x55) + QByteArray(256 - 127, 0);
    QTest::newRow("256-byte echo, zeros from 127 on")
        << QList<QByteArray>{QByteArray(127, 0x55)} << QByteArray::fromHex("68 00 F9") << false
        << -1 << longEcho << QByteArray();
    // The two rules are independent. 61 B0 makes this a success naming 7, while the leading 68
    // makes the same B0 a length: 176 + 7 = 183 bytes, 9 of them received and 174 zeros.
    QTest::newRow("success and echo together")
        << none << QByteArray::fromHex("68 61 B0 00 00 00 00 00 07") << false << 7
        << QByteArray::fromHex("68 61 B0 00 00 00 00 00 07") + QByteArray(0xB0 + 7 - 9, 0)
        << QByteArray();
}

void TestScreenProtocol::replies() {
    QFETCH(QList<QByteArray>, earlier);
    QFETCH(QByteArray, delivery);
    QFETCH(bool, dropped);
    QFETCH(int, success);
    QFETCH(QByteArray, echo);
    QFETCH(QByteArray, bufferStart);
    ReceiveBuffer rx;
    // Earlier deliveries go through take and then echo, in the same order as the one under test,
    // so the buffer they leave behind is the one a running receiver would have.
    for (const QByteArray& e : earlier) {
        rx.take(e);
        rx.echo();
    }
    const ReceiveBuffer::Delivery d = rx.take(delivery);
    QCOMPARE(d.dropped, dropped);
    QCOMPARE(d.success.has_value() ? *d.success : -1, success);
    // No echo is asked for after a dropped delivery, as the buffer then holds cleared positions
    // and leftovers, not the bytes that came.
    const std::optional<QByteArray> sent = dropped ? std::nullopt : rx.echo();
    QCOMPARE(sent.value_or(QByteArray()).toHex(' '), echo.toHex(' '));
    // An empty bufferStart means the row makes no statement about the buffer.
    if (!bufferStart.isEmpty()) {
        const QByteArray buffer(reinterpret_cast<const char*>(rx.bytes().data()),
                                ReceiveBuffer::Size);
        QCOMPARE(buffer.left(bufferStart.size()).toHex(' '), bufferStart.toHex(' '));
    }
    // Nothing is ever written past position 126.
    for (int i = 127; i < ReceiveBuffer::Size; ++i)
        QCOMPARE(rx.bytes()[i], quint8(0));
}

// A recognised length is the length the frame will have, not the number of bytes at hand: four
// bytes ending in B1 already give 17. A caller must still wait until that many have arrived. The
// direction matters too, since the same bytes can be a frame one way and noise the other.
void TestScreenProtocol::recognised_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("toTool");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length"); // -1: no frame begins here, 0: too short to tell
    using K = frame::Kind;
    const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
    QTest::newRow("message, length known at byte 5")
        << hex("A0 90 01 A2 89 02 41 00 69") << false << int(K::Message) << 9;
    // The kind can be settled before the length is: the command byte A2 already says Message,
    // while the state stays TooShort until position 5 is there.
    QTest::newRow("message, too short to tell")
        << hex("A0 90 01 A2 89") << false << int(K::Message) << 0;
    QTest::newRow("parameters") << hex("A0 90 01 B1") << false << int(K::Parameters) << 17;
    // Seven header bytes, the block of 0x20 = 32 bytes that the last header byte announces, and
    // one byte after the block: 40 in all.
    QTest::newRow("glyph header and block")
        << hex("A0 90 01 A0 05 01 20") << false << int(K::Glyph) << 7 + 32 + 1;
    QTest::newRow("unknown command") << hex("A0 90 01 C3") << false << int(K::UnknownCommand) << 4;
    QTest::newRow("not A0 90") << hex("A0 91") << false << int(K::Noise) << -1;
    QTest::newRow("kind 0 attention") << QByteArray("%^CTS\r\n") << false << int(K::RadioText) << 7;
    // A text line is measured by its line end, so until that comes it is too short to tell, and
    // its kind is still Noise. Treating every Noise as rubbish would throw away the start of such
    // a line; the state has to be looked at first.
    QTest::newRow("kind 0 line without its end yet")
        << QByteArray("XD:5") << false << int(K::Noise) << 0;
    QTest::newRow("kind 1") << hex("55 AA") << false << int(K::RadioKind1) << 10;
    QTest::newRow("55 without AA") << hex("55 AB") << false << int(K::Noise) << -1;
    QTest::newRow("kind 2 command") << hex("6C 01") << false << int(K::RadioKind2) << 6;
    QTest::newRow("a reply is noise to a screen")
        << hex("68 00 01") << false << int(K::Noise) << -1;
    QTest::newRow("success reply") << hex("A0 32 B0") << true << int(K::SuccessReply) << 9;
    QTest::newRow("success reply, 0x61 form")
        << hex("A0 61 B0 01") << true << int(K::SuccessReply) << 9;
    QTest::newRow("A0 33 is no success") << hex("A0 33 B0") << true << int(K::Noise) << -1;
    QTest::newRow("A0 alone: too short") << hex("A0") << true << int(K::Noise) << 0;
    QTest::newRow("0x68 frame") << hex("68 00 05") << true << int(K::EchoFrame) << 12;
    // The length includes the leading FF: 01 + 7 = 8 bytes of frame and one before it.
    QTest::newRow("0x68 frame after FF") << hex("FF 68 00 01") << true << int(K::EchoFrame) << 9;
    QTest::newRow("FF without 68") << hex("FF 00") << true << int(K::Noise) << -1;
    QTest::newRow("radio module's reply") << hex("6C 08") << true << int(K::RadioReply) << 13;
    QTest::newRow("a frame to a screen is noise to the tool")
        << hex("A0 90 01 A2") << true << int(K::Noise) << -1;
}

void TestScreenProtocol::recognised() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, toTool);
    QFETCH(int, kind);
    QFETCH(int, length);
    const frame::Recognised r =
        frame::recognise(bytes, toTool ? frame::Towards::Tool : frame::Towards::Screens);
    using S = frame::Recognised::State;
    // The one length column encodes three states: below 0 NoFrame, 0 TooShort, above 0 Frame. The
    // length itself is compared only for a frame.
    QCOMPARE(int(r.state), int(length < 0 ? S::NoFrame : length == 0 ? S::TooShort : S::Frame));
    QCOMPARE(int(r.kind), kind);
    if (r.isFrame()) QCOMPARE(int(r.length), length);
}

// The gatherer joins deliveries, finds a nine-byte reply wherever it begins, and confirms it if
// its last byte is the wanted address. A find removes everything up to the end of that reply;
// without one the gathered bytes stay.
void TestScreenProtocol::gatheredReplies_data() {
    QTest::addColumn<QList<QByteArray>>("deliveries");
    QTest::addColumn<int>("wanted"); // the new address waited for
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("left"); // what stays gathered afterwards
    const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
    QTest::newRow("whole") << QList<QByteArray>{hex("A0 32 B0 01 00 00 00 00 03")} << 3 << true
                           << QByteArray();
    QTest::newRow("cut after the first byte")
        << QList<QByteArray>{hex("A0"), hex("32 B0 01 00 00 00 00 03")} << 3 << true
        << QByteArray();
    QTest::newRow("three pieces, 0x61 form")
        << QList<QByteArray>{hex("A0 61"), hex("B0 01 00"), hex("00 00 00 03 68")} << 3 << true
        << hex("68");
    // The wanted address is 0 on purpose: a ninth byte read as zero before it arrived would
    // confirm falsely. ReceiveBuffer does read such a cleared zero, the gatherer must not.
    QTest::newRow("last byte missing") << QList<QByteArray>{hex("A0 32 B0 01 00 00 00 00")} << 0
                                       << false << hex("A0 32 B0 01 00 00 00 00");
    QTest::newRow("another address's reply passed over")
        << QList<QByteArray>{hex("A0 32 B0 07 00 00 00 00 08 A0 32 B0 01 00 00 00 00 03")} << 3
        << true << QByteArray();
    QTest::newRow("only another address's reply")
        << QList<QByteArray>{hex("A0 32 B0 07 00 00 00 00 08")} << 3 << false
        << hex("A0 32 B0 07 00 00 00 00 08");
    // Only the marks and the value are read: not the first byte, nor bytes 3 to 7.
    QTest::newRow("not A0 first") << QList<QByteArray>{hex("00 32 B0 01 00 00 00 00 03")} << 3
                                  << true << QByteArray();
    QTest::newRow("noise before") << QList<QByteArray>{hex("FF FF A0"),
                                                       hex("A0 32 B0 01 00 00 00 00 03")}
                                  << 3 << true << QByteArray();
    // Noise holding the marks is looked at and passed over, and the reply
    // that begins inside its nine bytes is still found.
    QTest::newRow("marks in the noise before")
        << QList<QByteArray>{hex("00 32 B0 00 00"), hex("A0 32 B0 00 00 00 00 00 03 77")} << 3
        << true << hex("77");
    QTest::newRow("the example's zeros")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00 00 09")} << 9 << true << QByteArray();
    // Only the latest 256 bytes are kept: a reply whose start fell out is gone,
    // a reply at the end of a long delivery is found.
    QTest::newRow("start pushed out")
        << QList<QByteArray>{hex("A0 32 B0 01"), QByteArray(300, '\x11'), hex("00 00 00 00 03")}
        << 3 << false << QByteArray();
    QTest::newRow("after a long delivery")
        << QList<QByteArray>{QByteArray(1000, '\x11') + hex("A0 32 B0 01 00 00 00 00 03")} << 3
        << true << QByteArray();
}

void TestScreenProtocol::gatheredReplies() {
    QFETCH(QList<QByteArray>, deliveries);
    QFETCH(int, wanted);
    QFETCH(bool, found);
    QFETCH(QByteArray, left);
    ReplyGatherer g;
    for (const QByteArray& d : deliveries) {
        g.add(d);
        // The bound is checked after each delivery, since a long one must not outgrow it even for
        // a moment between two calls.
        QVERIFY(g.bytes().size() <= ReplyGatherer::Keep);
    }
    QCOMPARE(g.takeSuccess(quint8(wanted)).found, found);
    if (QTest::currentDataTag() != QByteArrayLiteral("start pushed out"))
        QCOMPARE(g.bytes(), left);
    else
        QCOMPARE(g.bytes().size(), ReplyGatherer::Keep);
    // Taken once: the same reply does not confirm twice, and a reply passed
    // over is told once.
    const ReplyGatherer::Search again = g.takeSuccess(quint8(wanted));
    QVERIFY(!again.found || !found);
    QVERIFY(again.passedOver.isEmpty());
}

// The window's "修改成功(n)！" and the command line's confirmation of n read
// a delivery alike: the window judges it from its first byte; the command
// line also looks for a reply that begins further on (a line may put noise or
// a piece of another reply before it), which the window passes over.
void TestScreenProtocol::successReadAlike_data() {
    QTest::addColumn<QByteArray>("delivery");
    QTest::addColumn<int>("window");    // the value announced; -1: none
    QTest::addColumn<int>("confirmed"); // the new address the command line takes; -1: none
    const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
    QTest::newRow("the example") << hex("A0 32 B0 00 00 00 00 00 09") << 9 << 9;
    QTest::newRow("the other mark") << hex("A0 61 B0 00 00 00 00 00 09") << 9 << 9;
    QTest::newRow("any first byte") << hex("00 61 B0 00 00 00 00 00 05") << 5 << 5;
    QTest::newRow("bytes 3 to 7 anything") << hex("A0 32 B0 05 FF 12 34 56 09") << 9 << 9;
    QTest::newRow("more after it") << hex("A0 32 B0 00 00 00 00 00 09 68 00") << 9 << 9;
    QTest::newRow("0x33 is no mark") << hex("A0 33 B0 00 00 00 00 00 09") << -1 << -1;
    QTest::newRow("B1 is no mark") << hex("A0 32 B1 00 00 00 00 00 09") << -1 << -1;
    // The window looks for the mark at position 1 and finds A0 there, so it announces nothing; the
    // gatherer moves on by one byte and finds the reply.
    QTest::newRow("a reply one byte in") << hex("A0 A0 32 B0 00 00 00 00 00 09") << -1 << 9;
}

void TestScreenProtocol::successReadAlike() {
    QFETCH(QByteArray, delivery);
    QFETCH(int, window);
    QFETCH(int, confirmed);
    ReceiveBuffer rx;
    QCOMPARE(rx.take(delivery).success,
             window < 0 ? std::optional<int>() : std::optional<int>(window));
    // Every value a byte could name: only the one the reply names confirms.
    for (int n = 0; n < 256; ++n) {
        // A new gatherer is needed for each n because a successful search takes the reply out.
        // Where confirmed is -1, no n equals it, so all 256 searches must fail.
        ReplyGatherer g;
        g.add(delivery);
        QCOMPARE(g.takeSuccess(quint8(n)).found, n == confirmed);
    }
}

// A line that loses a reply's end puts the next reply's first bytes into
// its nine positions: two pieces, never one confirmation. A whole reply in
// pieces still confirms; one whose end may begin another waits for the
// next bytes, or for quiet.
void TestScreenProtocol::cutShortRepliesNeverAddUp_data() {
    QTest::addColumn<QList<QByteArray>>("deliveries");
    QTest::addColumn<bool>("quiet");   // no more bytes are coming
    QTest::addColumn<int>("confirms"); // the address that is found; -1 none
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QList<int>>("cutShort"); // the values of the replies cut short
    const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
    using L = QList<int>;
    // Six bytes of the first reply and three of the second fill nine positions, and the ninth is
    // the second's B0. Without the check for a reply beginning inside, this would confirm address
    // 176. Losing one or two bytes fewer puts the 32 or 61, or the A0, in that place, as in the
    // rows below.
    QTest::newRow("cut after six, twice")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00"), hex("A0 32 B0 00 00 00")} << true << -1
        << false << L{0xB0};
    QTest::newRow("cut after seven, twice")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00"), hex("A0 32 B0 00 00 00 00")} << true << -1
        << false << L{0x32};
    QTest::newRow("the other mark cut after seven")
        << QList<QByteArray>{hex("A0 61 B0 00 00 00 00"), hex("A0 61 B0 00 00 00 00")} << true << -1
        << false << L{0x61};
    QTest::newRow("cut after eight, twice")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00 00"), hex("A0 32 B0 00 00 00 00 00")} << true
        << -1 << false << L{0xA0};
    // The second reply whole after the first's piece: the second confirms.
    QTest::newRow("a piece, then a whole reply")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00"), hex("A0 32 B0 00 00 00 00 00 05")} << false
        << 5 << false << L{0xB0};
    QTest::newRow("a whole reply in pieces")
        << QList<QByteArray>{hex("A0 32"), hex("B0 00 00"), hex("00 00 00 05")} << false << 5
        << false << L{};
    // A0 at position 8 is a reply naming 160, or a piece before the next:
    // the next bytes tell, or quiet does.
    QTest::newRow("naming 160, more may come")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00 00 A0")} << false << -1 << true << L{};
    QTest::newRow("naming 160, then quiet")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00 00 A0")} << true << 160 << false << L{};
    // The A0 at position 8 is followed by another A0, so the next reply begins at 9 and the first
    // is whole. This settles it without quiet. In the row below 32 B0 follows directly, so the A0
    // belongs to the next reply and the first was cut short.
    QTest::newRow("naming 160, then its repeat")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00 00 A0"), hex("A0 32 B0")} << false << 160
        << false << L{};
    QTest::newRow("a piece ending A0, then the next reply's marks")
        << QList<QByteArray>{hex("A0 32 B0 00 00 00 00 00 A0"), hex("32 B0")} << true << -1 << false
        << L{0xA0};
}

void TestScreenProtocol::cutShortRepliesNeverAddUp() {
    QFETCH(QList<QByteArray>, deliveries);
    QFETCH(bool, quiet);
    QFETCH(int, confirms);
    QFETCH(bool, waiting);
    QFETCH(QList<int>, cutShort);
    // Every address a byte can name: only the one expected is found.
    for (int n = 0; n < 256; ++n) {
        ReplyGatherer g;
        for (const QByteArray& d : deliveries)
            g.add(d);
        const ReplyGatherer::Search search = g.takeSuccess(quint8(n), quiet);
        QCOMPARE(search.found, n == confirms);
        // For the confirmed address only the find is checked; the waiting and cut-short columns
        // describe a search for some other address.
        if (n == confirms) continue;
        QCOMPARE(search.waiting, waiting);
        QList<int> cut;
        for (const quint8 v : search.cutShort)
            cut << v;
        QCOMPARE(cut, cutShort);
    }
}

void TestScreenProtocol::replyTexts() {
    // Each byte is two capital digits and a blank, the last one included, so texts can be joined
    // without running together. An empty delivery leaves the label alone.
    QCOMPARE(replyText(QByteArray::fromHex("A0 90 01")), QStringLiteral("回码：A0 90 01 "));
    QCOMPARE(replyText(QByteArray::fromHex("0a ff")), QStringLiteral("回码：0A FF "));
    QCOMPARE(replyText(QByteArray()), QStringLiteral("回码："));
}

void TestScreenProtocol::radioCommands() {
    QCOMPARE(radio::kind0Attention(), QByteArray::fromHex("25 5E 43 54 53 0D 0A"));
    // The first kind carries the channel as its character, 35 for '5'. The second takes the same
    // character but sends its value, 09 for '9'.
    QCOMPARE(radio::kind0Channel('5'), QByteArray::fromHex("58 44 3A 35 0D 0A"));
    // The ninth byte after the first is a sum that leaves out 55 AA: 06 + 07 + 09 = 16. For the
    // character below '0' the value wraps to FF, and 06 + 07 + FF = 0x10C leaves 0C.
    QCOMPARE(radio::kind1Channel('9'), QByteArray::fromHex("55 AA 06 07 09 00 00 00 00 16"));
    QCOMPARE(radio::kind1Channel('1'), QByteArray::fromHex("55 AA 06 07 01 00 00 00 00 0E"));
    QCOMPARE(radio::kind1Channel('0' - 1), QByteArray::fromHex("55 AA 06 07 FF 00 00 00 00 0C"));
    // Here the sum starts from the leading 6C and stands before the closing 16: 6C + 02 + 08 + 30
    // + 01 = A7. The setting takes a number, not a character.
    QCOMPARE(radio::kind2Query(), QByteArray::fromHex("6C 02 08 30 01 A7 16"));
    QCOMPARE(radio::kind2Setting(3), QByteArray::fromHex("6C 03 08 02 23 03 9F 16"));
    const QByteArray replyA = QByteArray::fromHex("6C 05 08 30 00 00 00 00 11 22 33 F1 16");
    // The three given bytes are combined by exclusive or with positions 8 to 10 of the reply, and
    // those reply bytes follow unchanged: 5A with 11 gives 4B, A5 with 22 gives 87, FF with 33
    // gives CC. The sum, 0x2B4, is sent as B4.
    QCOMPARE(radio::kind2Answer(replyA, {0x5A, 0xA5, 0xFF}).toHex(' '),
             QByteArray::fromHex("6C 08 08 31 03 4B 87 CC 11 22 33 B4 16").toHex(' '));
}

// The APPLESS form creates no application object, which is enough while the tests only call
// functions on bytes; a test needing an event loop would need another main.
QTEST_APPLESS_MAIN(TestScreenProtocol)
#include "tst_screenprotocol.moc"
