/*
 * Turns the facts of a row's run into words and colours, in the language passed with each call and
 * with no state kept between calls. wordsOf builds the detail: a row that never ran gets its one
 * reason and nothing more, any other row a list of what was done and what was left. The result
 * itself has two sets of words, and resultWord picks between them by language. resultOfWord reads
 * back only the file words, so those two functions must change together.
 */
#include "site/rowresult.h"

#include "site/columns.h"

#include <QStringList>

namespace winscreen::site {

// The source text is both the English wording and the key to the Chinese one. Callers mark it with
// QT_TRANSLATE_NOOP under this same context, so that the translation tools find it.
QString siteWords(Language language, const char* source) {
    return language == Language::Chinese ? chineseText("winscreen::site::Site", source)
                                         : QString::fromUtf8(source);
}

QString wordsOf(const RowOutcome& o, Language language) {
    const auto say = [language](const char* source) { return siteWords(language, source); };
    // Unlike say, this takes the context from its caller, as ParameterOutcome words itself from
    // texts outside the site's context.
    const WordsIn words = [language](const char* context, const char* source) {
        return language == Language::Chinese ? chineseText(context, source)
                                             : QString::fromUtf8(source);
    };
    // The joins as each language writes them.
    const bool zh = language == Language::Chinese;
    const QString semicolon = zh ? QStringLiteral("；") : QStringLiteral("; ");
    const QString comma = zh ? QStringLiteral("，") : QStringLiteral(", ");
    const QString colon = zh ? QStringLiteral("：") : QStringLiteral(": ");
    // The three cases of a row that never ran come first and return at once, so no later fact,
    // such as a server reset, is added to them.
    if (!o.refused.isEmpty()) {
        QStringList cells;
        for (const auto& [column, why] : o.refused)
            cells << columnWithoutColon(column) + colon + why;
        return say(QT_TRANSLATE_NOOP("winscreen::site::Site", "not run, refused cells: %1"))
            .arg(cells.join(semicolon));
    }
    // Given back as it stands: no translation is made here.
    if (!o.lineFault.isEmpty()) return o.lineFault;
    if (o.notReached)
        return o.stop.cause == Stop::Cause::Signal
                   ? say(QT_TRANSLATE_NOOP("winscreen::site::Site", "interrupted"))
                   : o.stop.words;
    QString detail;
    if (o.parametersPlanned && o.parameterStatus != ParameterOutcome::Status::Confirmed) {
        // Not confirmed: neither the glyph nor the texts went.
        ParameterOutcome p;
        p.status = o.parameterStatus;
        p.tries = o.tries;
        p.confirmedTry = o.answeredTry;
        p.ms = o.parametersMs;
        p.newAddress = quint8(o.answeringAddress);
        detail = p.describe(words);
        // Said only when the row had a glyph or texts to send, so a row that changes parameters
        // alone does not mention them.
        if (!o.glyphFile.isEmpty() || o.textsPlanned > 0)
            detail += say(QT_TRANSLATE_NOOP("winscreen::site::Site", "; glyph and texts not sent"));
        if (o.stop.stopped()) detail += semicolon + o.stop.words;
    } else {
        // Done and left are gathered apart, then joined. With glyph "a.bin" sent, 2 of 3 texts
        // sent and no stop, the detail reads "glyph a.bin; 2 text(s); 1 text(s) not sent". After a
        // stop, the stop's words take the place of "not sent". With nothing planned both lists are
        // empty, and so is the detail.
        QStringList done;
        if (o.parametersPlanned) {
            ParameterOutcome p;
            p.status = ParameterOutcome::Status::Confirmed;
            p.confirmedTry = o.answeredTry;
            p.ms = o.parametersMs;
            // All three texts go into one arg call, so a "%1" within an address is not taken for a
            // place to fill.
            done << say(QT_TRANSLATE_NOOP("winscreen::site::Site", "address %1 -> %2, %3"))
                        .arg(o.oldAddress, o.newAddress, p.describe(words));
        }
        if (o.glyphSent)
            done << say(QT_TRANSLATE_NOOP("winscreen::site::Site", "glyph %1")).arg(o.glyphFile);
        if (o.textsSent > 0)
            done << say(QT_TRANSLATE_NOOP("winscreen::site::Site", "%1 text(s)")).arg(o.textsSent);
        QStringList left;
        if (o.notAllLeft)
            left << say(
                QT_TRANSLATE_NOOP("winscreen::site::Site", "what was written did not all leave"));
        if (!o.glyphFile.isEmpty() && !o.glyphSent)
            left << say(QT_TRANSLATE_NOOP("winscreen::site::Site", "glyph"));
        if (o.textsSent < o.textsPlanned)
            left << say(QT_TRANSLATE_NOOP("winscreen::site::Site", "%1 text(s)"))
                        .arg(o.textsPlanned - o.textsSent);
        if (!left.isEmpty())
            done << left.join(comma) +
                        (o.stop.stopped()
                             ? colon + o.stop.words
                             : say(QT_TRANSLATE_NOOP("winscreen::site::Site", " not sent")));
        detail = done.join(semicolon);
    }
    if (o.serverReset)
        detail += say(QT_TRANSLATE_NOOP(
            "winscreen::site::Site",
            "; the server reset the connection at the end: it may not have read them"));
    return detail;
}

QString resultWord(RowResult result, Language language) {
    return language == Language::Chinese ? windowWord(result) : fileWord(result);
}

RowResult resultOfWord(const QString& word) {
    // NotRun is left out because its word is empty; an empty or unknown word ends as NotRun below.
    // A new result has to be added to this list, or its word is not read back.
    for (const RowResult r :
         {RowResult::Confirmed, RowResult::Sent, RowResult::NoReply, RowResult::NotSent,
          RowResult::Stopped, RowResult::NewAddressAnswered})
        if (word == fileWord(r)) return r;
    return RowResult::NotRun;
}

QString fileWord(RowResult result) {
    // There is no default case, so a compiler that checks enum switches can point out a result
    // added without a word.
    switch (result) {
    case RowResult::NotRun:
        return {};
    case RowResult::Confirmed:
        return QStringLiteral("confirmed");
    case RowResult::Sent:
        return QStringLiteral("sent");
    case RowResult::NoReply:
        return QStringLiteral("no reply");
    case RowResult::NotSent:
        return QStringLiteral("not sent");
    case RowResult::Stopped:
        return QStringLiteral("stopped");
    case RowResult::NewAddressAnswered:
        return QStringLiteral("answered at new address");
    }
    return {};
}

// These words also go into a Chinese results file, through resultWord, but resultOfWord does not
// know them.
QString windowWord(RowResult result) {
    switch (result) {
    case RowResult::NotRun:
        return {};
    case RowResult::Confirmed:
        return QStringLiteral("确认");
    case RowResult::Sent:
        return QStringLiteral("已发送");
    case RowResult::NoReply:
        return QStringLiteral("无应答");
    case RowResult::NotSent:
        return QStringLiteral("未发送");
    case RowResult::Stopped:
        return QStringLiteral("已停止");
    case RowResult::NewAddressAnswered:
        return QStringLiteral("新地址有应答");
    }
    return {};
}

// Sent, NotSent and NotRun have no colour, and the caller leaves such a cell plain.
std::optional<quint32> colourOf(RowResult result) {
    if (result == RowResult::Confirmed) return IndicatorGreen;
    if (result == RowResult::NoReply) return IndicatorRed;
    if (result == RowResult::Stopped) return StoppedGrey;
    if (result == RowResult::NewAddressAnswered) return NewAddressAmber;
    return std::nullopt;
}

bool failed(RowResult result) {
    // Sent is not a failure, since no reply was to be had for it; NotRun is not one either.
    return result == RowResult::NoReply || result == RowResult::NotSent ||
           result == RowResult::Stopped || result == RowResult::NewAddressAnswered;
}

} // namespace winscreen::site
