// A sheet's bytes of any shape, read as a spreadsheet's text form and split
// into rows: never a crash, a cell holds its separator or a line break only
// where the text quoted it, and a quoting fault names a place in the rows.
#include "text/csv.h"
#include "text/sheettext.h"

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SheetText sheet = readSheetText(bytes);
    if (sheet.separator != u',' && sheet.separator != u'\t') std::abort();
    const bool quoted = sheet.text.contains(u'"');
    const CsvRows parsed = parseCsv(sheet.text, sheet.separator);
    if (parsed.fault && (parsed.fault->row < 1 || parsed.fault->row > parsed.rows.size() + 1 ||
                         parsed.fault->column < 0))
        std::abort();
    for (const QStringList& row : parsed.rows)
        for (const QString& cell : row)
            if (!quoted &&
                (cell.contains(sheet.separator) || cell.contains(u'\n') || cell.contains(u'\r')))
                std::abort();
    return 0;
}
