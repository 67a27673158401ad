#pragma once
// The command line's options and the site sheet's cells, one set of rules for
// both: each value converted as the window converts its field, then held to
// the range that the window's caption or hint gives (the window itself sends
// whatever converts). A refusal names the option, which is also the sheet's
// column.

#include "base/refusal.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace winscreen {

// The refusals' words, in the language of the program's own texts.
struct FieldWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::FieldWords)
};

// One value refused, named by its option or column.
struct FieldRefusal {
    QString field;   // "new-address"
    QString message; // "1 to 254, not 300"
};

// Where the refusals of a row's values go, so that one pass names every
// refused value: a check given a FieldFaults records its refusal (the first
// for its field) and goes on with a stand-in; without one, it throws.
class FieldFaults {
public:
    void add(const FieldRefusal& refusal) {
        for (const FieldRefusal& r : m_refused)
            if (r.field == refusal.field) return;
        m_refused << refusal;
    }
    bool isEmpty() const { return m_refused.isEmpty(); }
    // In the order they were found.
    const QList<FieldRefusal>& refused() const { return m_refused; }

private:
    QList<FieldRefusal> m_refused;
};

// The value a check gives; where it refuses, with faults the refusal
// recorded and the stand-in given, without them the refusal thrown.
template <class T, class Check> T checkedOr(FieldFaults* faults, T standIn, Check&& check) {
    if (!faults) return check();
    try {
        return check();
    } catch (const FieldRefusal& r) {
        faults->add(r);
        return standIn;
    }
}

struct FieldRange {
    int low, high;
};
inline constexpr FieldRange AddressRange{1, 254};      // "屏的通讯地址，1-254"
inline constexpr FieldRange WindowNumberRange{0, 150}; // "新窗口号(①-150)", 0 for none
inline constexpr FieldRange LengthRange{8, 2040};      // dots: 1 to 255 cells of 8
inline constexpr FieldRange SpeedRange{1, 15};         // "左移速度(1-15)"
inline constexpr FieldRange ColourRange{1, 7};       // "呼叫内容颜色(1-7)", the colour items
inline constexpr FieldRange DualColourRange{1, 3};   // the colour items of a dual-colour board
inline constexpr FieldRange BackgroundRange{0, 7};   // "背景显示颜色(0-7)"
inline constexpr FieldRange WindowKindRange{0, 4};   // "0=无窗口号" to "4=32点阵(方)"
inline constexpr FieldRange GlyphKindRange{0, 3};    // "0=16点阵(上)" to "3=32点阵(方)"
inline constexpr FieldRange CallNumberRange{1, 999}; // A001 to A999
inline constexpr FieldRange ChannelRange{1, 9};      // "1-信道" to "9-信道"

// An integer converted as the window converts it, within range.
int checkedInteger(const QString& field, const QString& text, FieldRange range);
// A box's code: a digit within range, alone or before the separator ("3",
// "3=红绿"; the channel box's items have "-": "5-信道").
int checkedCode(const QString& field, const QString& text, FieldRange range,
                QChar separator = u'=');
// "dual" (a dual-colour board, 2) or "full" (3), or the window's captions
// for them, "双基色单元板" and "全彩单元板".
inline const QString DualBoardWords = QStringLiteral("双基色单元板");
inline const QString FullBoardWords = QStringLiteral("全彩单元板");
int checkedBoard(const QString& field, const QString& text);
// The items of the window's list a field is chosen from, by the field's
// option or column name (kinds, colours, the board); empty for a field typed
// freely.
QStringList listItemsOf(const QString& field);
// A text for the screens: every character must be one that GBK holds.
QString checkedText(const QString& field, const QString& text);
// A yes-or-no cell or option: "1", "yes", "true" or "x" (any case) is yes.
bool isYes(const QString& text);

} // namespace winscreen
