// A sheet's bytes of any shape, read as a spreadsheet's text form and split
// into rows: never a crash, a cell holds its separator or a line break only
// where the text quoted it, and a quoting fault names a place in the rows.
#include "sheets/csv.h"
#include "sheets/sheettext.h"

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SheetText sheet = readSheetText(bytes);
    if (sheet.separator != u',' && sheet.separator != u'\t') std::abort();
    const bool quoted = sheet.text.contains(u'"');
    const CsvRows parsed = parseCsv(sheet.text, sheet.separator);
    // Rows and faults are numbered as a spreadsheet shows them: a line each,
    // empty ones too (CR LF one line end).
    const qsizetype lines = sheet.text.count(u'\n') + sheet.text.count(u'\r') -
                            sheet.text.count(QStringLiteral("\r\n")) + 1;
    if (parsed.fault &&
        (parsed.fault->row < 1 || parsed.fault->row > lines || parsed.fault->column < 0))
        std::abort();
    if (parsed.sheetRows.size() != parsed.rows.size()) std::abort();
    for (qsizetype i = 0; i < parsed.sheetRows.size(); ++i)
        if (parsed.sheetRows[i] < 1 || parsed.sheetRows[i] > lines ||
            (i > 0 && parsed.sheetRows[i] <= parsed.sheetRows[i - 1]))
            std::abort();
    for (const QStringList& row : parsed.rows)
        for (const QString& cell : row)
            if (!quoted &&
                (cell.contains(sheet.separator) || cell.contains(u'\n') || cell.contains(u'\r')))
                std::abort();
    return 0;
}
