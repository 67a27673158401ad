#pragma once
// Comma-separated values as RFC 4180 has them: commas between cells, double
// quotes around a cell that holds a comma, a quote or a line break, "" for a
// quote inside. The site sheets are read this way; their results and the
// traffic log are written this way.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace winscreen {

// A cell as it is written: quoted only where it must be (a separator, a
// quote or a line break inside).
QString csvCell(const QString& text, QChar separator = u',');

// Where a text breaks the quoting rules, so that the reader never guesses
// where a cell ends: a quote opens a cell only as its first character.
struct CsvFault {
    enum class Kind {
        QuoteInside,    // a quote in a cell that did not begin with one
        TextAfterQuote, // something other than a separator or a line end after a closing quote
        Unclosed,       // a quoted cell still open at the end of the text
    };
    Kind kind = Kind::QuoteInside;
    int row = 0;    // of the cell at fault, 1 the first row (empty lines are no rows)
    int column = 0; // 0 the first cell of its row
};

struct CsvRows {
    QList<QStringList> rows;
    std::optional<CsvFault> fault; // the first; the rows are those before it
    bool moreRows = false;         // the text has more rows than were asked for
    // Where each row stands in the text: from its first character to its line
    // end (not taken), so that a row can be written again in place.
    QList<std::pair<qsizetype, qsizetype>> spans;
    // Each row's number as a spreadsheet shows it: the lines before it
    // counted, empty ones too (1 the first line).
    QList<int> sheetRows;
};

// The rows of a text, each a list of cells; CR LF, LF and CR end a row, an
// empty line is no row (but counts in the rows' numbers, and a fault's). The cells are separated by
// commas, or by tabs (a spreadsheet's "text" form), quoted the same way. Stops at the first fault,
// and after maxRows rows when a bound is given.
CsvRows parseCsv(const QString& text, QChar separator = u',', qsizetype maxRows = -1);

} // namespace winscreen
