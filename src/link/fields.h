#pragma once
// The rules by which the operator's texts become a request, the same for the
// window's fields and the command line's options: integers as the window
// converts them (strToInt, low 8 bits in a frame), colours and kinds by their
// first character. Each throws ConversionError where the window's field does.

#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "link/screenlink.h"

#include <optional>

#include <QCoreApplication>
#include <QString>

#include <array>

namespace winscreen {

struct MessageFields {
    quint8 address = 254;                    // "屏地址：", converted first by the caller
    quint8 command = 0xA2;
    int boardType = 2;                       // 2 dual-colour, 3 full-colour
    QString length = QStringLiteral("128");  // "屏长度" in dots
    QString chineseColour = QStringLiteral("1=红色");
    QString asciiColour = QStringLiteral("1=红色");
    QString windowKind = QStringLiteral("0=无窗口号");
    Alignment alignment = Alignment::Left;
    QString text;                            // "@X" already replaced in a call text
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
    std::array<QString, 5> colours = {QStringLiteral("1=红色"), QStringLiteral("1"), QStringLiteral("1"),
                                      QStringLiteral("0"), QStringLiteral("0")};
    QString speed = QStringLiteral("1");
    bool oe = false, dataPolarity = false, latch = false;
};
// The colour fields' names, as the window's message names an empty one.
extern const std::array<QString, 5> ColourFieldNames;
struct ParameterResult {
    ParameterValues values;           // complete without an empty colour; else up to the length and the flags
    std::optional<int> emptyColour; // the first colour field that is empty: the frame is refused
};
ParameterResult parameterValuesOf(const ParameterFields& fields);

// The command line's options and the site sheet's cells, one set of rules for
// both: each value converted as the window converts its field, then held to
// the range that the window's caption or hint gives (the window itself sends
// whatever converts). A refusal names the option, which is also the sheet's
// column.
// The refusals' words, in the language of the program's own texts.
struct FieldWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::FieldWords)
};

struct FieldRefusal {
    QString field;   // "new-address"
    QString message; // "1 to 254, not 300"
};

struct FieldRange {
    int low, high;
};
inline constexpr FieldRange AddressRange{1, 254};      // "屏的通讯地址，1-254"
inline constexpr FieldRange WindowNumberRange{0, 150}; // "新窗口号(①-150)", 0 for none
inline constexpr FieldRange LengthRange{8, 2040};      // dots: 1 to 255 cells of 8
inline constexpr FieldRange SpeedRange{1, 15};         // "左移速度(1-15)"
inline constexpr FieldRange ColourRange{1, 7};         // "呼叫内容颜色(1-7)", the colour items
inline constexpr FieldRange DualColourRange{1, 3};     // the colour items of a dual-colour board
inline constexpr FieldRange BackgroundRange{0, 7};     // "背景显示颜色(0-7)"
inline constexpr FieldRange WindowKindRange{0, 4};     // "0=无窗口号" to "4=32点阵(方)"
inline constexpr FieldRange GlyphKindRange{0, 3};      // "0=16点阵(上)" to "3=32点阵(方)"
inline constexpr FieldRange CallNumberRange{1, 999};   // A001 to A999
inline constexpr FieldRange ChannelRange{1, 9};        // "1-信道" to "9-信道"

// An integer converted as the window converts it, within range.
int checkedInteger(const QString& field, const QString& text, FieldRange range);
// A box's code: a digit within range, alone or before the separator ("3",
// "3=红绿"; the channel box's items have "-": "5-信道").
int checkedCode(const QString& field, const QString& text, FieldRange range, QChar separator = u'=');
// "dual" (a dual-colour board, 2) or "full" (3).
int checkedBoard(const QString& field, const QString& text);
// A text for the screens: every character must be one that GBK holds.
QString checkedText(const QString& field, const QString& text);

// A test text's options as given.
struct MessageOptions {
    QString address = QStringLiteral("254");
    quint8 command = 0xA2;
    QString textField = QStringLiteral("text"); // the option or column the text came from
    QString text;
    QString board = QStringLiteral("dual");
    QString length = QStringLiteral("128");
    QString chineseColour = QStringLiteral("1"), asciiColour = QStringLiteral("1");
    QString windowKind = QStringLiteral("0");
    bool centred = false;
    QString callNumber = QStringLiteral("1"); // fills "@X" in a lower-call text
};
// The request, every option checked and the frame known to fit.
MessageRequest checkedMessage(const MessageOptions& options);

// Why a glyph file cannot be uploaded by the command line: it holds fewer
// values than its glyph needs (the window sends the missing ones as 0).
std::optional<QString> glyphShortfall(const LoadedGlyph& loaded);

// The parameters' options: the window's fields under the option names.
ParameterValues checkedParameters(const ParameterFields& fields);

} // namespace winscreen
