/*
 * Turns what stands in the window's fields into values for the frame code, holding no state and
 * sending nothing. Boxes are read by their first character alone, numbers go through strToInt, and
 * message text is converted to GBK. messageRequestOf and parameterValuesOf gather these small
 * conversions into one request each. They differ on colours: a message falls back to code 1, while
 * a parameter set keeps whatever digit is typed and stops at an empty field.
 */
#include "link/fields.h"

#include "protocol/messageframe.h"
#include "protocol/screenframe.h"
#include "text/conversion.h"
#include "text/gbk.h"

namespace winscreen {

// The digit before "=" is what the readers below decode, so the wording after it can change but
// the digit cannot.
const QStringList DualColourItems = {QStringLiteral("1=红色"), QStringLiteral("2=绿色"),
                                     QStringLiteral("3=红绿")};
const QStringList FullColourItems = {QStringLiteral("1=红色"), QStringLiteral("2=绿色"),
                                     QStringLiteral("3=红绿"), QStringLiteral("4=蓝色"),
                                     QStringLiteral("5=红蓝"), QStringLiteral("6=绿蓝"),
                                     QStringLiteral("7=白色")};
const QStringList GlyphKindItems = {QStringLiteral("0=16点阵(上)"), QStringLiteral("1=24点阵"),
                                    QStringLiteral("2=32点阵(圆)"), QStringLiteral("3=32点阵(方)")};
const QStringList WindowKindItems = {QStringLiteral("0=无窗口号"), QStringLiteral("1=16点阵(上)"),
                                     QStringLiteral("2=24点阵"), QStringLiteral("3=32点阵(圆)"),
                                     QStringLiteral("4=32点阵(方)")};

int colourCodeOf(const QString& boxText) {
    if (boxText.isEmpty()) return 1;
    const char16_t c = boxText.front().unicode();
    // "0", "8" and "x" all give 1, so a message colour is within 1 to 7 whatever the box holds.
    return (c >= u'1' && c <= u'7') ? c - u'0' : 1;
}

WindowNumberSize windowNumberSizeOfBox(const QString& boxText) {
    switch (boxText.isEmpty() ? u'\0' : boxText.front().unicode()) {
    case u'1':
        return WindowNumberSize::Dots16;
    case u'2':
        return WindowNumberSize::Dots24;
    case u'3':
        return WindowNumberSize::Round32;
    case u'4':
        return WindowNumberSize::Square32;
    default:
        return WindowNumberSize::None;
    }
}

int reservedCellsOfBox(const QString& windowNumberBoxText, quint8 command) {
    return reservedCells(windowNumberSizeOfBox(windowNumberBoxText), command);
}

GlyphSize glyphSizeOfBox(const QString& sizeBoxText) {
    // An empty text is read as a null character, which matches no case and so ends as Other
    // without front() being called on it.
    switch (sizeBoxText.isEmpty() ? u'\0' : sizeBoxText.front().unicode()) {
    case u'0':
        return GlyphSize::Dots16;
    case u'1':
        return GlyphSize::Dots24;
    case u'2':
        return GlyphSize::Round32;
    case u'3':
        return GlyphSize::Square32;
    default:
        return GlyphSize::Other;
    }
}

GlyphKind glyphKindOfBox(const QString& sizeBoxText, const QString& windowNumberText) {
    return glyphKind(glyphSizeOfBox(sizeBoxText), windowNumberText);
}

std::optional<quint8> fieldDigit(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // The field's first byte in the window's code page.
    const QByteArray bytes = toGbk(text.left(text.front().isHighSurrogate() ? 2 : 1));
    // No range is checked and the subtraction wraps on 8 bits: "9" gives 9, a space (32) gives
    // 240. A character of two bytes counts by its first byte only.
    return static_cast<quint8>(static_cast<quint8>(bytes.at(0)) - '0');
}

// emptyColour is an index into this list, so its order must stay that of ParameterFields::colours.
const std::array<QString, 5> ColourFieldNames = {
    QStringLiteral("窗口号颜色"), QStringLiteral("呼叫内容颜色（汉字）"),
    QStringLiteral("呼叫内容颜色（字符）"), QStringLiteral("背景显示颜色（窗口）"),
    QStringLiteral("背景显示颜色（内容）")};

MessageRequest messageRequestOf(const MessageFields& f) {
    MessageRequest r;
    r.address = f.address;
    r.command = f.command;
    r.boardType = f.boardType;
    r.textCells = frame::cellsOfDots(strToInt(f.length));
    r.chineseColour = colourCodeOf(f.chineseColour);
    r.asciiColour = colourCodeOf(f.asciiColour);
    // The command matters as well as the box, so the same window kind need not keep the same cells
    // in each message.
    r.reserved = reservedCellsOfBox(f.windowKind, f.command);
    r.alignment = f.alignment;
    r.text = toGbk(f.text);
    return r;
}

ParameterResult parameterValuesOf(const ParameterFields& f) {
    // Every field is converted before anything is sent, in the window's order.
    ParameterResult result;
    ParameterValues& values = result.values;
    values.address = strToInt(f.address);
    values.newAddress = strToInt(f.newAddress);
    values.windowNumber = strToInt(f.window);
    values.textCells = frame::cellsOfDots(strToInt(f.length));
    values.oePolarity = f.oe;
    values.dataPolarity = f.dataPolarity;
    values.latch = f.latch;
    std::array<quint8, 5> digits{};
    for (int i = 0; i < 5; ++i) {
        const std::optional<quint8> digit = fieldDigit(f.colours[size_t(i)]);
        if (!digit) {
            // With colours[1] empty this returns 1; setColours and the speed conversion are
            // skipped, so a bad speed goes unreported until the colours are filled.
            result.emptyColour = i; // an empty field has no digit: the frame is refused
            return result;
        }
        digits[size_t(i)] = *digit;
    }
    values.setColours({digits[0], digits[1], digits[2], digits[3], digits[4]});
    values.speed = strToInt(f.speed);
    return result;
}

} // namespace winscreen
