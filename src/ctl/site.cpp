// winscreenctl site: a hall's screens from one sheet, row by row.

#include "ctl/commands.h"
#include "ctl/frame.h"
#include "site/columns.h"
#include "site/results.h"
#include "site/runrecord.h"
#include "site/sheettemplate.h"
#include "site/siterun.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <cwchar>
#include <utility>

namespace winscreen::ctl {

namespace {

using site::ResultRow;

// The cells a text takes in a terminal: a Chinese character two, as the
// terminal draws it (the locale's character widths).
int terminalCells(const QString& text) {
    // Counted by code point, so a character outside the basic plane is measured once, not as two
    // surrogate halves. wcwidth gives a negative width for what it holds unprintable, which counts
    // as one cell here. In a UTF-8 locale "原屏 1" comes to 2 + 2 + 1 + 1 = 6.
    int cells = 0;
    for (const char32_t c : text.toUcs4()) {
        const int w = ::wcwidth(static_cast<wchar_t>(c));
        cells += w < 0 ? 1 : w;
    }
    return cells;
}

// A text padded with blanks to the cells given, for a column.
QString padded(const QString& text, int cells) {
    // The max keeps the count of blanks from going negative: a text wider than its column is left
    // uncut, and a 3-cell text in an 8-cell column gets 5 blanks.
    return text + QString(std::max(cells - terminalCells(text), 0), u' ');
}

// The table on standard output, the results beside the sheet, the exit status.
int report(const QString& results, const site::RunHeading& heading, const QList<ResultRow>& rows,
           const Stop& stop, qint64 ms) {
    // The terminal's lines speak the program's language, whatever the
    // sheet's (its results file speaks the sheet's).
    const Language language = languageOfEnvironment();
    sayOut(QString());
    // The columns as wide as their widest cell, in terminal cells.
    const QStringList header{Ctl::tr("row"), Ctl::tr("address"), Ctl::tr("new address"),
                             Ctl::tr("result")};
    // Measuring and printing both take their cells from here, so a column is measured by the very
    // words shown in it.
    const auto cellsOf = [language](const ResultRow& r) {
        return std::array<QString, 4>{QString::number(r.row), r.address, r.newAddress,
                                      site::resultWord(r.outcome.result, language)};
    };
    int widths[4];
    for (int c = 0; c < 4; ++c)
        widths[c] = terminalCells(header[c]);
    for (const ResultRow& r : rows) {
        const std::array<QString, 4> cells = cellsOf(r);
        // The cap of 40 limits the column, not the text: a 50-cell address is printed whole and
        // shifts the rest of its own line by 10 cells.
        for (int c = 0; c < 4; ++c)
            widths[c] = std::min(std::max(widths[c], terminalCells(cells[c])), 40);
    }
    // Holds widths by reference, so it must not be called before the loop above has settled them.
    const auto line = [&](const std::array<QString, 4>& cells, const QString& detail) {
        QString text;
        for (int c = 0; c < 4; ++c)
            text += padded(cells[c], widths[c]) + u' ';
        return text + detail;
    };
    sayOut(line({header[0], header[1], header[2], header[3]}, Ctl::tr("detail")));
    for (const ResultRow& r : rows)
        sayOut(line(cellsOf(r), site::wordsOf(r.outcome, language)));
    // Written before the summary is put together, because the summary's ending depends on whether
    // the file could be written.
    const FileWrite written = site::writeResults(results, heading, rows);
    const site::ResultCounts counts = site::countsOf(rows);
    sayOut(QString());
    using site::RowResult;
    // The results that only some runs have are counted when they occur.
    QString others;
    // With 2 rows stopped and none answered at the new address, others holds one part: a comma,
    // the 2 and the word for stopped. With neither it stays empty.
    for (const auto& [count, result] :
         {std::pair{counts.stopped, RowResult::Stopped},
          std::pair{counts.newAddressAnswered, RowResult::NewAddressAnswered}})
        if (count > 0)
            others += Ctl::tr(", %1 %2").arg(count).arg(site::resultWord(result, language));
    // Each arg call fills the lowest-numbered marker still left, so the calls must keep the
    // markers' order: a count, then its word. The others bring their own comma, so %10 follows %9
    // directly. An ms of 12340 is shown as 12.3.
    const QString summary = Ctl::tr("%1 screens: %2 %3, %4 %5, %6 %7, %8 %9%10; %11 s")
                                .arg(rows.size())
                                .arg(counts.confirmed)
                                .arg(site::resultWord(RowResult::Confirmed, language))
                                .arg(counts.sent)
                                .arg(site::resultWord(RowResult::Sent, language))
                                .arg(counts.noReply)
                                .arg(site::resultWord(RowResult::NoReply, language))
                                .arg(counts.notSent)
                                .arg(site::resultWord(RowResult::NotSent, language))
                                .arg(others)
                                .arg(double(ms) / 1000.0, 0, 'f', 1);
    // The results file is named only when it holds them.
    sayOut(written.ok
               ? Ctl::tr("%1; results in %2").arg(summary, results)
               : Ctl::tr("%1; no results file (%2 could not be written)").arg(summary, results));
    if (stop.stopped())
        sayErr(Ctl::tr("winscreenctl site: %1; %2 row(s) not sent")
                   .arg(stop.words)
                   .arg(counts.notSent));
    if (!written.ok)
        sayErr(Ctl::tr("winscreenctl site: cannot write %1: %2").arg(results, written.reason));
    // The order ranks the outcomes: a stopped run reports its stop even when the results file
    // failed too, and a failed file outweighs missing replies.
    if (stop.stopped()) return exitStatusOf(stop);
    if (!written.ok) return Failed;
    return counts.noReply > 0 || counts.newAddressAnswered > 0 ? NoAnswer : Done;
}

} // namespace

namespace {

// "3,5-7": the sheet rows named, each one of the sheet's; throws Refusal.
QSet<int> rowsOption(const QString& text, const QList<site::Screen>& screens) {
    // The sheet's own row numbers are gathered first, so that a range cannot run over a row
    // without a screen unnoticed: with screens in rows 2, 3 and 5, "2-5" is refused at row 4.
    QSet<int> sheetRows;
    for (const site::Screen& s : screens)
        sheetRows.insert(s.row);
    QSet<int> rows;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        // A part without a dash is a range of one. Everything after the first dash counts as the
        // end, so "3-5-7" yields the end "5-7", which is no number and is refused below.
        const QString from = part.section(u'-', 0, 0).trimmed();
        const QString to = part.contains(u'-') ? part.section(u'-', 1).trimmed() : from;
        bool okFrom = false, okTo = false;
        const int first = from.toInt(&okFrom), last = to.toInt(&okTo);
        // The tests run left to right: by the time last - first is taken, both are positive and in
        // order, so the difference cannot overflow.
        if (!okFrom || !okTo || first < 1 || last < first || last - first > site::MaxSheetRows)
            throw Refusal{
                Ctl::tr("--rows: '%1' is no row or range of rows (such as 3,5-7)").arg(part)};
        for (int r = first; r <= last; ++r) {
            if (!sheetRows.contains(r))
                throw Refusal{Ctl::tr("--rows: row %1 is not a screen's row of the sheet").arg(r)};
            rows.insert(r);
        }
    }
    // Reached when the text has no parts, as for a lone comma.
    if (rows.isEmpty()) throw Refusal{Ctl::tr("--rows: no row named (such as 3,5-7)")};
    return rows;
}

} // namespace

QString recordPathOf(const QCommandLineParser& parser) {
    return parser.isSet(QStringLiteral("record")) ? parser.value(QStringLiteral("record"))
                                                  : record::defaultPath();
}

// recordPathOf asks the parser for this option by name, so a command that opens the record must
// have added it first.
void addRecordOption(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("record"),
                      Ctl::tr("The record of hall runs (default %1).").arg(record::defaultPath()),
                      QStringLiteral("FILE")});
}

// A record that cannot be used ends the command here, before runSite sends a row. The writer is
// shared because runSite hands it on to the RunRecorder too.
std::shared_ptr<record::RecordWriter> openRecord(const QCommandLineParser& parser,
                                                 const char* command) {
    auto writer = std::make_shared<record::RecordWriter>(recordPathOf(parser));
    // This call leaves the record alone; it serves to bring back the reason the writer passes in,
    // empty when there is no fault.
    const QString fault = writer->call([](record::Record*, const QString& why) { return why; });
    if (!fault.isEmpty()) throw Refusal{fault};
    // A damaged record does not end the command, but the user must hear of it: rows confirmed in
    // the old one are unknown to the new one and would be sent again.
    if (const QString aside = writer->setAside(); !aside.isEmpty())
        sayErr(Ctl::tr("winscreenctl %1: the record %2 was damaged: it was set aside as %3 and a "
                       "new one begun")
                   .arg(QLatin1String(command), writer->path(), aside));
    return writer;
}

// Declares the options, then does the work in the function given to runCommand: read the sheet,
// choose the rows, run them, report. What that function returns is the exit status, and the
// Refusals it throws itself come before the run begins.
int runSite(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Ctl::tr("Sets up a hall's screens from a sheet (an .xlsx or .ods workbook, or CSV or "
                "tab-separated text as a spreadsheet saves it: UTF-8, GB18030/GBK or UTF-16; a "
                "header row naming the columns, each by its option name or by the window's caption "
                "for it, such as 原屏地址 or 新屏地址(001-254)：). Each row "
                "is a screen: parameters (waiting for its confirmation), glyph, test texts. "
                "Columns: ") +
        site::sheetColumnNames().join(QStringLiteral(", ")) +
        Ctl::tr(". Only address is needed; new-address sends the parameters; window with "
                "glyph-kind uploads the glyph from --folder. Every run and each row as it ends "
                "is kept in the record; a row the record shows confirmed with the same values "
                "is skipped (--again sends it). Results go to a new file beside the sheet, "
                "<sheet>.results-DATE-TIME.csv, each row confirmed, sent, no reply, not sent, "
                "stopped or answered at new address. Exit status 0 when no row lacks a reply, 3 "
                "when one does, 4 when the port went away, 130 or 143 when interrupted (results "
                "written in each case)."));
    parser.addPositionalArgument(QStringLiteral("SHEET"),
                                 Ctl::tr("The site sheet (.csv, .txt, .xlsx or .ods)."));
    addLineOptions(parser);
    parser.addOption(
        {QStringLiteral("folder"),
         Ctl::tr("The glyph folder (default WinNoPic, then the user's and the installed glyphs)."),
         QStringLiteral("DIR"), QStringLiteral("WinNoPic")});
    parser.addOption(
        {QStringLiteral("sheet"),
         Ctl::tr("The sheet of an .xlsx or .ods workbook to read (default the first)."),
         QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("results"),
                      Ctl::tr("Where the results go (default <sheet>.results-DATE-TIME.csv); "
                              "FILE.xlsx writes a workbook, the results coloured."),
                      QStringLiteral("FILE")});
    addRecordOption(parser);
    parser.addOption({QStringLiteral("operator"),
                      Ctl::tr("The operator's name in the record and the results (default the "
                              "login name)."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("rerun-failed"),
                      Ctl::tr("Send only the rows that the record shows not confirmed (no "
                              "reply, not sent, stopped, never run).")});
    parser.addOption({QStringLiteral("rows"),
                      Ctl::tr("Send only these sheet rows (the header is row 1): 3,5-7."),
                      QStringLiteral("LIST")});
    parser.addOption({QStringLiteral("again"),
                      Ctl::tr("Send the rows that the record shows confirmed with the same "
                              "values too.")});
    addWaitOptions(parser);
    return runCommand("site", parser, arguments, [&] {
        if (parser.positionalArguments().size() != 1)
            throw Refusal{Ctl::tr("one sheet, please: winscreenctl site SHEET.csv --port P")};
        const QString sheet = parser.positionalArguments().front();
        // SIGINT and SIGTERM are watched from here on, while the sheet is
        // read and the record opens too: they stop the run (or keep it from
        // starting), and the results and the record say so.
        site::SiteRun* running = nullptr;
        // Keeps the first signal that comes while there is no run to take it; a second does not
        // overwrite it. Zero stands for none.
        int pendingSignal = 0;
        const SignalWatch watch([&](int signal) {
            if (running)
                running->interrupt(signal);
            else if (pendingSignal == 0)
                pendingSignal = signal;
        });
        site::Sheet read =
            site::readSheet(sheet, glyphFolders(parser), parser.value(QStringLiteral("sheet")));
        if (parser.isSet(QStringLiteral("verbose")))
            sayErr(Ctl::tr("winscreenctl site: %1: %2").arg(sheet, read.formWords()));
        // Forwarded goes with the watch above, which hands signals on through interrupt. The same
        // default port goes to the lookup of earlier rows, the heading and the recorder, so that
        // they agree on it.
        site::RunOptions options{sessionOptions(parser), waitOptions(parser),
                                 parser.value(QStringLiteral("port")), Session::Signals::Forwarded};
        const bool dryRun = options.session.dryRun;
        // A blank --operator value is trimmed to nothing and refused below; so is an empty login
        // name, and then the option has to be given.
        const QString operatorName = parser.isSet(QStringLiteral("operator"))
                                         ? parser.value(QStringLiteral("operator")).trimmed()
                                         : site::loginName();
        if (operatorName.isEmpty()) throw Refusal{Ctl::tr("--operator: a name, please")};
        // Canonical, so that a sheet reached through a relative path or a symbolic link is looked
        // up in the record under one path.
        const QString sheetPath = QFileInfo(sheet).canonicalFilePath();

        // Which rows go: those named, those the record shows not done; a row
        // confirmed with the same values is skipped unless --again.
        QList<site::Screen> rows = read.screens;
        if (parser.isSet(QStringLiteral("rows"))) {
            // rows still holds the whole sheet here, which rowsOption needs for its check.
            // Narrowing it now means the record is asked about the named rows alone.
            const QSet<int> named = rowsOption(parser.value(QStringLiteral("rows")), rows);
            rows.removeIf([&](const site::Screen& s) { return !named.contains(s.row); });
        }
        std::shared_ptr<record::RecordWriter> writer;
        // A dry run does not consult the record, so it skips no row on the record's account;
        // writer stays null, and the recorder below with it.
        if (!dryRun) {
            writer = openRecord(parser, "site");
            QString fault;
            // The fault comes back through a captured variable, because the call's own result is
            // the rows found. It must be looked at first, or an empty earlier could pass for a
            // sheet without runs.
            const site::EarlierRows earlier = writer->call([&](record::Record* r, const QString&) {
                return site::earlierRowsOf(*r, sheetPath, rows, options.defaultPort, &fault);
            });
            if (!fault.isEmpty()) throw Refusal{fault};
            // Without this refusal the filter further down would keep the whole choice, and
            // --rerun-failed would send a hall that has no run to repeat.
            if (parser.isSet(QStringLiteral("rerun-failed")) && earlier.isEmpty())
                throw Refusal{Ctl::tr("--rerun-failed: the record %1 has no run of %2 with "
                                      "these rows: run it without --rerun-failed")
                                  .arg(writer->path(), sheet)};
            if (!parser.isSet(QStringLiteral("again")))
                rows.removeIf([&](const site::Screen& s) {
                    const auto e = earlier.constFind(s.row);
                    if (e == earlier.cend() || e->outcome.result != site::RowResult::Confirmed)
                        return false;
                    sayOut(Ctl::tr("row %1: screen %2: confirmed %3 with the same values (run "
                                   "%4): skipped (--again sends it)")
                               .arg(s.row)
                               .arg(s.address,
                                    e->ended.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                               .arg(e->runId));
                    return true;
                });
            // A rerun takes the rows whose last outcome failed, or that no
            // run ended (a killed one).
            if (parser.isSet(QStringLiteral("rerun-failed")))
                rows.removeIf([&](const site::Screen& s) {
                    // If row 3 failed, row 4 has no entry and row 5 did not fail, rows 3 and 4 are
                    // kept and row 5 goes, even when --again spared it above.
                    const auto e = earlier.constFind(s.row);
                    return e != earlier.cend() && !site::failed(e->outcome.result);
                });
            // rowsOption refuses a choice of no rows, so a sheet with screens can be emptied by
            // the two record filters alone. Returning here leaves no results file and records no
            // new run.
            if (rows.isEmpty() && !read.screens.isEmpty()) {
                sayOut(Ctl::tr("nothing to send: the record shows every row chosen done"));
                return Done;
            }
        }

        // The heading is completed in steps: the operator's name must be in before runFactsOf
        // reads it, and the run's id before report writes the results.
        site::RunHeading heading =
            site::headingOf(read, sheet, QStringLiteral("winscreenctl " WINSCREEN_VERSION), rows,
                            options.defaultPort);
        heading.operatorName = operatorName;
        std::unique_ptr<site::RunRecorder> recorder;
        if (writer)
            recorder = std::make_unique<site::RunRecorder>(
                writer,
                site::runFactsOf(heading, read, QStringLiteral("winscreenctl"), options.wait,
                                 int(rows.size())),
                options.defaultPort);
        const Language language = languageOfEnvironment(); // the terminal's, not the sheet's
        // Started after the sheet and the record were read, and read off before report does its
        // work, so the seconds shown leave out both ends.
        QElapsedTimer total;
        total.start();
        // Called as a row ends. The recorder is told before the terminal, so a row shown as ended
        // has already been handed on for the record.
        site::SiteRun run(options, [&](const site::Screen& s, const site::RowOutcome& o) {
            if (recorder) recorder->rowEnded(s, o);
            sayOut(Ctl::tr("row %1: screen %2: %3 (%4)")
                       .arg(s.row)
                       .arg(s.address, site::resultWord(o.result, language),
                            site::wordsOf(o, language)));
        });
        running = &run;
        // A signal that came before the run existed is delivered now, ahead of run.run, so that it
        // is not lost.
        if (pendingSignal != 0) run.interrupt(pendingSignal);
        const site::RunResults ran = run.run(sheet, rows);
        // run is declared after watch and so destroyed before it; the pointer is cleared while the
        // handler can still be called.
        running = nullptr;
        // Below this point recorder is used without a test. It is null when dryRun is set, so this
        // return must stay ahead of those uses.
        if (dryRun) return Done;
        const QString results = parser.isSet(QStringLiteral("results"))
                                    ? parser.value(QStringLiteral("results"))
                                    : site::resultsPathOf(sheet, heading.started);
        // The run's end is recorded ahead of the report, so a results file that cannot be written
        // does not keep it out of the record.
        recorder->runEnded(rows, ran, results);
        heading.runId = recorder->runId();
        const int status =
            report(results, heading, site::resultsOf(rows, ran.rows), ran.stop, total.elapsed());
        for (const QString& fault : ran.linesNotOpened)
            sayErr(Ctl::tr("winscreenctl site: %1").arg(fault));
        // Asked after the report, so trouble with the record does not cost the user the table and
        // the results file. It turns Done into Failed, while a status that already tells of a stop
        // or a missing reply is kept.
        if (const QString fault = recorder->fault(); !fault.isEmpty()) {
            sayErr(Ctl::tr("winscreenctl site: the run is not all in the record: %1").arg(fault));
            return status == Done ? Failed : status;
        }
        if (!ran.linesNotOpened.isEmpty() && status == Done) return Failed;
        return status;
    });
}

int runTemplate(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "Writes a sheet to start a hall from: every column headed (in Chinese, as the window "
        "captions the values, or with the option names), a note on each header, an example row "
        "that runs as it stands, and in an .xlsx workbook what each column takes (numbers in "
        "range, drop-down lists, the texts' length) with the header kept in view. A file that is "
        "there already is never replaced."));
    parser.addPositionalArgument(QStringLiteral("FILE"), Ctl::tr("FILE.xlsx or FILE.csv."));
    parser.addOption({QStringLiteral("lang"),
                      Ctl::tr("The headers' language: zh (the default) or en."),
                      QStringLiteral("zh|en"), QStringLiteral("zh")});
    return runCommand("template", parser, arguments, [&] {
        if (parser.positionalArguments().size() != 1)
            throw Refusal{Ctl::tr("one file, please: winscreenctl template hall.xlsx")};
        const QString lang = parser.value(QStringLiteral("lang"));
        // Compared exactly, so "EN" or "zh-CN" is refused rather than taken for the default.
        if (lang != QLatin1String("zh") && lang != QLatin1String("en"))
            throw Refusal{Ctl::tr("--lang: zh or en, not '%1'").arg(lang)};
        const QString path = parser.positionalArguments().front();
        // A path found unfit is refused like a wrong option, before writing is tried; a write that
        // then fails ends in Failed with its reason.
        if (const QString fault = site::templatePathFault(path); !fault.isEmpty())
            throw Refusal{fault};
        const FileWrite written = site::writeTemplate(path, lang == QLatin1String("en")
                                                                ? site::TemplateLanguage::English
                                                                : site::TemplateLanguage::Chinese);
        if (!written.ok) {
            sayErr(Ctl::tr("winscreenctl template: cannot write %1: %2").arg(path, written.reason));
            return Failed;
        }
        sayOut(Ctl::tr("template written: %1").arg(path));
        return Done;
    });
}

} // namespace winscreen::ctl
