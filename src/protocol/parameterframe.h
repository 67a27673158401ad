#pragma once
// The parameter frame (command 0xB1): 17 bytes that give a screen its new
// address, length, window number and colours, scroll speed and board flags,
// closed by the sum of the sixteen bytes before it (header included).

#include <QByteArray>
#include <QString>

#include <optional>

namespace winscreen {

// The five colour digits of a screen's parameters, as the operator gives them.
struct ColourDigits {
    quint8 window = 1;            // the window number
    quint8 chineseCall = 1;       // call texts, Chinese characters
    quint8 asciiCall = 1;         // call texts, other characters
    quint8 windowBackground = 0;  // behind the window number
    quint8 contentBackground = 0; // behind the texts
    bool operator==(const ColourDigits&) const = default;
};

struct ParameterValues {
    int address = 1; // the screen that takes the parameters
    int newAddress = 2;
    int textCells = 16; // screen length in dots div 8
    int windowNumber = 0;
    quint8 windowColour = 1; // colour code of the window number
    bool oePolarity = false, dataPolarity = false, latch = false;
    quint8 backgrounds = 0;    // window-number background * 16 + content background
    quint8 contentColours = 9; // Chinese colour * 8 + ASCII colour
    int speed = 1;

    // The colour bytes from the five digits, and back: the one place where
    // they are packed (calls * 8 + other, backgrounds * 16 + content).
    void setColours(const ColourDigits& colours);
    ColourDigits colours() const;
};

constexpr int ParameterFrameSize = 17;

// Every number enters its byte as its low 8 bits; nothing is range-checked.
QByteArray buildParameterFrame(const ParameterValues& values);

// The sum of the sixteen bytes before the check byte, modulo 256.
quint8 parameterCheck(const QByteArray& frameWithoutCheck);

// A parameter frame as a screen reads it: the 17 bytes with a true sum.
std::optional<ParameterValues> readParameterFrame(const QByteArray& frame);

} // namespace winscreen
