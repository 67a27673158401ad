#pragma once
// A run's results in words and in files: each row's result and detail made
// from its outcome's facts, in the sheet's language; the results file a run
// leaves beside its sheet (a new one each run, named by its date and time),
// headed by what the run was: its date, port, sheet, tool and operator.

#include "files/safefile.h"
#include "site/rowresult.h"
#include "site/sheet.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>

namespace winscreen::site {

// What the results file says of the run above its rows.
struct RunHeading {
    qint64 runId = 0; // in the record; 0 none
    QDateTime started;
    QStringList ports;
    QString sheet, workbookSheet;
    QString toolVersion, operatorName;
    Language language = Language::English;
    // The sheet's columns: option name, and the words it heads them with.
    QList<QPair<QString, QString>> columns;
};

// A row of the results: the row, its addresses and cells as the sheet gives
// them, its outcome.
struct ResultRow {
    int row = 0;
    QString address, newAddress;
    QList<QPair<QString, QString>> cells;
    RowOutcome outcome;
};
// The rows run, in order, with their outcomes (a row without one not run).
QList<ResultRow> resultsOf(const QList<Screen>& rows, const QMap<int, RowOutcome>& outcomes);
// Every row of a checked sheet: a row with a screen with its outcome, a
// refused row as `not sent` with its refused cells, so that no row of the
// sheet is left out.
QList<ResultRow> resultsOf(const CheckedSheet& sheet, const QMap<int, RowOutcome>& outcomes);

ResultCounts countsOf(const QList<ResultRow>& rows);

// NAME.results-YYYYMMDD-HHMMSS.csv beside the sheet NAME.csv, for a run
// begun at started; a name no file has (-2, -3 ... after it when one has).
QString resultsPathOf(const QString& sheet, const QDateTime& started);
// The operator: the login name.
QString loginName();
// The heading of a run of the sheet read, begun now by the tool named
// ("winscreenctl 1.0.0"), by the login name, on the rows' lines (a row
// without a port of its own on defaultPort).
RunHeading headingOf(const Sheet& form, const QString& sheetPath, const QString& tool = {},
                     const QList<Screen>& rows = {}, const QString& defaultPort = {});

// The results file: an .xlsx workbook when its name ends so (the result
// column coloured as the window's port indicator is: confirmed green, no
// reply red), else CSV, UTF-8 with a byte-order mark. The run's facts a
// line each, an empty line, then a header and a line a row: row, address,
// new address, window, each text column the sheet has, result, detail.
FileWrite writeResults(const QString& path, const RunHeading& heading,
                       const QList<ResultRow>& rows);
QByteArray resultsCsv(const RunHeading& heading, const QList<ResultRow>& rows);
// Any table as a results file is written: CSV with the mark (each cell's
// control characters escaped), or for FILE.xlsx a workbook of text cells.
QByteArray tableCsv(const QList<QStringList>& table);
FileWrite writeTable(const QString& path, const QString& sheetName,
                     const QList<QStringList>& table);
// The results as a table: the heading's lines, the header, the rows.
QList<QStringList> resultsTable(const RunHeading& heading, const QList<ResultRow>& rows);

} // namespace winscreen::site
