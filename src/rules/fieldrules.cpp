#include "rules/fieldrules.h"

#include "text/conversion.h"
#include "text/escape.h"
#include "text/gbk.h"

namespace winscreen {

int checkedInteger(const QString& field, const QString& text, FieldRange range) {
    int value = 0;
    try {
        value = strToInt(text);
    } catch (const ConversionError&) {
        throw FieldRefusal{field, FieldWords::tr("'%1' is not a valid integer value").arg(text)};
    }
    if (value < range.low || value > range.high)
        throw FieldRefusal{
            field, FieldWords::tr("%1 to %2, not %3").arg(range.low).arg(range.high).arg(value)};
    return value;
}

int checkedCode(const QString& field, const QString& text, FieldRange range, QChar separator) {
    const QString t = text.trimmed();
    const bool digitFirst = !t.isEmpty() && t[0] >= u'0' && t[0] <= u'9';
    if (t.isEmpty()) throw FieldRefusal{field, FieldWords::tr("empty")};
    if (!digitFirst || (t.size() > 1 && t[1] != separator))
        throw FieldRefusal{field, FieldWords::tr("a digit %1 to %2 (or \"%1%3...\"), not '%4'")
                                      .arg(range.low)
                                      .arg(range.high)
                                      .arg(separator)
                                      .arg(t)};
    const int code = t[0].unicode() - u'0';
    if (code < range.low || code > range.high)
        throw FieldRefusal{
            field, FieldWords::tr("%1 to %2, not %3").arg(range.low).arg(range.high).arg(code)};
    return code;
}

int checkedBoard(const QString& field, const QString& text) {
    if (text == QLatin1String("dual")) return 2;
    if (text == QLatin1String("full")) return 3;
    throw FieldRefusal{field, FieldWords::tr("dual or full, not '%1'").arg(text)};
}

QString checkedText(const QString& field, const QString& text) {
    // The screens draw characters; a control character (a line feed, ESC,
    // NUL …) would go into the frame as a byte no screen can show.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const char16_t c = text[i].unicode(); c < 0x20 || (c >= 0x7F && c < 0xA0))
            throw FieldRefusal{
                field,
                FieldWords::tr("a control character (%1) at character %2: a screen cannot show it")
                    .arg(escapedControls(QString(text[i])))
                    .arg(i + 1)};
    if (const QString missing = notInGbk(text); !missing.isEmpty())
        throw FieldRefusal{field,
                           FieldWords::tr("the screens' code page (GBK) has no '%1'").arg(missing)};
    return text;
}

bool isYes(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("true") ||
           t == QLatin1String("x");
}

} // namespace winscreen
