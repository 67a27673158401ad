/*
 * Joins each row of a sheet with its outcome and writes the whole as a results file. The two
 * resultsOf overloads make the rows, headingOf gathers the facts of the run, and resultsTable lays
 * both out as one table of strings, which the CSV and the workbook both start from. The workbook
 * writer finds its way in that table by position alone: the rows come last, the header just before
 * them, and result and detail are the last two columns. A change to that layout must be made in
 * both places. Control characters are escaped only as the cells are written, so the table itself
 * holds the raw text.
 */
#include "site/results.h"

#include "sheets/csv.h"
#include "sheets/sheettext.h"
#include "sheets/xlsx.h"
#include "site/columns.h"
#include "text/escape.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace winscreen::site {

namespace {

// The columns a results row shows of the sheet's own, beside the addresses.
const QStringList& shownColumns() {
    // The order here is the order of the columns in the file.
    static const QStringList columns{
        QStringLiteral("window"),          QStringLiteral("upper-stored"),
        QStringLiteral("upper-temporary"), QStringLiteral("lower-stored"),
        QStringLiteral("lower-call"),      QStringLiteral("call-number")};
    return columns;
}

// The first cell of that name wins. A column the row lacks gives an empty text, so the table's
// line keeps its width.
QString cellOf(const QList<QPair<QString, QString>>& cells, const QString& column) {
    for (const auto& [name, text] : cells)
        if (name == column) return text;
    return {};
}

} // namespace

ResultCounts countsOf(const QList<ResultRow>& rows) {
    ResultCounts counts;
    for (const ResultRow& r : rows) {
        switch (r.outcome.result) {
        case RowResult::Confirmed:
            ++counts.confirmed;
            break;
        case RowResult::Sent:
            ++counts.sent;
            break;
        case RowResult::NoReply:
            ++counts.noReply;
            break;
        case RowResult::NotSent:
            ++counts.notSent;
            break;
        case RowResult::Stopped:
            ++counts.stopped;
            break;
        case RowResult::NewAddressAnswered:
            ++counts.newAddressAnswered;
            break;
        // A row not run goes into no count, so the counts can add up to less than the number of
        // rows.
        case RowResult::NotRun:
            break;
        }
    }
    return counts;
}

QList<ResultRow> resultsOf(const QList<Screen>& rows, const QMap<int, RowOutcome>& outcomes) {
    QList<ResultRow> results;
    results.reserve(rows.size());
    // Outcomes are keyed by the sheet's row number, not by position in the list. A row missing
    // from the map gets a default RowOutcome, whose result is NotRun and whose detail comes out
    // empty.
    for (const Screen& s : rows)
        results << ResultRow{s.row, s.address, s.newAddress, s.cells, outcomes.value(s.row)};
    return results;
}

QList<ResultRow> resultsOf(const CheckedSheet& sheet, const QMap<int, RowOutcome>& outcomes) {
    QList<ResultRow> results;
    results.reserve(sheet.rows.size());
    for (const CheckedRow& row : sheet.rows) {
        if (row.screen) {
            results << ResultRow{row.row, row.screen->address, row.screen->newAddress,
                                 row.screen->cells, outcomes.value(row.row)};
            continue;
        }
        // A refused row has no Screen to take its cells from, so they are paired with the header
        // by position. A row shorter than the header gives empty texts for the columns it lacks.
        QList<QPair<QString, QString>> cells;
        for (qsizetype c = 0; c < sheet.header.size(); ++c)
            cells.append({sheet.header[c], row.cells.value(c)});
        // The refusal is put in the form of an outcome, so that wordsOf can word it like any other
        // row: each refused column under the sheet's own words for it, with the reason.
        RowOutcome refused;
        refused.result = RowResult::NotSent;
        for (auto it = row.refused.cbegin(); it != row.refused.cend(); ++it)
            refused.refused.append({sheet.form.columnWords(it.key()), it.value()});
        results << ResultRow{row.row, cellOf(cells, QStringLiteral("address")).trimmed(),
                             cellOf(cells, QStringLiteral("new-address")).trimmed(), cells,
                             refused};
    }
    return results;
}

// Only the last suffix is dropped: "hall.v2.csv" gives "hall.v2.results-...csv". The path keeps
// the sheet's folder, relative if the sheet's path was. Nothing is created here; the name is only
// found free at the time of the call.
QString resultsPathOf(const QString& sheet, const QDateTime& started) {
    const QFileInfo info(sheet);
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral(".results-") +
                                             started.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".csv");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.csv").arg(n);
    return path;
}

QString loginName() {
#ifdef Q_OS_UNIX
    // The effective user is asked for, so a run under another account's rights bears that
    // account's name. The entry belongs to the system library and may be overwritten by a later
    // call, so the name is copied out at once.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return user.isEmpty() ? QStringLiteral("?") : user;
}

RunHeading headingOf(const Sheet& form, const QString& sheetPath, const QString& tool,
                     const QList<Screen>& rows, const QString& defaultPort) {
    RunHeading h;
    h.started = QDateTime::currentDateTime();
    h.toolVersion = tool;
    h.operatorName = loginName();
    // Ports are compared as they are spelled, unlike in linesOf: two spellings of one device are
    // listed twice here. Each spelling is listed once, in the order the rows first use it.
    for (const Screen& s : rows)
        if (const QString port = s.port.isEmpty() ? defaultPort : s.port; !h.ports.contains(port))
            h.ports << port;
    h.sheet = QFileInfo(sheetPath).absoluteFilePath();
    h.workbookSheet = form.workbookSheet;
    h.language = form.language();
    for (auto it = form.columnNames.cbegin(); it != form.columnNames.cend(); ++it)
        h.columns.append({it.key(), it.value()});
    return h;
}

QList<QStringList> resultsTable(const RunHeading& h, const QList<ResultRow>& rows) {
    const Language l = h.language;
    const bool zh = l == Language::Chinese;
    const auto words = [&](const char* english, const char* chinese) {
        return zh ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
    };
    QList<QStringList> table;
    // This line is there only for a recorded run, so the header's index is not fixed: it is 6
    // without a run number and 7 with one.
    if (h.runId > 0) table << QStringList{words("run", "运行"), QString::number(h.runId)};
    table << QStringList{words("date", "日期"),
                         h.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"))};
    table << QStringList{words("port", "通讯口"),
                         h.ports.join(zh ? QStringLiteral("；") : QStringLiteral("; "))};
    table << QStringList{words("sheet", "表格"),
                         h.workbookSheet.isEmpty()
                             ? h.sheet
                             : QStringLiteral("%1 [%2]").arg(h.sheet, h.workbookSheet)};
    table << QStringList{words("tool", "软件版本"), h.toolVersion};
    table << QStringList{words("operator", "操作员"), h.operatorName};
    table << QStringList{};
    // The columns as the sheet heads them.
    QMap<QString, QString> named;
    for (const auto& [name, heading] : h.columns)
        named.insert(name, heading);
    // A column the sheet does not have: its option name, or in Chinese the
    // window's caption without its range and colon ("新屏地址").
    const auto nameOf = [&](const QString& column) {
        if (named.contains(column)) return named.value(column);
        // The caption is cut at its bracket, then at either form of colon. A cut whose separator
        // is absent leaves the text whole, so the three can follow one another whatever the
        // caption holds.
        if (zh)
            for (const SheetColumn& c : sheetColumns())
                if (c.name == column)
                    return c.caption.section(u'(', 0, 0).section(u'：', 0, 0).section(u':', 0, 0);
        return column;
    };
    QStringList shown;
    // Columns the sheet does not have are left out, while address and new address are kept even
    // then. The header and the rows both go by this list, which keeps each cell under its heading.
    for (const QString& c : shownColumns())
        if (named.contains(c)) shown << c;
    QStringList header{words("row", "行"), nameOf(QStringLiteral("address")),
                       nameOf(QStringLiteral("new-address"))};
    for (const QString& c : shown)
        header << nameOf(c);
    // These two must stay last: writeResultsWorkbook colours the second cell from the end and sets
    // its widths by the same order.
    header << words("result", "结果") << words("detail", "说明");
    table << header;
    for (const ResultRow& r : rows) {
        QStringList line{QString::number(r.row), r.address, r.newAddress};
        for (const QString& c : shown)
            line << cellOf(r.cells, c);
        line << resultWord(r.outcome.result, l) << wordsOf(r.outcome, l);
        table << line;
    }
    return table;
}

QByteArray tableCsv(const QList<QStringList>& table) {
    // The mark makes Excel on a Chinese desktop read the file as UTF-8.
    QByteArray csv(Utf8Mark);
    for (const QStringList& line : table) {
        QStringList cells;
        // Escaping comes first, so that csvCell judges the text as it will stand in the file.
        for (const QString& cell : line)
            cells << csvCell(escapedControls(cell));
        csv += cells.join(u',').toUtf8() + "\r\n";
    }
    return csv;
}

QByteArray resultsCsv(const RunHeading& heading, const QList<ResultRow>& rows) {
    return tableCsv(resultsTable(heading, rows));
}

FileWrite writeTable(const QString& path, const QString& sheetName,
                     const QList<QStringList>& table) {
    // Any ending but .xlsx, in capitals or not, gives CSV.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return replaceFile(path, tableCsv(table), WriteOptions{});
    QList<QList<XlsxCell>> rows;
    for (const QStringList& line : table) {
        QList<XlsxCell> row;
        for (const QString& cell : line)
            row << XlsxCell{escapedControls(cell), {}, {}};
        rows << row;
    }
    const Outcome<QByteArray> workbook = writeXlsx(sheetName, rows);
    // A workbook that cannot be made ends here, before replaceFile is called, so a file already at
    // the path is not touched.
    if (!workbook) return {false, workbook.reason()};
    return replaceFile(path, *workbook, WriteOptions{});
}

namespace {

FileWrite writeResultsWorkbook(const QString& path, const RunHeading& heading,
                               const QList<ResultRow>& results) {
    const QList<QStringList> table = resultsTable(heading, results);
    // Counted back from the end, as the heading's length varies. With 3 results and no run number
    // the table has 6 heading lines, the header and 3 rows, 10 in all: 10 - 3 - 1 = 6.
    const qsizetype headerAt = table.size() - results.size() - 1;
    QList<QList<XlsxCell>> rows;
    // A number as the number it is (no "number stored as text" in Excel).
    const auto cellOfText = [](const QString& text) -> XlsxCell {
        bool ok = false;
        const int n = text.toInt(&ok);
        // Only a text that the number writes back exactly becomes a number. "7" does, while "007"
        // and "+7" stay text and keep their form, and so does a number too large for an int.
        if (ok && QString::number(n) == text) return {{}, double(n), {}};
        return {escapedControls(text), {}, {}};
    };
    for (qsizetype i = 0; i < table.size(); ++i) {
        QList<XlsxCell> row;
        const QStringList& line = table[i];
        for (qsizetype c = 0; c < line.size(); ++c) {
            // The heading's lines stay text, even the run number; only the rows below the header
            // are tried as numbers.
            XlsxCell cell =
                i > headerAt ? cellOfText(line[c]) : XlsxCell{escapedControls(line[c]), {}, {}};
            // The result coloured as the window shows it.
            if (i > headerAt && c == line.size() - 2)
                cell.fill = colourOf(results[i - headerAt - 1].outcome.result);
            row << cell;
        }
        rows << row;
    }
    // One width a column: row and the two addresses, 16 for each text column shown, then result
    // and detail. With two text columns there are 7 columns, so the list is filled up to 5 before
    // the last two are added.
    QList<double> widths{8, 12, 12};
    const qsizetype columns = table[headerAt].size();
    while (widths.size() < columns - 2)
        widths << 16;
    widths << 12 << 60;
    const Outcome<QByteArray> workbook = writeXlsx(
        heading.language == Language::Chinese ? QStringLiteral("结果") : QStringLiteral("results"),
        rows, widths);
    if (!workbook) return {false, workbook.reason()};
    return replaceFile(path, *workbook, WriteOptions{});
}

} // namespace

FileWrite writeResults(const QString& path, const RunHeading& heading,
                       const QList<ResultRow>& rows) {
    // The ending is tested as in writeTable, but a results workbook has number cells, coloured
    // results and set widths, which writeTable's does not.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return writeResultsWorkbook(path, heading, rows);
    return replaceFile(path, resultsCsv(heading, rows), WriteOptions{});
}

} // namespace winscreen::site
