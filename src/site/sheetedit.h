#pragma once
// A sheet mended in the hall window written back where it came from, in its
// own form: a text in its encoding and with its separator, only the changed
// rows written again; a workbook with only the changed cells written again,
// its other sheets and parts as they stand. What would be written is read
// back first, and written only when it reads as the cells shown; the file
// as it was is kept in a backup of its own, and the file keeps its owner,
// mode, attributes and names (files/sheetfile.h).

#include "files/safefile.h"
#include "files/sheetfile.h"
#include "sheets/workbookedit.h"
#include "site/sheet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace winscreen::site {

// Where the file a first save replaces is kept: "hall.bak.xlsx" beside
// "hall.xlsx" (it opens in the same spreadsheet); later saves keep theirs as
// "hall.bak-2.xlsx" and on.
QString backupPathOf(const QString& path);

// The text form's bytes with the cells changed (column 0 the first, each row
// by its number as a spreadsheet shows it: 1 the first line, empty lines
// counted) and the rows removed taken out with their line ends; cells of
// rows past the last written as new lines after it, in their order. The
// reason when they cannot be.
Outcome<QByteArray> editedSheetText(const QByteArray& bytes, const QList<CellEdit>& edits,
                                    const QList<int>& removedRows = {});

// The number the sheet's file would give a row written after its last (and
// after every row added since it was read).
int nextRowNumber(const CheckedSheet& sheet);

// How a save went: ok, or why not (nothing written); the backup that holds
// the file as it was before this save.
struct SheetSave {
    bool ok = false;
    QString reason;
    QString backup;
    bool inPlace = false;
    // Rows whose number the save changed (a text's rows under one taken
    // out move up): old number, new one.
    QHash<int, int> renumbered;
    // Whether rows were added or taken out.
    bool rowsChanged = false;
    operator FileWrite() const { return {ok, reason}; } // NOLINT: a save is a write
};

// Writes the sheet's changed cells, its rows added and taken out, into its file. Refused, nothing
// written: the file is no longer the one read (another program saved it since, or at that moment),
// it is read-only, it cannot be written in its own form, or what would be written does not read
// back as the cells shown. Once saved, the sheet's cells are its file's again (no cell changed, the
// file as read the new one).
SheetSave saveSheet(CheckedSheet& sheet);

// Why the cell at rowIndex and column given text would not read back as
// typed from the sheet's file as it stands (the workbook's style turns a
// number into a date, a value is refused); empty when it would. Tried in
// memory, on the file's bytes as read.
QString cellReadBackFault(const CheckedSheet& sheet, int rowIndex, int column, const QString& text);

// The cells that the bytes would read back as differently from the sheet's
// (checked as the hall window reads a sheet, from a copy in the temporary
// folder): empty when every cell reads as shown; the reason when the bytes
// would be refused. A text's rows are compared in their order (a row taken
// out moves those under it up), and their numbers as read back given in
// rowNumbers; a workbook's keep their numbers.
Outcome<QStringList> cellsReadBackOtherwise(const CheckedSheet& sheet, const QByteArray& bytes,
                                            QList<int>* rowNumbers = nullptr);

} // namespace winscreen::site
