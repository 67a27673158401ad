// Integer conversion of field texts.

#include "text/conversion.h"

#include <QTest>

using namespace winscreen;

// Checks strToInt from both sides, with texts it must convert and texts it must reject, then the
// narrowing done by low8. Qt Test pairs each _data slot with the slot of the same name without
// that suffix and runs the latter once per row, so the names must stay in step.
class TestConversion : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void low8();
};

void TestConversion::accepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("254") << 254;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
    QTest::newRow("negative") << QStringLiteral("-3") << -3;
    QTest::newRow("plus sign") << QStringLiteral("+12") << 12;
    QTest::newRow("leading blanks") << QStringLiteral("  42") << 42;
    QTest::newRow("dollar hex") << QStringLiteral("$1F") << 31;
    QTest::newRow("0x hex") << QStringLiteral("0x80") << 128;
    QTest::newRow("0X hex") << QStringLiteral("0XfE") << 254;
    QTest::newRow("largest") << QStringLiteral("2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and the row's type must
    // match the int column.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << int(-2147483647 - 1);
    // Hex is taken as a 32-bit pattern, so all bits set gives -1, whereas decimal 2147483648 is
    // refused below.
    QTest::newRow("hex fills 32 bits") << QStringLiteral("$FFFFFFFF") << -1;
}

void TestConversion::accepted() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(strToInt(text), value);
}

void TestConversion::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral(" ");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("trailing letter") << QStringLiteral("12a");
    // Blanks are tolerated only in front: "  42" converts, "12 " does not.
    QTest::newRow("trailing blank") << QStringLiteral("12 ");
    QTest::newRow("too large") << QStringLiteral("99999999999");
    QTest::newRow("just too large") << QStringLiteral("2147483648");
    QTest::newRow("full-width digits") << QStringLiteral("１２");
    QTest::newRow("sign alone") << QStringLiteral("-");
    QTest::newRow("hex prefix alone") << QStringLiteral("0x");
    QTest::newRow("decimal point") << QStringLiteral("1.5");
}

void TestConversion::refused() {
    QFETCH(QString, text);
    try {
        strToInt(text);
        // Reached only if strToInt returned normally; QFAIL then records the failure.
        QFAIL("no error raised");
    } catch (const ConversionError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestConversion::low8() {
    // 300 is 0x12C, so the low byte is 0x2C. The namespace is spelled out because the slot low8
    // hides the function inside this class.
    QCOMPARE(winscreen::low8(300), quint8(0x2C));
    QCOMPARE(winscreen::low8(255), quint8(0xFF));
    QCOMPARE(winscreen::low8(-1), quint8(0xFF));
    QCOMPARE(winscreen::low8(256), quint8(0x00));
}

QTEST_APPLESS_MAIN(TestConversion)
#include "tst_conversion.moc"
