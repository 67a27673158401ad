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
#include <QSet>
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
    // (column, index in rows) of the cells a merged cell covers: hidden, and
    // not to be given a text (one with a text is refused too).
    QSet<QPoint> underMerge;
};

// Why a cell a merged cell covers is refused.
QString underMergeWords();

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
// (0xRRGGBB) where one is asked for, bold, and wrapped within its width.
struct XlsxCell {
    QString text;
    std::optional<double> number;
    std::optional<quint32> fill;
    bool bold = false;
    bool wrap = false;
};
// What a sheet being written offers whoever types into it: a note shown when
// a cell of the range is chosen, and what the cells take (Excel, WPS and
// LibreOffice refuse anything else as it is typed; a list is a drop-down).
struct XlsxValidation {
    enum class Kind { Note, Whole, List, TextLength };
    Kind kind = Kind::Note;
    QString range;         // "B2:B1000"
    int low = 0, high = 0; // Whole: the numbers taken; TextLength: the lengths
    QStringList items;     // List: the drop-down's items (no comma in one)
    QString title, note;   // at most 32 and 255 characters, as Excel holds them
};
struct XlsxLayout {
    QList<double> columnWidths; // in characters; the rest as the spreadsheet likes
    bool frozenHeader = false;  // the first row stays in view
    QList<XlsxValidation> validations;
};
// A sheet of a workbook being written.
struct XlsxSheetOut {
    QString name;
    QList<QList<XlsxCell>> rows;
    XlsxLayout layout;
};
// A workbook of the sheets, in order, each laid out as asked, the cells'
// texts inline.
Outcome<QByteArray> writeXlsx(const QList<XlsxSheetOut>& sheets);
// A workbook of one sheet.
inline Outcome<QByteArray> writeXlsx(const QString& sheetName, const QList<QList<XlsxCell>>& rows,
                                     const XlsxLayout& layout) {
    return writeXlsx(QList<XlsxSheetOut>{XlsxSheetOut{sheetName, rows, layout}});
}
inline Outcome<QByteArray> writeXlsx(const QString& sheetName, const QList<QList<XlsxCell>>& rows,
                                     const QList<double>& columnWidths = {}) {
    return writeXlsx(sheetName, rows, XlsxLayout{columnWidths, false, {}});
}

} // namespace winscreen
