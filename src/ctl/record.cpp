// winscreenctl record: the hall runs kept in the record, a run's rows, and
// what the screen now at an address was last confirmed with.

#include "ctl/commands.h"
#include "ctl/frame.h"
#include "site/results.h"
#include "site/runrecord.h"

#include <QFileInfo>

namespace winscreen::ctl {

namespace {

// An invalid time, such as the end of a run that never ended, shows as "-".
QString timeWords(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("-");
}

// "10 rows: 8 confirmed, 2 no reply"
QString countsWords(const record::RunFacts& run) {
    int rows = 0;
    QStringList parts;
    for (auto it = run.counts.cbegin(); it != run.counts.cend(); ++it) {
        rows += it.value();
        // The record keeps the results files' words; said in the program's.
        const site::RowResult result = site::resultOfWord(it.key());
        // A stored word that maps to NotRun is shown as it stands in the record, the others in the
        // language of the environment.
        parts << Ctl::tr("%1 %2", "a count and its result")
                     .arg(it.value())
                     .arg(result == site::RowResult::NotRun
                              ? it.key()
                              : site::resultWord(result, languageOfEnvironment()));
    }
    QString words = Ctl::tr("%1 of %2 rows").arg(rows).arg(run.rowsPlanned);
    // The punctuation of the program's language ("：" "，" "；" in Chinese).
    if (!parts.isEmpty()) words += Ctl::tr(": ") + parts.join(Ctl::tr(", "));
    // A missing end is told before any stop reason, so stopWords are shown only for a run that has
    // ended.
    if (!run.ended.isValid())
        words += Ctl::tr("; never ended (killed, or still running)");
    else if (!run.stopWords.isEmpty())
        words += Ctl::tr("; ") + run.stopWords;
    return words;
}

// Copies a run's facts into the heading that site::resultsTable and site::writeResults take, so
// the terminal and the exported file describe the run alike. Any stored language other than "zh"
// counts as English.
site::RunHeading headingOf(const record::RunFacts& run) {
    site::RunHeading h;
    h.runId = run.id;
    h.started = run.started;
    h.ports = run.ports;
    h.sheet = run.sheetPath;
    h.workbookSheet = run.workbookSheet;
    h.toolVersion = run.toolVersion;
    h.operatorName = run.operatorName;
    h.language = run.language == QLatin1String("zh") ? Language::Chinese : Language::English;
    h.columns = run.columns;
    return h;
}

// Keeps the order of the record's rows; the outcome is worked out by site::outcomeOf.
QList<site::ResultRow> resultRowsOf(const QList<record::RowFacts>& rows) {
    QList<site::ResultRow> results;
    for (const record::RowFacts& r : rows)
        results << site::ResultRow{r.sheetRow, r.address, r.newAddress, r.cells,
                                   site::outcomeOf(r)};
    return results;
}

// The shared last step of the three exports: the write has been tried already, and this turns its
// result into a message and an exit status.
int exported(const QString& path, const FileWrite& written) {
    if (!written.ok) {
        sayErr(Ctl::tr("winscreenctl record: cannot write %1: %2").arg(path, written.reason));
        return Failed;
    }
    sayOut(Ctl::tr("written: %1").arg(path));
    return Done;
}

// Prints the runs in the order r.runs gives them, or writes them as a table. The table holds the
// sheet's full path, the terminal line only its file name.
int listRuns(record::Record& r, const QString& exportTo) {
    const Outcome<QList<record::RunFacts>> runs = r.runs(1000);
    if (!runs) throw Refusal{runs.reason()};
    QList<QStringList> table{{Ctl::tr("run"), Ctl::tr("started"), Ctl::tr("sheet"),
                              Ctl::tr("ports"), Ctl::tr("rows"), Ctl::tr("from"),
                              Ctl::tr("operator")}};
    for (const record::RunFacts& run : *runs)
        table << QStringList{QString::number(run.id), timeWords(run.started),
                             run.sheetPath,           run.ports.join(QStringLiteral(" ")),
                             countsWords(run),        run.source,
                             run.operatorName};
    // Stands before the test for an empty list, so exporting a record without runs still writes a
    // file, with the header row alone.
    if (!exportTo.isEmpty())
        return exported(exportTo, site::writeTable(exportTo, QStringLiteral("runs"), table));
    if (runs->isEmpty()) {
        sayOut(Ctl::tr("no run in the record %1").arg(r.path()));
        return Done;
    }
    // The texts go in with one arg call, so a "%" and digit in a file name or an operator's name
    // is not filled in by a later one.
    for (const record::RunFacts& run : *runs)
        sayOut(QStringLiteral("%1  %2  %3  %4  %5  (%6, %7)")
                   .arg(run.id)
                   .arg(timeWords(run.started), QFileInfo(run.sheetPath).fileName(),
                        run.ports.join(QStringLiteral(" ")), countsWords(run), run.source,
                        run.operatorName));
    return Done;
}

int showRun(record::Record& r, const QString& id, const QString& exportTo) {
    bool ok = false;
    const qint64 runId = id.toLongLong(&ok);
    // The ok flag is needed for words and for numbers too large for 64 bits; zero and negative
    // numbers are refused without asking the record.
    if (!ok || runId <= 0)
        throw Refusal{Ctl::tr("'%1' is no run: a run's number from 'winscreenctl record'").arg(id)};
    const Outcome<std::optional<record::RunFacts>> run = r.run(runId);
    // Two layers to take off: the Outcome fails when the record could not be read, and the
    // optional inside is empty when it was read but has no such run. Only after both tests may
    // **run be used.
    if (!run) throw Refusal{run.reason()};
    if (!*run) throw Refusal{Ctl::tr("the record %1 has no run %2").arg(r.path()).arg(runId)};
    const Outcome<QList<record::RowFacts>> rows = r.rowsOf(runId);
    if (!rows) throw Refusal{rows.reason()};
    const site::RunHeading heading = headingOf(**run);
    const QList<site::ResultRow> results = resultRowsOf(*rows);
    if (!exportTo.isEmpty())
        return exported(exportTo, site::writeResults(exportTo, heading, results));
    // Tabs would be escaped on a terminal: the cells stand two blanks apart.
    for (const QStringList& line : site::resultsTable(heading, results))
        sayOut(line.join(QStringLiteral("  ")));
    sayOut(QString());
    sayOut(Ctl::tr("run %1: %2; ended %3")
               .arg(runId)
               .arg(countsWords(**run), timeWords((*run)->ended)));
    return Done;
}

// Looks up the last confirmed row for an address, then the run that row belongs to, which supplies
// the operator, the sheet and its headers. The facts are printed first; a one-row sheet is written
// only when asSheet is given.
int showScreen(record::Record& r, const QString& addressText, const QString& sheet,
               const QString& asSheet) {
    bool ok = false;
    const int address = addressText.toInt(&ok);
    if (!ok || address < 0 || address > 255)
        throw Refusal{Ctl::tr("'%1' is no screen address (0-255)").arg(addressText)};
    // canonicalFilePath resolves links and relative parts, so different ways of naming a sheet
    // come to one path. It returns an empty string for a file that does not exist, which the next
    // test relies on; without --sheet the path stays empty on purpose.
    const QString sheetPath = sheet.isEmpty() ? QString() : QFileInfo(sheet).canonicalFilePath();
    if (!sheet.isEmpty() && sheetPath.isEmpty())
        throw Refusal{Ctl::tr("--sheet: no such file: %1").arg(sheet)};
    const Outcome<record::ScreenAt> at = r.screenAt(address, sheetPath);
    if (!at) throw Refusal{at.reason()};
    // A valid question with nothing found is no bad input, so it returns NoAnswer and throws no
    // Refusal.
    if (!at->row) {
        sayErr(Ctl::tr("winscreenctl record: no confirmed change in the record %1 left a screen "
                       "at %2")
                   .arg(r.path())
                   .arg(address));
        return NoAnswer;
    }
    const record::RowFacts& row = *at->row;
    const Outcome<std::optional<record::RunFacts>> run = r.run(row.runId);
    if (!run || !*run)
        throw Refusal{run ? Ctl::tr("the run of that row is missing") : run.reason()};
    // Maps a column's name to the header it had in the sheet of that run. Names without an entry
    // fall back to themselves in the lookups below.
    QMap<QString, QString> named;
    for (const auto& [name, words] : (*run)->columns)
        named.insert(name, words);
    sayOut(Ctl::tr("screen at %1: confirmed %2, run %3 (%4, row %5, port %6, operator %7)")
               .arg(address)
               .arg(timeWords(row.ended))
               .arg(row.runId)
               .arg((*run)->sheetPath)
               .arg(row.sheetRow)
               .arg(row.port, (*run)->operatorName));
    // The header is added in brackets only where it differs from the name, so a column with the
    // same words for both is not shown twice.
    for (const auto& [name, text] : row.cells)
        sayOut(named.value(name, name) == name
                   ? QStringLiteral("  %1: %2").arg(name, text)
                   : QStringLiteral("  %1 (%2): %3").arg(name, named.value(name), text));
    // Only a warning, said on standard error: the facts above still hold for the last confirmed
    // change, and the exit status does not become a failure.
    if (at->movedAway)
        sayErr(Ctl::tr("winscreenctl record: a later change (run %1, %2) moved the screen at %3 to "
                       "%4: no screen may be there now")
                   .arg(at->movedAway->runId)
                   .arg(timeWords(at->movedAway->ended))
                   .arg(address)
                   .arg(at->movedAway->targetValue));
    if (asSheet.isEmpty()) return Done;
    // Tested after the facts are printed, so they are on the screen even when the file name is
    // refused.
    if (QFileInfo::exists(asSheet))
        throw Refusal{Ctl::tr("--as-sheet: %1 is there already: name a new file").arg(asSheet)};
    // One row that programs a replacement as the screen was: the same cells
    // under the same headers as its sheet had them.
    QStringList header, values;
    // Both lists grow in the same step, so each value stays under its own header.
    for (const auto& [name, text] : row.cells) {
        header << named.value(name, name);
        values << text;
    }
    return exported(asSheet, site::writeTable(asSheet, QStringLiteral("Sheet1"), {header, values}));
}

} // namespace

int runRecord(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "The record of hall runs, from the command line and the window. Without arguments: the "
        "runs, newest first, each line beginning with the run's number. RUN: that run's rows, "
        "as its results file has them. screen ADDRESS: what the screen now at ADDRESS was last "
        "confirmed with; --as-sheet FILE writes a one-row sheet that sets up a replacement the "
        "same way."));
    parser.addPositionalArgument(QStringLiteral("RUN | screen ADDRESS"),
                                 Ctl::tr("A run's number, or screen and an address."));
    addRecordOption(parser);
    parser.addOption({QStringLiteral("export"),
                      Ctl::tr("Write the list or the run to FILE instead: .csv or .xlsx."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("sheet"), Ctl::tr("With screen: only the runs of this sheet."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("as-sheet"),
                      Ctl::tr("With screen: write a one-row sheet (.csv or .xlsx) for a "
                              "replacement screen."),
                      QStringLiteral("FILE")});
    return runCommand("record", parser, arguments, [&] {
        const QStringList args = parser.positionalArguments();
        const QString exportTo = parser.value(QStringLiteral("export"));
        // Lets through three shapes: nothing, one word for a run, or "screen" with an address.
        // "screen" alone is caught here, as it would otherwise be taken for a run's number.
        if (args.size() > 2 || (args.size() == 2 && args[0] != QLatin1String("screen")) ||
            (args.size() == 1 && args[0] == QLatin1String("screen")))
            throw Refusal{Ctl::tr("winscreenctl record [RUN | screen ADDRESS]")};
        // Answered without opening a record. An empty list is a good answer and gives Done, while
        // a run or screen asked for by number was not found and gives NoAnswer.
        if (!QFileInfo::exists(recordPathOf(parser))) {
            sayOut(Ctl::tr("no run in the record %1").arg(recordPathOf(parser)));
            return args.isEmpty() ? Done : NoAnswer;
        }
        const auto writer = openRecord(parser, "record");
        return writer->call([&](record::Record* r, const QString&) {
            // The count of arguments is enough to choose by, because the check above leaves
            // "screen" as the only first word of two.
            if (args.isEmpty()) return listRuns(*r, exportTo);
            if (args.size() == 1) return showRun(*r, args[0], exportTo);
            return showScreen(*r, args[1], parser.value(QStringLiteral("sheet")),
                              parser.value(QStringLiteral("as-sheet")));
        });
    });
}

} // namespace winscreen::ctl
