#include "rules/fieldrules.h"

#include "link/fields.h"

#include "text/conversion.h"
#include "text/escape.h"
#include "text/gbk.h"

namespace winscreen {

namespace {

// An item's words as compared: no blanks, half-width parentheses ("红色",
// "32点阵(圆)"); the window's design-time items are the short forms ("红").
QString listWords(const QString& words) {
    QString w = words;
    w.replace(u'（', u'(').replace(u'）', u')');
    w.remove(u' ');
    return w;
}

} // namespace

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
        // The cell as typed, not the digit read from it ("not 4=32点阵").
        throw FieldRefusal{
            field, FieldWords::tr("%1 to %2, not %3").arg(range.low).arg(range.high).arg(t)};
    // An item's words after its digit must be this list's ("3=红绿" as a
    // colour): an item copied from another list ("3=32点阵(圆)") is refused.
    if (const QStringList items = listItemsOf(field); !items.isEmpty() && t.size() > 2) {
        const QString said = listWords(t.mid(2));
        bool known = false;
        for (const QString& item : items)
            if (item.size() > 2 && item[0] == t[0] && listWords(item.mid(2)).startsWith(said))
                known = true;
        if (!known)
            throw FieldRefusal{field, FieldWords::tr("'%1' is not one of this column's items (%2)")
                                          .arg(t, items.join(QStringLiteral(", ")))};
    }
    return code;
}

QStringList listItemsOf(const QString& field) {
    if (field == QLatin1String("glyph-kind") || field == QLatin1String("kind"))
        return GlyphKindItems;
    if (field == QLatin1String("window-kind")) return WindowKindItems;
    if (field.endsWith(QLatin1String("-colour"))) return FullColourItems;
    if (field == QLatin1String("board")) return {DualBoardWords, FullBoardWords};
    return {};
}

int checkedBoard(const QString& field, const QString& text) {
    // Its name, or the window's caption for it (a sheet headed in Chinese).
    if (text == QLatin1String("dual") || text == DualBoardWords) return 2;
    if (text == QLatin1String("full") || text == FullBoardWords) return 3;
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
