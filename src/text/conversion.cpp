/*
 * Turns a field's text into a 32-bit integer in one pass over blanks, sign, base prefix and
 * digits, and throws at the first thing that does not fit. The digit helper answers -1 for a
 * character outside the base, which ends the pass as an error.
 */
#include "text/conversion.h"

#include <limits>

namespace winscreen {

ConversionError::ConversionError(const QString& text)
    : PlatformError(QStringLiteral("'%1' is not a valid integer value").arg(text)) {}

namespace {

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

} // namespace

int strToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits behind it ("-", "$", "0x") ends here.
    if (i >= n) throw ConversionError(text);

    // Hexadecimal texts may fill all 32 bits ($FFFFFFFF is -1), decimal ones must fit.
    const qint64 limit =
        base == 16 ? 0xFFFFFFFFLL : qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0) throw ConversionError(text);
        value = value * base + d;
        // Checked after each digit, so the qint64 cannot overflow however long the text is.
        if (value > limit) throw ConversionError(text);
    }
    const auto bits = static_cast<quint32>(value);
    const int result = static_cast<int>(bits);
    // Unsigned negation wraps by definition: "-2147483648" works, and "-$FFFFFFFF" gives 1.
    return negative ? static_cast<int>(0u - bits) : result;
}

} // namespace winscreen
