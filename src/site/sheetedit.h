#pragma once
// A sheet mended in the hall window written back where it came from, in its
// own form: a text in its encoding and with its separator, only the changed
// rows written again; a workbook with only the changed cells written again,
// its other sheets and parts as they stand. The file it replaces is kept
// beside it, the new one replaces it whole or not at all, and is read back.

#include "files/safefile.h"
#include "files/workbookedit.h"
#include "site/sheet.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace winscreen::site {

// Where the file a save replaces is kept: "hall.bak.xlsx" beside "hall.xlsx"
// (it opens in the same spreadsheet).
QString backupPathOf(const QString& path);

// The text form's bytes with the cells changed (column 0 the first, row 1
// the first row with a cell); the reason when they cannot be.
Outcome<QByteArray> editedSheetText(const QByteArray& bytes, const QList<CellEdit>& edits);

// Writes the sheet's changed cells into its file. Refused when the file is no
// longer the one read (another program saved it since), when it cannot be
// written in its own form, or when what is written does not read back as the
// cells shown. Once saved, the sheet's cells are its file's again (no cell
// changed, the file as read the new one).
FileWrite saveSheet(CheckedSheet& sheet);

} // namespace winscreen::site
