#pragma once
// How a row of a hall's run ended: one result, with one word in the results
// file, one in the window, and the colour it is shown in.

#include "base/language.h"
#include "link/session.h"

#include <QList>
#include <QPair>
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

// A row's run as facts: its result, and what was done and what was not.
// Every word about a row (the results file, the command line, the window)
// is made from these by wordsOf, in the language asked for.
struct RowOutcome {
    RowResult result = RowResult::NotRun;
    // The parameters: whether the row changes them, and how the change ended.
    bool parametersPlanned = false;
    ParameterOutcome::Status parameterStatus = ParameterOutcome::Status::NoReply;
    QString oldAddress, newAddress; // as the sheet gives them
    // The parameters' tries: how many frames, which one was answered (0
    // none), the time from the first frame to the end (-1: none sent), and
    // each frame's address and time.
    int tries = 0, answeredTry = 0;
    qint64 parametersMs = -1;
    int answeringAddress = 0; // the new address, when a screen there answered
    QList<ParameterTry> tryLog;
    // The glyph and texts: planned, and written and left.
    QString glyphFile; // empty: no glyph
    bool glyphSent = false;
    int textsPlanned = 0, textsSent = 0;
    int framesAfter = 0;      // the glyph and texts written after the parameters
    bool notAllLeft = false;  // some of what was written did not leave
    Stop stop;                // the stop that cut the row short, if one did
    bool serverReset = false; // the server reset the connection at the end
    // Never run: its cells refused (column as the sheet names it, why), its
    // line would not open, or the run stopped before it.
    QList<QPair<QString, QString>> refused;
    QString lineFault;
    bool notReached = false; // with stop: the run stopped before this row
};

// A text of the site's catalogue in the language given.
QString siteWords(Language language, const char* source);
// What was done and what was not, for the results file's detail, the
// command line's line and the window's detail column.
QString wordsOf(const RowOutcome& outcome, Language language);
// The result's word in the language: the file word in English, the
// window's in Chinese.
QString resultWord(RowResult result, Language language);
// The result a file word names; NotRun for none.
RowResult resultOfWord(const QString& word);

struct ResultCounts {
    int confirmed = 0, sent = 0, noReply = 0, notSent = 0, stopped = 0, newAddressAnswered = 0;
};

} // namespace winscreen::site
