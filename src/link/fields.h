#pragma once
// The rules by which the operator's texts become a request, the same for the
// window's fields and the command line's options: integers as the window
// converts them (strToInt, low 8 bits in a frame), colours and kinds by their
// first character. Each throws ConversionError where the window's field does.

#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"

#include <QString>

#include <array>

namespace winscreen {

struct MessageFields {
    QString address = QStringLiteral("254"); // "屏地址："
    quint8 command = 0xA2;
    int boardType = 2;                       // 2 dual-colour, 3 full-colour
    QString length = QStringLiteral("128");  // "屏长度" in dots
    QString chineseColour = QStringLiteral("1=红色");
    QString asciiColour = QStringLiteral("1=红色");
    QString windowKind = QStringLiteral("0=无窗口号");
    Alignment alignment = Alignment::Left;
    QString text;                            // "@X" already replaced in a call text
};
// The address is read first, then the length (as the window reads them).
MessageRequest messageRequestOf(const MessageFields& fields);

struct ParameterFields {
    QString address = QStringLiteral("1");    // "原屏地址"
    QString newAddress = QStringLiteral("2"); // "新屏地址"
    QString window = QStringLiteral("0");     // "新窗口号"
    QString length = QStringLiteral("128");
    // The five colour digits: window number, call Chinese, call other,
    // window background, content background.
    std::array<QString, 5> colours = {QStringLiteral("1=红色"), QStringLiteral("1"), QStringLiteral("1"),
                                      QStringLiteral("0"), QStringLiteral("0")};
    QString speed = QStringLiteral("1");
    bool oe = false, dataPolarity = false, latch = false;
};
// The colour fields' names, as the window's message names an empty one.
extern const std::array<QString, 5> ColourFieldNames;
struct ParameterResult {
    ParameterValues values; // complete when emptyColour < 0; else up to the length and the flags
    int emptyColour = -1;   // the first colour field that is empty: the frame is refused
};
ParameterResult parameterValuesOf(const ParameterFields& fields);

} // namespace winscreen
