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
};

// The word in the results file and the command line's summary, the same in
// every run and every language: "confirmed"; empty for NotRun.
QString fileWord(RowResult result);
// The word in the hall window: 确认, 已发送, 无应答, 未发送.
QString windowWord(RowResult result);

// The port indicator's colours (0xRRGGBB): green for an open port, red for a
// closed one. A confirmed row is shown green, a row without a reply red.
inline constexpr quint32 IndicatorGreen = 0x00FF00;
inline constexpr quint32 IndicatorRed = 0xFF0000;
std::optional<quint32> colourOf(RowResult result);

// The rows a rerun takes: no try confirmed them, or the run stopped first.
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
    int confirmed = 0, sent = 0, noReply = 0, notSent = 0;
};

} // namespace winscreen::site
