#pragma once
// How a row of a hall's run ended: one result, with one word in the results
// file, one in the window, and the colour it is shown in.

#include <QList>
#include <QString>

#include <optional>

namespace winscreen::site {

enum class RowResult {
    NotRun,    // not run yet (the window before a run)
    Confirmed, // a success reply came
    Sent,      // written and left; the protocol has no reply for it
    NoReply,   // a parameter frame that no try confirmed
    NotSent,   // the run stopped before this row, or its cells are refused
    Stopped,   // the operator or a signal stopped the run while the row waited or sent
    // A success reply came after a try at the new address: a screen there
    // answered, which may be another screen than the one named.
    NewAddressAnswered,
};

// The word in the results file and the command line's summary, the same in
// every run and every language: "confirmed"; empty for NotRun.
QString fileWord(RowResult result);
// The word in the hall window: 确认, 已发送, 无应答, 未发送, 已停止, 新地址有应答.
QString windowWord(RowResult result);

// The port indicator's colours (0xRRGGBB): green for an open port, red for a
// closed one. A confirmed row is shown green, a row without a reply red; a
// stopped row grey (no fault of its screen), a reply at the new address
// amber (to be looked at). Black text reads on each.
inline constexpr quint32 IndicatorGreen = 0x00FF00;
inline constexpr quint32 IndicatorRed = 0xFF0000;
inline constexpr quint32 StoppedGrey = 0xC0C0C0;
inline constexpr quint32 NewAddressAmber = 0xFFC000;
std::optional<quint32> colourOf(RowResult result);

// The rows a rerun takes: no try confirmed them, or the run stopped first
// or while they ran.
bool failed(RowResult result);

// A row's run: its result and what was done.
struct RowOutcome {
    RowResult result = RowResult::NotRun;
    QString detail;
    // The parameters' tries: how many frames, which one was answered (0
    // none), the time from the first frame to the end (-1: none sent).
    int tries = 0, answeredTry = 0;
    qint64 parametersMs = -1;
    int framesAfter = 0; // the glyph and texts written after the parameters
};

struct ResultCounts {
    int confirmed = 0, sent = 0, noReply = 0, notSent = 0, stopped = 0, newAddressAnswered = 0;
};

} // namespace winscreen::site
