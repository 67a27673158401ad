#pragma once
// A site sheet: one row a screen (its parameters, its glyph, its texts), each
// row checked and every frame built before anything is sent.

#include "base/language.h"
#include "link/screenlink.h"
#include "link/session.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "sheets/sheettext.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace winscreen::site {

// The site library's own texts: English, or Chinese under a Chinese locale.
// The machine words (result words, CSV headers) stay as they are.
struct Site {
    Q_DECLARE_TR_FUNCTIONS(winscreen::site::Site)
};

// A sheet is read only up to this size, rows and columns and a cell's text
// only up to these counts (a workbook's own bounds are the same).
constexpr qint64 MaxSheetBytes = 1024 * 1024;
constexpr int MaxSheetRows = 10000;
constexpr int MaxSheetColumns = 256;
// A sheet refused names at most this many refused cells, then how many more.
constexpr int MaxRefusalsSaid = 50;
constexpr int MaxCellChars = 4096;

// One screen of the sheet.
struct Screen {
    int row = 0;                 // in the sheet, the header being row 1
    QString port;                // the row's own line; empty: the run's (RunOptions::defaultPort)
    QString address, newAddress; // as the cells give them
    int addressValue = 0, targetValue = 0; // as checked; glyph and texts go to the target
    std::optional<ParameterValues> parameters;
    std::optional<LoadedGlyph> glyph;
    quint8 glyphAddress = 0, glyphWindow = 0, glyphColour = 0;
    QList<MessageFrame> texts;
    // The row's cells as the sheet gives them, by option name, in the
    // columns' order: what the record keeps of it.
    QList<QPair<QString, QString>> cells;
};

// A sheet read: its screens, and the text form it was found in.
struct Sheet {
    QList<Screen> screens;
    QString workbookSheet;      // a workbook's sheet that was read; empty for text
    bool opendocument = false;  // the workbook is an .ods spreadsheet, not an .xlsx
    QStringList workbookSheets; // every sheet of that workbook
    SheetText::Encoding encoding = SheetText::Encoding::Utf8;
    QChar separator = u',';
    // Each column's name as the sheet writes it ("原屏地址(001-255)："), by its option name.
    QMap<QString, QString> columnNames;
    // The file as it was read (SHA-256), so that it is never written over
    // once something else has changed it.
    QByteArray digest;
    // The file's bytes as read: what a cell typed is tried against, so that
    // a text that would not read back as typed is refused as it is typed.
    QByteArray bytes;
    // A column as the sheet names it, for the words about it; the option name
    // for a column the sheet does not have.
    QString columnWords(const QString& column) const { return columnNames.value(column, column); }
    // "GB18030 (not UTF-8, no mark), cells separated by commas", in the
    // program's language.
    QString formWords(std::optional<Language> language = {}) const;
    // The language of the sheet's headers: Chinese when one is written in
    // Chinese, else English. The words about its rows speak it.
    Language language() const;
};

// The sheet at path: an .xlsx workbook's sheet (the one named, or the
// first), or any text form a spreadsheet saves; glyph files from the first of
// the folders that has them. Throws Refusal naming the sheet, and where a
// cell is at fault its row and column (the cell as the sheet means it).
Sheet readSheet(const QString& path, const QStringList& glyphFolders,
                const QString& workbookSheet = {});

// A sheet as a window shows it: every row with its cells, each refused cell
// with its reason, and the screen of each row that has none.
struct CheckedRow {
    int row = 0;                    // in the sheet, the header being row 1
    QStringList cells;              // as the header's columns
    QMap<QString, QString> refused; // column: why its cell is refused
    std::optional<Screen> screen;   // when no cell of the row is refused
    // The row by itself: its cells the workbook holds as no plain value
    // (a formula, a date) until they are given one, what its own cells
    // refuse, and its screen when they refuse nothing; before rows that name
    // one screen are seen.
    QMap<QString, QString> cellFaults;
    QMap<QString, QString> ownRefused;
    std::optional<Screen> ownScreen;
    QSet<int> changed;         // columns given a new text since the sheet was read
    QMap<int, QString> readAs; // a changed column's text as the sheet was read
    QSet<int> underMerge;      // columns whose cell a merged cell covers: not to be changed
    // A row added since the sheet was read: its file has no such row until
    // the sheet is saved, when it is written after the file's last row.
    bool added = false;
};
struct CheckedSheet {
    QString path;             // the file it was read from
    QStringList glyphFolders; // where its glyph files were found
    Sheet form;               // its text form or workbook sheet; no screens
    QStringList header;       // each column by its option name
    QList<CheckedRow> rows;
    // Rows of the file taken out since the sheet was read, each as it was
    // read: a save takes them out of the file (a text's line goes, the rows
    // under it moving up; a workbook's row is emptied, keeping its place so
    // that no reference to the rows under it moves).
    QList<CheckedRow> removed;
    // Whether a cell was changed, or a row added or taken out, since the
    // sheet was read or saved.
    bool changed() const;
};
// Reads the sheet as readSheet does, refusing only the whole sheet (the
// file, its form, its header) with Refusal; a row's faults are its own, one
// for each refused cell, and a row naming the screen of an earlier row on
// the same port is refused at that cell.
CheckedSheet checkSheet(const QString& path, const QStringList& glyphFolders,
                        const QString& workbookSheet = {});

// A cell given a new text, as the hall window mends one: its row checked
// again with the same rules, then every row for the screens rows share. A
// workbook's fault of the cell goes with its old value. False, nothing
// changed, for a cell a merged cell covers, or a text that the sheet's file
// would not read back as typed (a number in a cell styled as a date); why
// in refusal.
bool setCell(CheckedSheet& sheet, int rowIndex, int column, const QString& text,
             QString* refusal = nullptr);

// A new row after the sheet's last, its cells empty (so refused until they
// are filled): its index among the rows. Numbered as its file will number it
// once saved.
int addRow(CheckedSheet& sheet);
// The row at rowIndex taken out, every row checked again; what it was, to be
// put back with restoreRow (an undo).
CheckedRow removeRow(CheckedSheet& sheet, int rowIndex);
void restoreRow(CheckedSheet& sheet, int rowIndex, const CheckedRow& row);

// The sheets of the workbook at path, in its order; none when it is no
// readable workbook.
QStringList workbookSheetsOf(const QString& path);

// A row refused for what it shares with another: the column at fault, the
// reason for that cell, and the message that refuses the whole sheet.
struct RowFault {
    int row = 0;
    QString column, reason, message;
};
// Rows that name a screen an earlier row names (its address, or a new
// address another row's screen has or gets): each would set up one screen twice.
QList<RowFault> repeatedScreens(const QString& sheet, const QList<const Screen*>& screens);

// A cell refused: "SHEET, row N, column C: why".
Refusal cellRefusal(const QString& sheet, int row, const QString& column, const QString& why);

} // namespace winscreen::site
