/*
 * Reads delimited text into rows of cells and writes single cells back in the same quoting. The
 * reader makes one pass, keeping a state for the current cell; each line end outside quotes hands
 * the finished row to endRow, which adds to rows, spans and sheetRows together, so one index fits
 * all three. A quoting fault or a reached row bound ends the pass early with the rows completed so
 * far.
 */
#include "sheets/csv.h"

namespace winscreen {

QString csvCell(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

CsvRows parseCsv(const QString& text, QChar separator, qsizetype maxRows) {
    CsvRows out;
    QStringList row;
    QString cell;
    // Where the reader stands in a cell: at its start, inside an unquoted
    // cell, inside a quoted one, or after its closing quote.
    enum class In { Start, Plain, Quoted, AfterQuote } in = In::Start;
    bool any = false;       // the row has a cell or a separator
    qsizetype rowBegin = 0; // where the row being read began
    int quotedRow = 0, quotedColumn = 0;
    int sheetRow = 1; // the line being read, as a spreadsheet numbers its rows
    const auto fault = [&](CsvFault::Kind kind, int rowNumber, int column) {
        out.fault = CsvFault{kind, rowNumber, column};
        return out;
    };
    // A line holding only "" still gives a row with one empty cell, since its opening quote set
    // any; a blank line adds nothing.
    const auto endRow = [&](qsizetype end) {
        if (any || !cell.isEmpty()) {
            out.rows << (row << cell);
            out.spans << std::pair(rowBegin, end);
            out.sheetRows << sheetRow;
        }
        row.clear();
        cell.clear();
        any = false;
        in = In::Start;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (in == In::Quoted) {
            // A doubled quote must be tested before a closing one: "a""b" in the text gives the
            // cell a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                in = In::AfterQuote;
            } else {
                cell += c;
            }
        } else if (c == separator) {
            row << cell;
            cell.clear();
            any = true;
            in = In::Start;
        } else if (c == u'\n' || c == u'\r') {
            // Taken before the LF of a CR LF is skipped, so the span leaves out both characters.
            const qsizetype end = i;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endRow(end);
            // Blank lines count, line breaks inside quotes do not: a, a blank line, then b gives
            // sheetRows 1 and 3.
            ++sheetRow;
            rowBegin = i + 1;
            if (maxRows >= 0 && out.rows.size() >= maxRows) {
                // Whether anything but line ends follows.
                for (qsizetype j = i + 1; j < text.size() && !out.moreRows; ++j)
                    out.moreRows = text[j] != u'\n' && text[j] != u'\r';
                return out;
            }
        } else if (in == In::AfterQuote) {
            return fault(CsvFault::Kind::TextAfterQuote, sheetRow, int(row.size()));
        } else if (c == u'"') {
            if (in == In::Plain)
                return fault(CsvFault::Kind::QuoteInside, sheetRow, int(row.size()));
            in = In::Quoted;
            any = true;
            quotedRow = sheetRow;
            quotedColumn = int(row.size());
        } else {
            cell += c;
            any = true;
            in = In::Plain;
        }
    }
    // Reported where the quote opened, not at the end of the text.
    if (in == In::Quoted) return fault(CsvFault::Kind::Unclosed, quotedRow, quotedColumn);
    endRow(text.size());
    return out;
}

} // namespace winscreen
