#pragma once
// The hall window's table: a sheet's rows as read and checked, each with its
// last outcome. Columns: the row's number, the sheet's own columns, then the
// result, the try that was answered, the time and the detail. A refused cell
// is marked and tells its reason; a result is coloured as the main window's
// port indicator is. Before a run, and for a refused cell after one, a
// cell of the sheet can be given a new text: it is checked at once with
// the sheet's rules, and shown as changed until the sheet is saved.

#include "site/rowresult.h"
#include "site/sheet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStyledItemDelegate>

namespace winscreen {

class THallTable : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns after the sheet's own.
    enum ResultColumns { Result, Answered, Time, Detail, ResultColumnCount };
    // A cell longer than this shows cut in its column, whole (up to TipChars) in its tip.
    static constexpr int LongCell = 30;
    static constexpr int TipChars = 1000;

    using QAbstractTableModel::QAbstractTableModel;

    // A new sheet (or none): every outcome goes.
    void setSheet(const site::CheckedSheet& sheet);
    // The sheet's changes were saved into its file: the table takes the
    // sheet as saved (no cell shown as changed, a text's rows under one taken
    // out numbered as the file now numbers them, rows added and left empty
    // gone), each outcome kept with its row.
    void markSaved(const site::CheckedSheet& saved, const QHash<int, int>& renumbered);
    // A new row after the last (its cells empty, refused until filled): its
    // table row. Not during a run.
    int addRow();
    // The row at tableRow taken out of the table and, once saved, of the
    // file; what it was, to be put back with restoreRow (an undo), its
    // outcome kept meanwhile.
    site::CheckedRow removeRow(int tableRow);
    void restoreRow(int tableRow, const site::CheckedRow& row);
    bool editable() const { return m_editable; }
    // During a run no cell is changed.
    void setEditable(bool editable);
    const site::CheckedSheet& sheet() const { return m_sheet; }
    // The rows of the sheet with a screen (no refused cell).
    QList<site::Screen> screens() const;
    // Each row's last outcome, by its sheet row.
    const QMap<int, site::RowOutcome>& outcomes() const { return m_outcomes; }

    // A run begins: the rows it takes show no outcome until theirs comes,
    // or until the run ends (a row it never reached shows what it had).
    void beginRun(const QList<int>& sheetRows);
    void setOutcome(int sheetRow, const site::RowOutcome& outcome);
    void endRun();

    // The first column after the sheet's own.
    int resultColumn() const { return int(m_sheet.header.size()) + 1; }
    // The table row of a sheet row; -1 for none.
    int tableRowOf(int sheetRow) const { return m_tableRows.value(sheetRow, -1); }
    // The sheet column's column in the table; -1 for none.
    int columnOf(const QString& sheetColumn) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // A cell was given a new text by the operator, and its sheet checked again.
    void cellChanged(int sheetRow);
    // A text was not taken: the cell is under a merge, or the sheet's file
    // would not read it back as typed.
    void cellRefused(int sheetRow, const QString& why);
    // A cell's text was changed (by the operator, or by an undo): its table
    // row and column, its text before and after.
    void cellEdited(int tableRow, int column, const QString& before, const QString& after);

private:
    QVariant cellData(const site::CheckedRow& row, int column, int role) const;
    QVariant resultData(const site::CheckedRow& row, int column, int role) const;
    void rowChanged(int sheetRow);
    void numberRows();

    site::CheckedSheet m_sheet;
    QHash<int, int> m_tableRows; // sheet row: table row
    QMap<int, site::RowOutcome> m_outcomes;
    QSet<int> m_awaited; // rows of the run whose outcome has not come
    bool m_editable = true;
};

// The light tint a result's word stands on: a quarter of its colour on white.
QColor tintOf(const QColor& colour);

// How the table draws and edits its cells: a selected cell keeps its
// result's or refusal's colour (the selection drawn as a frame round it); a
// cell's editor is named for a screen reader by its column and row; a
// column the window chooses from a list (kinds, colours, board) is edited
// with a drop-down of the window's items, typing still taken.
class THallDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace winscreen
