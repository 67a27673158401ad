#include "link/fields.h"

#include "protocol/conversion.h"
#include "protocol/gbk.h"
#include "protocol/screenframe.h"

namespace winscreen {

const std::array<QString, 5> ColourFieldNames = {
    QStringLiteral("窗口号颜色"), QStringLiteral("呼叫内容颜色（汉字）"), QStringLiteral("呼叫内容颜色（字符）"),
    QStringLiteral("背景显示颜色（窗口）"), QStringLiteral("背景显示颜色（内容）")};

MessageRequest messageRequestOf(const MessageFields& f) {
    MessageRequest r;
    r.address = low8(strToInt(f.address));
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

} // namespace winscreen
