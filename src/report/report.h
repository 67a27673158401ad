#pragma once
// The handover report: a hall's run as the installer hands it to the
// customer to sign. Made from the record alone (the run's facts and its
// rows), in the sheet's language or the one asked for: a first page with the
// site, the run and its counts and the rows that did not confirm with what to
// do about each, a table of every row, a signature block, and on every page
// the run, the sheet's digest and the page's number. Written as a PDF (A4,
// its fonts embedded, its text searchable), printed, or written as a styled
// workbook with the same facts.

#include "base/language.h"
#include "base/outcome.h"
#include "files/safefile.h"
#include "record/record.h"
#include "site/rowresult.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;

namespace winscreen::report {

struct ReportOptions {
    std::optional<Language> language; // none: the sheet's
    QString site;                     // empty: the sheet's name
    QString customer;                 // empty: a line to write it on
};

// A row of the table, its cells in words.
struct ReportRow {
    int row = 0;
    QString address, newAddress, window, glyph;
    QString texts; // each text with its line's name, one a line
    site::RowResult result = site::RowResult::NotRun;
    QString resultWord, tries;
};

// A row that did not confirm: what came of it and what to do about it.
struct Attention {
    int row = 0;
    QString address;
    site::RowResult result = site::RowResult::NotRun;
    QString resultWord, detail, advice;
};

struct Count {
    site::RowResult result;
    QString word;
    int rows = 0;
};

struct Report {
    Language language = Language::English;
    qint64 runId = 0;
    QString title; // "交接报告：大厅"
    QList<QPair<QString, QString>>
        facts; // site, customer, date ... in order; empty: to be written in
    QString countsTitle;
    QList<Count> counts;
    int rowsRecorded = 0;
    QString attentionTitle, attentionNone; // the list's heading; said when every row confirmed
    QStringList attentionHeader;           // row, address, result, what came of it, what to do
    QList<Attention> attention;
    QString rowsTitle;
    QStringList header; // the table's columns
    QList<ReportRow> rows;
    QString signatureTitle;
    QStringList signatureRoles;      // installer, customer
    QStringList signatureFields;     // name, signature, date
    QString footer;                  // "run 12 · sheet SHA-256 1a2b3c4d5e6f"
    QString pageWords;               // "page %1 of %2"
    QString summarySheet, rowsSheet; // the workbook's sheets
};

// The report of a run from what the record kept of it.
Report reportOf(const record::RunFacts& run, const QList<record::RowFacts>& rows,
                const ReportOptions& options);

// A result's fill on paper and in the workbook: a light tint that black text
// reads on, and that prints as a light grey (the word says the result).
quint32 tintOf(site::RowResult result);
// The tables' headers: a light grey.
inline constexpr quint32 HeaderTint = 0xF2F2F2;

// Lays the report out on A4 portrait pages of device (a PDF writer, a
// printer, a preview) and paints it: the number of pages.
int paintReport(const Report& report, QPagedPaintDevice& device);
// The report as a PDF document.
Outcome<QByteArray> reportPdf(const Report& report);
// The report as an .xlsx workbook: the summary, then the rows.
Outcome<QByteArray> reportXlsx(const Report& report);
// Writes the report to path: a workbook when it ends in .xlsx, a PDF when
// it ends in .pdf; any other name is refused.
FileWrite writeReport(const QString& path, const Report& report);

// The family the report is set in: the desktop's Chinese sans when it is
// installed, else the window's KaiTi face.
QString reportFamily();

} // namespace winscreen::report
