// The report as a workbook: its summary on the first sheet (the facts, the
// counts, the rows that did not confirm and what to do, the signatures),
// every row on the second under a frozen header, the results in their tints.

#include "report/report.h"

#include "sheets/xlsx.h"
#include "text/escape.h"

#include <QCoreApplication>

namespace winscreen::report {

namespace {

// Control characters are escaped, line feeds among them, so a value with several lines belongs in
// lines() instead. The number member stays empty, which leaves the cell a text even where the
// value looks like a number.
XlsxCell text(const QString& t, bool bold = false, std::optional<quint32> fill = {},
              bool wrap = false) {
    return XlsxCell{escapedControls(t), {}, fill, bold, wrap};
}
// A text of several lines keeps its lines in one cell.
XlsxCell lines(const QString& t) {
    // The split comes before the escaping, which would otherwise take the line feeds too. "A",
    // line feed, "B" is escaped as two pieces and joined again with its feed in place.
    QStringList parts = t.split(u'\n');
    for (QString& p : parts)
        p = escapedControls(p);
    // Wrapping is on because a spreadsheet shows a cell's line feeds as line breaks only in a
    // wrapped cell.
    return XlsxCell{parts.join(u'\n'), {}, {}, false, true};
}
XlsxCell number(double n, bool bold = false, std::optional<quint32> fill = {}) {
    return XlsxCell{{}, n, fill, bold, false};
}

// Builds the sheet from the top down, block by block; an empty row parts each block from the next.
XlsxSheetOut summaryOf(const Report& r) {
    XlsxSheetOut sheet{r.summarySheet, {}, {}};
    // All blocks share these five widths, which follow the attention table: row, address, result,
    // then the detail and the advice, wide because they are sentences that wrap.
    sheet.layout.columnWidths = {22, 14, 14, 60, 60};
    auto& rows = sheet.rows;
    rows << QList<XlsxCell>{text(r.title, true)} << QList<XlsxCell>{};
    for (const auto& [label, value] : r.facts)
        rows << QList<XlsxCell>{text(label, true), text(value)};
    rows << QList<XlsxCell>{} << QList<XlsxCell>{text(r.countsTitle, true)};
    for (const Count& n : r.counts)
        rows << QList<XlsxCell>{text(n.word, true, tintOf(n.result)), number(n.rows)};
    rows << QList<XlsxCell>{} << QList<XlsxCell>{text(r.attentionTitle, true)};
    // With nothing to attend to, one sentence takes the place of both the header and the table.
    if (r.attention.isEmpty()) {
        rows << QList<XlsxCell>{text(r.attentionNone)};
    } else {
        QList<XlsxCell> header;
        for (const QString& h : r.attentionHeader)
            header << text(h, true, HeaderTint);
        rows << header;
        for (const Attention& a : r.attention)
            rows << QList<XlsxCell>{
                number(a.row), text(a.address), text(a.resultWord, true, tintOf(a.result)),
                text(a.detail, false, {}, true), text(a.advice, false, {}, true)};
    }
    rows << QList<XlsxCell>{} << QList<XlsxCell>{text(r.signatureTitle, true)};
    // The blank tinted cell stands above the roles, so the first signature field heads the second
    // column. The role rows fill their first cell only and leave the rest to be signed.
    QList<XlsxCell> fields{text(QString(), false, HeaderTint)};
    for (const QString& f : r.signatureFields)
        fields << text(f, true, HeaderTint);
    rows << fields;
    for (const QString& role : r.signatureRoles)
        rows << QList<XlsxCell>{text(role, true)};
    rows << QList<XlsxCell>{} << QList<XlsxCell>{text(r.footer)};
    return sheet;
}

// The header's words come from the report while the cells' order is fixed here, so the header, the
// eight widths and the eight cells must change together.
XlsxSheetOut rowsOf(const Report& r) {
    XlsxSheetOut sheet{r.rowsSheet, {}, {}};
    sheet.layout.columnWidths = {7, 11, 11, 10, 14, 48, 12, 18};
    sheet.layout.frozenHeader = true;
    QList<XlsxCell> header;
    for (const QString& h : r.header)
        header << text(h, true, HeaderTint);
    sheet.rows << header;
    for (const ReportRow& row : r.rows)
        sheet.rows << QList<XlsxCell>{number(row.row),
                                      text(row.address),
                                      text(row.newAddress),
                                      text(row.window),
                                      lines(row.glyph),
                                      lines(row.texts),
                                      text(row.resultWord, true, tintOf(row.result)),
                                      text(row.tries)};
    return sheet;
}

} // namespace

Outcome<QByteArray> reportXlsx(const Report& report) {
    return writeXlsx(QList<XlsxSheetOut>{summaryOf(report), rowsOf(report)});
}

// The ending alone picks the format, in any case: "hall.PDF" becomes a PDF. The bytes are complete
// before the path is touched, so a failed build leaves a file already there as it was.
FileWrite writeReport(const QString& path, const Report& report) {
    Outcome<QByteArray> bytes = Outcome<QByteArray>::failure(QString());
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        bytes = reportXlsx(report);
    else if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        bytes = reportPdf(report);
    else
        return {false, QCoreApplication::translate("winscreen::report::Report",
                                                   "a report is a .pdf or an .xlsx file")};
    if (!bytes) return {false, bytes.reason()};
    return replaceFile(path, *bytes, WriteOptions{});
}

} // namespace winscreen::report
