/*
 * Builds and reads the 17-byte parameter frame. The array in buildParameterFrame is in the order
 * of the line, and readParameterFrame picks the values out by those same positions, so a change to
 * one needs the matching change in the other. Both run parameterCheck over the first sixteen
 * bytes, and the reader refuses a frame whose size, header, command or sum differs.
 */
#include "protocol/parameterframe.h"

#include "protocol/screenframe.h"
#include "text/conversion.h"

namespace winscreen {

QByteArray buildParameterFrame(const ParameterValues& values) {
    const quint8 bytes[ParameterFrameSize - 1] = {
        frame::Header0,
        frame::Header1,
        low8(values.address),
        frame::ParametersCommand,
        0x00,
        0x0A, // ten data bytes follow
        low8(values.newAddress),
        low8(values.textCells),
        low8(values.windowNumber),
        values.windowColour,
        static_cast<quint8>((values.oePolarity ? 0x10 : 0) + (values.dataPolarity ? 0x01 : 0)),
        values.backgrounds,
        values.contentColours,
        low8(values.speed),
        static_cast<quint8>(values.latch ? 1 : 0),
        0x10,
    };
    // The length is passed because the bytes contain a zero, which would end a C string early.
    QByteArray f(reinterpret_cast<const char*>(bytes), sizeof bytes);
    f.append(static_cast<char>(parameterCheck(f)));
    return f;
}

quint8 parameterCheck(const QByteArray& frameWithoutCheck) {
    return frame::sum8(frameWithoutCheck);
}

// Backgrounds 3 and 2 pack into 3 * 16 + 2 = 50, and colours() gets them back as 50 >> 4 and 50 &
// 15. asciiCall must stay below 8 and contentBackground below 16, or they run into the digit
// above.
void ParameterValues::setColours(const ColourDigits& c) {
    windowColour = c.window;
    contentColours = static_cast<quint8>(c.chineseCall * 8 + c.asciiCall);
    backgrounds = static_cast<quint8>(c.windowBackground * 16 + c.contentBackground);
}

ColourDigits ParameterValues::colours() const {
    return {windowColour, static_cast<quint8>(contentColours >> 3),
            static_cast<quint8>(contentColours & 7), static_cast<quint8>(backgrounds >> 4),
            static_cast<quint8>(backgrounds & 15)};
}

std::optional<ParameterValues> readParameterFrame(const QByteArray& f) {
    if (f.size() != ParameterFrameSize || static_cast<quint8>(f[0]) != frame::Header0 ||
        static_cast<quint8>(f[1]) != frame::Header1 ||
        static_cast<quint8>(f[3]) != frame::ParametersCommand ||
        parameterCheck(f.left(ParameterFrameSize - 1)) != static_cast<quint8>(f[16]))
        return std::nullopt;
    auto at = [&](int i) { return static_cast<quint8>(f[i]); };
    // Numbers come back as their low 8 bits: a textCells of 300 is read as 44.
    ParameterValues values;
    values.address = at(2);
    values.newAddress = at(6);
    values.textCells = at(7);
    values.windowNumber = at(8);
    values.windowColour = at(9);
    values.oePolarity = at(10) & 0x10;
    values.dataPolarity = at(10) & 0x01;
    values.backgrounds = at(11);
    values.contentColours = at(12);
    values.speed = at(13);
    values.latch = at(14) != 0;
    return values;
}

} // namespace winscreen
