#pragma once
// Comma-separated values as RFC 4180 has them: commas between cells, double
// quotes around a cell that holds a comma, a quote or a line break, "" for a
// quote inside. The site sheets are read this way; their results and the
// traffic log are written this way.

#include <QList>
#include <QString>
#include <QStringList>

namespace winscreen {

// A cell as it is written: quoted only where it must be.
QString csvCell(const QString& text);

// The rows of a text, each a list of cells; CR LF, LF and CR end a row, an
// empty line is no row. The cells are separated by commas, or by tabs (a
// spreadsheet's "text" form), quoted the same way.
QList<QStringList> parseCsv(const QString& text, QChar separator = u',');

} // namespace winscreen
