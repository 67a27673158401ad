#pragma once
// A workbook (.xlsx, or LibreOffice's .ods) written again with some cells of
// one sheet changed and nothing else: every other part of the archive is
// copied as it stands (its packed bytes, in its order), every other cell and
// row of the sheet keeps its bytes, and a changed cell keeps its style.

#include "base/outcome.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

namespace winscreen {

struct WorkbookEditWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::WorkbookEditWords)
};

// A cell given a new text: its column (0 for A) and its row (1 the first).
struct CellEdit {
    int column = 0;
    int row = 1;
    QString text;
};

// The workbook with the cells of the sheet named (else its first) holding
// their new texts. A whole number written plainly ("15", not "015") goes in
// as a number unless the cell held a text; anything else as a text; an empty
// text leaves the cell empty. The reason when the workbook cannot be read as
// readXlsx reads it, a cell cannot be changed without harm to others (the
// formula other cells share), or a text holds what a workbook cannot.
Outcome<QByteArray> editWorkbook(const QByteArray& bytes, const QString& sheetName,
                                 const QList<CellEdit>& edits);

} // namespace winscreen
