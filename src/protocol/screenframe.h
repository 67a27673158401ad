#pragma once
// Conventions shared by every frame sent to an LED window screen:
//   A0 90 | address | command | attribute | N | N data bytes | check
// A frame with N data bytes is N + 7 bytes long.

#include <QByteArrayView>
#include <QtGlobal>

namespace winscreen::frame {

constexpr quint8 Header0 = 0xA0;
constexpr quint8 Header1 = 0x90;
constexpr int Overhead = 7;  // header (2), address, command, attribute, N, check
constexpr int MaxData = 255; // the length byte holds N

// Command bytes.
constexpr quint8 UpperStored = 0xA2;       // upper line, power-on text kept by the screen
constexpr quint8 UpperTemporary = 0xA3;    // upper line, temporary text (promotion)
constexpr quint8 LowerStored = 0xA4;       // lower line, power-on text kept by the screen
constexpr quint8 LowerTemporary = 0xA5;    // lower line, temporary text (call)
constexpr quint8 ParametersCommand = 0xB1; // screen parameters
constexpr quint8 GlyphHeader = 0xA0;       // window-number glyph upload

constexpr bool isMessageCommand(quint8 command) {
    return command >= UpperStored && command <= LowerTemporary;
}

// A text cell is 8 dots wide: one text byte fills one cell.
constexpr int DotsPerCell = 8;
constexpr int cellsOfDots(int dots) {
    return dots / DotsPerCell;
}
constexpr int dotsOfCells(int cells) {
    return cells * DotsPerCell;
}

// The whole length of a message frame whose length byte says n.
constexpr int messageFrameLength(int n) {
    return n + Overhead;
}

// The two check bytes in use: the low 8 bits of the sum of the bytes (the
// parameter frame, the radio modules' commands) and their exclusive-or (the
// message frame).
constexpr quint8 sum8(QByteArrayView bytes) {
    quint8 sum = 0;
    for (const char b : bytes)
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    return sum;
}
constexpr quint8 xor8(QByteArrayView bytes) {
    quint8 check = 0;
    for (const char b : bytes)
        check = static_cast<quint8>(check ^ static_cast<quint8>(b));
    return check;
}

} // namespace winscreen::frame
