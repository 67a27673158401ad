#pragma once
// A workbook as Excel, WPS and LibreOffice save it (.xlsx, or LibreOffice's
// own .ods: zipped XML either way), read
// as the rows of one sheet's cells: shared and inline strings as they stand,
// numbers as the cell shows a whole number (1.0 is 1), and the cells that are
// no plain value (a formula, a date, an error) named with why, for the
// caller to refuse where it uses them. Bounded: the workbook's parts are read
// only up to a size, the rows and columns only up to a count, the XML without
// a DTD or entities and only so deep, a cell's text only so long (a longer
// one is refused as a cell). A row or a cell that comes twice, an archive
// entry twice, an encrypted entry or a part that is no well-formed XML
// refuses the workbook.

#include "base/outcome.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace winscreen {

struct XlsxWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::XlsxWords)
};

struct XlsxSheet {
    enum class Form { Xlsx, Ods };
    Form form = Form::Xlsx;
    QString name;
    QStringList sheetNames;         // every sheet of the workbook, in its order
    QList<QStringList> rows;        // the rows with a cell, in order; short rows are not padded
    QList<int> rowNumbers;          // each row's number in the sheet (1 the first)
    QHash<QPoint, QString> refused; // (column, index in rows) -> why the cell is no plain value
};

// Whether bytes are a zip archive (an .xlsx workbook, whatever its name).
bool looksLikeXlsx(const QByteArray& bytes);
// Whether bytes are an Excel 97-2003 workbook (.xls) or a workbook encrypted
// with a password: neither can be read, whatever the file's name.
bool looksLikeLegacyWorkbook(const QByteArray& bytes);

// The sheet named, or without a name the workbook's first; the reason when
// the bytes are no workbook, the sheet is missing or a bound is passed. An
// OpenDocument spreadsheet (.ods, LibreOffice's own form) is read alike,
// with the same bounds and refusals.
Outcome<XlsxSheet> readXlsx(const QByteArray& bytes, const QString& sheetName = {});

// "C" for column 2, "AA" for column 26.
QString xlsxColumnName(int column);

// A cell of a workbook being written: a text, or a number; a fill colour
// (0xRRGGBB) where one is asked for.
struct XlsxCell {
    QString text;
    std::optional<double> number;
    std::optional<quint32> fill;
};
// A workbook of one sheet, its columns as wide as given (in characters; the
// rest as the spreadsheet likes), the cells' texts inline.
Outcome<QByteArray> writeXlsx(const QString& sheetName, const QList<QList<XlsxCell>>& rows,
                              const QList<double>& columnWidths = {});

} // namespace winscreen
