#include "link/fields.h"

#include "protocol/conversion.h"
#include "protocol/gbk.h"
#include "protocol/screenframe.h"
#include "protocol/messageframe.h"

namespace winscreen {

const std::array<QString, 5> ColourFieldNames = {
    QStringLiteral("窗口号颜色"), QStringLiteral("呼叫内容颜色（汉字）"), QStringLiteral("呼叫内容颜色（字符）"),
    QStringLiteral("背景显示颜色（窗口）"), QStringLiteral("背景显示颜色（内容）")};

MessageRequest messageRequestOf(const MessageFields& f) {
    MessageRequest r;
    r.address = f.address;
    r.command = f.command;
    r.boardType = f.boardType;
    r.textCells = frame::cellsOfDots(strToInt(f.length));
    r.chineseColour = colourCodeOf(f.chineseColour);
    r.asciiColour = colourCodeOf(f.asciiColour);
    r.reserved = reservedCells(f.windowKind, f.command);
    r.alignment = f.alignment;
    r.text = toGbk(f.text);
    return r;
}

ParameterResult parameterValuesOf(const ParameterFields& f) {
    // Every field is converted before anything is sent, in the window's order.
    ParameterResult result;
    ParameterValues& v = result.values;
    v.address = strToInt(f.address);
    v.newAddress = strToInt(f.newAddress);
    v.windowNumber = strToInt(f.window);
    v.textCells = frame::cellsOfDots(strToInt(f.length));
    v.oePolarity = f.oe;
    v.dataPolarity = f.dataPolarity;
    v.latch = f.latch;
    std::array<quint8, 5> digits{};
    for (int i = 0; i < 5; ++i) {
        const std::optional<quint8> digit = fieldDigit(f.colours[size_t(i)]);
        if (!digit) {
            result.emptyColour = i; // an empty field has no digit: the frame is refused
            return result;
        }
        digits[size_t(i)] = *digit;
    }
    v.setColours({digits[0], digits[1], digits[2], digits[3], digits[4]});
    v.speed = strToInt(f.speed);
    return result;
}

int checkedInteger(const QString& field, const QString& text, FieldRange range) {
    int value = 0;
    try {
        value = strToInt(text);
    } catch (const ConversionError&) {
        throw FieldRefusal{field, FieldWords::tr("'%1' is not a valid integer value").arg(text)};
    }
    if (value < range.low || value > range.high)
        throw FieldRefusal{field, FieldWords::tr("%1 to %2, not %3").arg(range.low).arg(range.high).arg(value)};
    return value;
}

int checkedCode(const QString& field, const QString& text, FieldRange range, QChar separator) {
    const QString t = text.trimmed();
    const bool digitFirst = !t.isEmpty() && t[0] >= u'0' && t[0] <= u'9';
    if (t.isEmpty())
        throw FieldRefusal{field, FieldWords::tr("empty")};
    if (!digitFirst || (t.size() > 1 && t[1] != separator))
        throw FieldRefusal{field, FieldWords::tr("a digit %1 to %2 (or \"%1%3...\"), not '%4'")
                                      .arg(range.low).arg(range.high).arg(separator).arg(t)};
    const int code = t[0].unicode() - u'0';
    if (code < range.low || code > range.high)
        throw FieldRefusal{field, FieldWords::tr("%1 to %2, not %3").arg(range.low).arg(range.high).arg(code)};
    return code;
}

int checkedBoard(const QString& field, const QString& text) {
    if (text == QLatin1String("dual"))
        return 2;
    if (text == QLatin1String("full"))
        return 3;
    throw FieldRefusal{field, FieldWords::tr("dual or full, not '%1'").arg(text)};
}

QString checkedText(const QString& field, const QString& text) {
    if (const QString missing = notInGbk(text); !missing.isEmpty())
        throw FieldRefusal{field, FieldWords::tr("the screens' code page (GBK) has no '%1'").arg(missing)};
    return text;
}

MessageRequest checkedMessage(const MessageOptions& o) {
    MessageFields f;
    f.address = quint8(checkedInteger(QStringLiteral("address"), o.address, AddressRange));
    f.command = o.command;
    f.boardType = checkedBoard(QStringLiteral("board"), o.board);
    const FieldRange colours = f.boardType == 2 ? DualColourRange : ColourRange;
    f.length = QString::number(checkedInteger(QStringLiteral("length"), o.length, LengthRange));
    f.chineseColour = QString::number(checkedCode(QStringLiteral("chinese-colour"), o.chineseColour, colours));
    f.asciiColour = QString::number(checkedCode(QStringLiteral("ascii-colour"), o.asciiColour, colours));
    f.windowKind = QString::number(checkedCode(QStringLiteral("window-kind"), o.windowKind, WindowKindRange));
    f.alignment = o.centred ? Alignment::Centre : Alignment::Left;
    f.text = checkedText(o.textField, o.text);
    if (o.command == frame::LowerTemporary)
        f.text = fillCallTemplate(f.text, checkedInteger(QStringLiteral("call-number"), o.callNumber, CallNumberRange));
    const MessageRequest request = messageRequestOf(f);
    const MessageFrame built = buildMessageFrame(request);
    if (built.status == MessageFrame::Status::TooLong)
        throw FieldRefusal{o.textField, FieldWords::tr("too long for a frame: %1 data bytes, at most %2")
                                            .arg(built.dataLength).arg(frame::MaxData)};
    return request;
}

std::optional<QString> glyphShortfall(const LoadedGlyph& loaded) {
    const int have = loaded.glyph.valuesParsed(), need = loaded.kind.count;
    if (have >= need)
        return std::nullopt;
    return FieldWords::tr("%1 holds %2 values, the glyph needs %3").arg(loaded.path).arg(have).arg(need);
}

ParameterValues checkedParameters(const ParameterFields& f) {
    // Each option on its own first, so that a refusal names it.
    checkedInteger(QStringLiteral("address"), f.address, AddressRange);
    checkedInteger(QStringLiteral("new-address"), f.newAddress, AddressRange);
    checkedInteger(QStringLiteral("window"), f.window, WindowNumberRange);
    checkedInteger(QStringLiteral("length"), f.length, LengthRange);
    checkedInteger(QStringLiteral("speed"), f.speed, SpeedRange);
    static const char* const Names[] = {"window-colour", "chinese-call-colour", "ascii-call-colour",
                                        "window-background", "content-background"};
    for (int i = 0; i < 5; ++i)
        checkedCode(QLatin1String(Names[i]), f.colours[size_t(i)], i < 3 ? ColourRange : BackgroundRange);
    return parameterValuesOf(f).values;
}

} // namespace winscreen
