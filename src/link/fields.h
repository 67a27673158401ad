#pragma once
// The window's conversions: how the texts of its fields and boxes become a
// request, integers as the window converts them (strToInt, low 8 bits in a
// frame), colours and kinds by their first character. Each throws
// ConversionError where the window's field does. The command line's and the
// sheet's stricter rules stand in rules/.

#include "protocol/glyph.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/screenframe.h"

#include <optional>

#include <QString>
#include <QStringList>

#include <array>

namespace winscreen {

// The items of the window's lists, which a site sheet's template offers too:
// the colours of a full-colour board (a dual-colour board has the first
// three), the box "窗口号点阵" (glyph kinds 0-3) and the box "窗口号" (window
// kinds 0-4).
extern const QStringList DualColourItems;
extern const QStringList FullColourItems;
extern const QStringList GlyphKindItems;
extern const QStringList WindowKindItems;

// The window's boxes read as the frames' codes, each by the first character
// of its text.
// Colour code 1..7 of a colour box ("2=绿色" gives 2); an empty text or any
// other first character counts as 1 (red).
int colourCodeOf(const QString& boxText);
// The box "窗口号": '0' none, '1' 16 dots (upper line only), '2' 24 dots, '3'
// 32 dots round, '4' 32 dots square; any other first character, or none, is None.
WindowNumberSize windowNumberSizeOfBox(const QString& boxText);
// The box's item index for a size (0 none ... 4 square).
constexpr int boxIndexOf(WindowNumberSize size) {
    return static_cast<int>(size);
}
// The cells kept for the window number that the box names.
int reservedCellsOfBox(const QString& windowNumberBoxText, quint8 command);
// The box "窗口号点阵": '0' 16 dots, '1' 24 dots, '2' 32 dots round, '3' 32
// dots square; any other first character (or none) is Other.
GlyphSize glyphSizeOfBox(const QString& sizeBoxText);
// The glyph file of the size box's text and the window number as typed.
GlyphKind glyphKindOfBox(const QString& sizeBoxText, const QString& windowNumberText);
// The digit of a one-character field: its first character's code minus '0'
// in the window's code page, on 8 bits ('A' gives 17). nullopt for an empty text.
std::optional<quint8> fieldDigit(const QString& text);

struct MessageFields {
    quint8 address = 254; // "屏地址：", converted first by the caller
    quint8 command = frame::UpperStored;
    int boardType = 2;                      // 2 dual-colour, 3 full-colour
    QString length = QStringLiteral("128"); // "屏长度" in dots
    QString chineseColour = QStringLiteral("1=红色");
    QString asciiColour = QStringLiteral("1=红色");
    QString windowKind = QStringLiteral("0=无窗口号");
    Alignment alignment = Alignment::Left;
    QString text; // "@X" already replaced in a call text
};
// The length is converted here (the address before it, by the caller, as the window reads them).
MessageRequest messageRequestOf(const MessageFields& fields);

struct ParameterFields {
    QString address = QStringLiteral("1");    // "原屏地址"
    QString newAddress = QStringLiteral("2"); // "新屏地址"
    QString window = QStringLiteral("0");     // "新窗口号"
    QString length = QStringLiteral("128");
    // The five colour digits: window number, call Chinese, call other,
    // window background, content background.
    std::array<QString, 5> colours = {QStringLiteral("1=红色"), QStringLiteral("1"),
                                      QStringLiteral("1"), QStringLiteral("0"),
                                      QStringLiteral("0")};
    QString speed = QStringLiteral("1");
    bool oe = false, dataPolarity = false, latch = false;
};
// The colour fields' names, as the window's message names an empty one.
extern const std::array<QString, 5> ColourFieldNames;
struct ParameterResult {
    ParameterValues values; // complete without an empty colour; else up to the length and the flags
    std::optional<int> emptyColour; // the first colour field that is empty: the frame is refused
};
ParameterResult parameterValuesOf(const ParameterFields& fields);

} // namespace winscreen
