/*
 * Turns one recorded run into a Report, a plain structure of finished words, numbers and results
 * that the painting code can lay out without going back to the record. The language is settled
 * first, since each later string is looked up in it. One pass over the rows then tallies the
 * counts, and a second builds each table line from the row's cells and its decoded outcome, adding
 * an attention entry where the row did not confirm. The small helpers each word one cell and share
 * no state. The font family and result tints that the layout uses are chosen here too.
 */
#include "report/report.h"

#include "site/runrecord.h"

#include <QFileInfo>
#include <QFontDatabase>

namespace winscreen::report {

namespace {

// The lookup key for wordsIn. It has to stay the same as the literal written in each
// QT_TRANSLATE_NOOP below, because strings are catalogued under that literal; if the two differ,
// the Chinese text is not found.
constexpr const char* Context = "winscreen::report::Report";

// The report's words in its language (the tool's catalogue for Chinese,
// whatever the program's own language is).
QString wordsIn(Language language, const char* source) {
    // The source strings are themselves the English report, so English needs no catalogue. Through
    // fromUtf8 the Chinese words inside one English advice text survive.
    return language == Language::Chinese ? chineseText(Context, source) : QString::fromUtf8(source);
}

// Shown in the time zone of the machine making the report, so a run reported from another zone can
// show another hour.
QString timeOf(const QDateTime& t) {
    return t.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// The text columns in the order the screen shows them, and their short
// names in the table.
struct TextColumn {
    // Compared with the option names in row.cells, so it must be spelled exactly as there.
    const char* name;
    // The untranslated source: a static table is built before any report's language is known, so
    // textsOf translates it at use.
    const char* words;
};
const TextColumn TextColumns[] = {
    {"upper-stored", QT_TRANSLATE_NOOP("winscreen::report::Report", "upper, stored")},
    {"upper-temporary", QT_TRANSLATE_NOOP("winscreen::report::Report", "upper, temporary")},
    {"lower-stored", QT_TRANSLATE_NOOP("winscreen::report::Report", "lower, stored")},
    {"lower-call", QT_TRANSLATE_NOOP("winscreen::report::Report", "lower, call")},
};

// The first cell under that option name. A column the sheet lacks and a cell left blank both come
// back empty, and the callers treat them alike.
QString cellOf(const record::RowFacts& row, const char* name) {
    for (const auto& [column, text] : row.cells)
        if (column == QLatin1String(name)) return text;
    return {};
}

// What the installer does about a row that did not confirm.
QString adviceOf(const site::RowOutcome& o, const record::RowFacts& row, Language language) {
    const auto say = [language](const char* source) { return wordsIn(language, source); };
    using site::RowResult;
    // No default case, so a compiler that checks enum switches can point out a result added later
    // without advice.
    switch (o.result) {
    case RowResult::NoReply:
        return say(QT_TRANSLATE_NOOP(
                       "winscreen::report::Report",
                       "Check that the screen at address %1 has power and that its radio "
                       "module is on the line's channel, then run the row again (重新运行失败的行, "
                       "or winscreenctl site --rerun-failed)."))
            .arg(row.address);
    case RowResult::NewAddressAnswered:
        // The address that actually answered is named when the outcome holds one above 0;
        // otherwise the row's planned new address stands in.
        return say(QT_TRANSLATE_NOOP(
                       "winscreen::report::Report",
                       "A screen at the new address %1 answered: make sure only one screen "
                       "is there, then run the row again."))
            .arg(o.answeringAddress > 0 ? QString::number(o.answeringAddress) : row.newAddress);
    case RowResult::Sent:
        return say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                     "This change has no reply: check by eye that the screen "
                                     "shows the texts and the window number."));
    case RowResult::Stopped:
        return say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                     "The run was stopped while this row was sent: run it again."));
    case RowResult::NotSent:
        // The order decides which advice wins: refused cells come before a line fault, and only a
        // row with neither is put down to the run having stopped.
        if (!o.refused.isEmpty())
            return say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                         "Mend the refused cells in the sheet, then run the row."));
        if (!o.lineFault.isEmpty())
            return say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                         "Check the line (its port or server), then run the row "
                                         "again."));
        return say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                     "The run stopped before this row: run it again."));
    // Nothing to advise. A NotRun row still reaches the attention list, with this cell empty.
    case RowResult::Confirmed:
    case RowResult::NotRun:
        break;
    }
    return {};
}

// Two tries over 840 ms read "2 tries, 840 ms" in English; a single try without a time reads "1
// try".
QString triesOf(const site::RowOutcome& o, Language language) {
    // A dash keeps a row that planned no parameter change apart from one that was tried.
    if (!o.parametersPlanned || o.tries <= 0) return QStringLiteral("-");
    const bool zh = language == Language::Chinese;
    const QString tries =
        zh ? QStringLiteral("%1 次").arg(o.tries)
           : (o.tries == 1 ? QStringLiteral("1 try") : QStringLiteral("%1 tries").arg(o.tries));
    // A negative time means none was measured, so the tries stand alone; 0 ms is still printed.
    if (o.parametersMs < 0) return tries;
    return tries +
           (zh ? QStringLiteral("，%1 毫秒") : QStringLiteral(", %1 ms")).arg(o.parametersMs);
}

// One line for each text the sheet gives, such as "upper, stored: Window 3", in the order of
// TextColumns. Blank texts are left out, and a row with no lines at all gets a dash.
QString textsOf(const record::RowFacts& row, const site::RowOutcome& o, Language language) {
    const auto say = [language](const char* source) { return wordsIn(language, source); };
    const QString colon =
        language == Language::Chinese ? QStringLiteral("：") : QStringLiteral(": ");
    QStringList lines;
    for (const TextColumn& c : TextColumns)
        if (const QString text = cellOf(row, c.name); !text.isEmpty())
            lines << say(c.words) + colon + text;
    // With 4 texts planned and 2 sent this adds "(2 of 4 sent)", and with none sent "(not sent)".
    // Both arg calls belong to the second branch only, as the first has no markers to fill. The
    // note gives a number, not which texts went out.
    if (o.textsPlanned > 0 && o.textsSent < o.textsPlanned)
        lines << (o.textsSent == 0
                      ? say(QT_TRANSLATE_NOOP("winscreen::report::Report", "(not sent)"))
                      : say(QT_TRANSLATE_NOOP("winscreen::report::Report", "(%1 of %2 sent)"))
                            .arg(o.textsSent)
                            .arg(o.textsPlanned));
    return lines.isEmpty() ? QStringLiteral("-") : lines.join(u'\n');
}

QString glyphOf(const record::RowFacts& row, const site::RowOutcome& o, Language language) {
    QString kind = cellOf(row, "glyph-kind");
    if (kind.isEmpty()) return QStringLiteral("-");
    // The note is added only when the outcome names a glyph file, so a kind without a file shows
    // by itself.
    if (!o.glyphFile.isEmpty() && !o.glyphSent)
        kind +=
            u'\n' + wordsIn(language, QT_TRANSLATE_NOOP("winscreen::report::Report", "(not sent)"));
    return kind;
}

} // namespace

QString reportFamily() {
    // Looked up once and kept for the life of the process: a font installed later is noticed at
    // the next start. The first installed family in the list wins.
    static const QString family = [] {
        for (const QString& f :
             {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
              QStringLiteral("AR PL UKai CN")})
            if (QFontDatabase::hasFamily(f)) return f;
        // Returned even when it is not installed; Qt then substitutes a font of its own choosing.
        return QStringLiteral("AR PL UKai CN");
    }();
    return family;
}

// Plain 0xRRGGBB with no alpha byte, which the PDF layout passes to QColor::fromRgb.
quint32 tintOf(site::RowResult result) {
    using site::RowResult;
    switch (result) {
    case RowResult::Confirmed:
        return 0xC6EFCE; // light green
    case RowResult::Sent:
        return 0xDDEBF7; // light blue
    case RowResult::NoReply:
        return 0xFFC7CE; // light red
    case RowResult::NotSent:
        return 0xFCE4D6; // light orange
    case RowResult::Stopped:
        return 0xE0E0E0; // light grey
    case RowResult::NewAddressAnswered:
        return 0xFFEB9C; // light amber
    case RowResult::NotRun:
        break;
    }
    // White, so a NotRun cell looks unfilled.
    return 0xFFFFFF;
}

Report reportOf(const record::RunFacts& run, const QList<record::RowFacts>& rows,
                const ReportOptions& options) {
    Report r;
    // A language asked for wins. Otherwise only "zh" gives Chinese, and any other recorded value,
    // an empty one included, gives English.
    r.language = options.language.value_or(run.language == QLatin1String("zh") ? Language::Chinese
                                                                               : Language::English);
    const Language language = r.language;
    const auto say = [language](const char* source) { return wordsIn(language, source); };
    const bool zh = language == Language::Chinese;
    // Only the last suffix is dropped: a sheet named hall.v2.xlsx gives the site "hall.v2".
    const QString site =
        options.site.isEmpty() ? QFileInfo(run.sheetPath).completeBaseName() : options.site;
    r.runId = run.id;
    r.title = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Handover report: %1")).arg(site);

    // The order here is the order on the page. Values may be empty, and the PDF layout then draws
    // a line to write on. The sheet's path and workbook sheet go through one arg call with two
    // arguments, so a "%2" inside a path is not taken for a marker.
    r.facts << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Site")), site)
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Customer")),
                         options.customer)
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Date")),
                         run.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")))
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Started")),
                         run.started.toLocalTime().toString(QStringLiteral("HH:mm:ss t")))
            << qMakePair(
                   say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Ended")),
                   run.ended.isValid()
                       ? timeOf(run.ended) +
                             (run.stopWords.isEmpty()
                                  ? QString()
                                  : (zh ? QStringLiteral("（%1）") : QStringLiteral(" (%1)"))
                                        .arg(run.stopWords))
                       : say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                               "never ended (the program was ended during the "
                                               "run)")))
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Operator")),
                         run.operatorName)
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Tool")),
                         run.toolVersion)
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Ports")),
                         run.ports.join(zh ? QStringLiteral("、") : QStringLiteral(", ")))
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Sheet")),
                         run.workbookSheet.isEmpty()
                             ? run.sheetPath
                             : QStringLiteral("%1 [%2]").arg(run.sheetPath, run.workbookSheet))
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Sheet's SHA-256")),
                         run.sheetDigest)
            << qMakePair(say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Run")),
                         say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                               "%1 (%2 rows recorded of %3 planned)"))
                             .arg(run.id)
                             .arg(rows.size())
                             .arg(run.rowsPlanned));

    // The counts: the five results always, a reply at the new address when
    // there was one.
    r.countsTitle = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Results"));
    using site::RowResult;
    // Tallied from the result word stored with each row, while the table below takes its result
    // from outcomeOf. A change to either mapping must keep the two in step.
    QMap<RowResult, int> counts;
    for (const record::RowFacts& row : rows)
        ++counts[site::resultOfWord(row.result)];
    // value() gives 0 for a result no row had, so the first five are listed even at zero. NotRun
    // is tallied but has no entry here.
    for (const RowResult result :
         {RowResult::Confirmed, RowResult::Sent, RowResult::NoReply, RowResult::NotSent,
          RowResult::Stopped, RowResult::NewAddressAnswered})
        if (result != RowResult::NewAddressAnswered || counts.value(result) > 0)
            r.counts << Count{result, site::resultWord(result, language), counts.value(result)};
    r.rowsRecorded = int(rows.size());

    r.attentionTitle =
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Rows that did not confirm"));
    r.attentionNone = say(QT_TRANSLATE_NOOP("winscreen::report::Report",
                                            "Every row confirmed: nothing is left to do."));
    // Five headings, in the order of the Attention cells. The PDF layout matches them to five
    // column widths by position, so a new column has to be added there as well.
    r.attentionHeader = QStringList{
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Row")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Address")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Result")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "What came of it")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "What to do")),
    };
    r.rowsTitle = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Every row"));
    // Eight headings, matched by position to the ReportRow cells and to the eight widths in the
    // PDF layout; a ninth would not be drawn.
    r.header = QStringList{
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Row")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Old address")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "New address")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Window")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Glyph")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Texts as sent")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Result")),
        say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Tries and time")),
    };
    for (const record::RowFacts& row : rows) {
        // Decoded once per row and handed to each helper, so the cells of a line rest on the same
        // outcome.
        const site::RowOutcome o = site::outcomeOf(row);
        ReportRow line;
        line.row = row.sheetRow;
        line.address = row.address.isEmpty() ? QStringLiteral("-") : row.address;
        line.newAddress = row.newAddress.isEmpty() ? QStringLiteral("-") : row.newAddress;
        // Read from the sheet's own cell, not from row.window.
        const QString window = cellOf(row, "window");
        line.window = window.isEmpty() ? QStringLiteral("-") : window;
        line.glyph = glyphOf(row, o, language);
        line.texts = textsOf(row, o, language);
        line.result = o.result;
        line.resultWord = site::resultWord(o.result, language);
        line.tries = triesOf(o, language);
        r.rows << line;
        // Sent rows are listed too: nothing failed, but without a reply someone has to look at the
        // screen.
        if (o.result != RowResult::Confirmed)
            r.attention << Attention{row.sheetRow,
                                     line.address,
                                     o.result,
                                     line.resultWord,
                                     site::wordsOf(o, language),
                                     adviceOf(o, row, language)};
    }

    r.signatureTitle = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Signatures"));
    r.signatureRoles = QStringList{say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Installer")),
                                   say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Customer"))};
    // Three fields, which with the role's own column fill the four widths of the signature table.
    r.signatureFields =
        QStringList{say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Name")),
                    say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Signature")),
                    say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Date"))};
    // The first 12 characters are enough to match a page to its sheet; the full digest is among
    // the facts.
    r.footer = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Run %1 · sheet SHA-256 %2"))
                   .arg(run.id)
                   .arg(run.sheetDigest.left(12));
    // The markers stay unfilled, because the page count is known only after layout; paintReport
    // puts the numbers in.
    r.pageWords = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "page %1 of %2"));
    r.summarySheet = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Summary"));
    r.rowsSheet = say(QT_TRANSLATE_NOOP("winscreen::report::Report", "Rows"));
    return r;
}

} // namespace winscreen::report
