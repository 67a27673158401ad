#include "app/halltable.h"

#include "base/language.h"

#include "rules/fieldrules.h"
#include "site/columns.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace winscreen {

namespace {

// A refused cell: light red under black text.
const QColor RefusedColour(255, 200, 200);

} // namespace

QColor tintOf(const QColor& colour) {
    // A quarter of the colour on white.
    const auto light = [](int c) { return (c + 3 * 255) / 4; };
    return QColor(light(colour.red()), light(colour.green()), light(colour.blue()));
}

namespace {

QStringList refusedReasons(const site::CheckedSheet& sheet, const site::CheckedRow& row) {
    QStringList reasons;
    for (auto it = row.refused.cbegin(); it != row.refused.cend(); ++it)
        reasons << QStringLiteral("%1：%2").arg(
            site::columnWithoutColon(sheet.form.columnWords(it.key())), it.value());
    return reasons;
}

} // namespace

void THallTable::setSheet(const site::CheckedSheet& sheet) {
    beginResetModel();
    m_sheet = sheet;
    m_outcomes.clear();
    m_awaited.clear();
    numberRows();
    endResetModel();
}

QList<site::Screen> THallTable::screens() const {
    QList<site::Screen> screens;
    for (const site::CheckedRow& row : m_sheet.rows)
        if (row.screen) screens << *row.screen;
    return screens;
}

void THallTable::beginRun(const QList<int>& sheetRows) {
    for (const int row : sheetRows) {
        m_awaited.insert(row);
        rowChanged(row);
    }
}

void THallTable::setOutcome(int sheetRow, const site::RowOutcome& outcome) {
    m_outcomes.insert(sheetRow, outcome);
    m_awaited.remove(sheetRow);
    rowChanged(sheetRow);
}

void THallTable::endRun() {
    const QSet<int> awaited = std::exchange(m_awaited, {});
    for (const int row : awaited)
        rowChanged(row);
}

void THallTable::markSaved(const site::CheckedSheet& saved, const QHash<int, int>& renumbered) {
    // Rows the save left out (added and left empty) go from the table one
    // by one, so that the current cell and the scroll stay where they are.
    QHash<int, int> before; // a saved row's number now: its number before the save
    for (auto it = renumbered.cbegin(); it != renumbered.cend(); ++it)
        before.insert(it.value(), it.key());
    const auto numberBefore = [&](int now) { return before.value(now, now); };
    QSet<int> kept; // the rows saved, by their numbers before the save
    for (const site::CheckedRow& row : saved.rows)
        kept.insert(numberBefore(row.row));
    for (int r = int(m_sheet.rows.size()) - 1; r >= 0; --r)
        if (!kept.contains(m_sheet.rows[r].row)) {
            beginRemoveRows({}, r, r);
            m_sheet.rows.removeAt(r);
            endRemoveRows();
        }
    m_sheet = saved;
    // Each outcome goes with its row; those of rows taken out go with them.
    QMap<int, site::RowOutcome> outcomes;
    for (const site::CheckedRow& row : m_sheet.rows) {
        if (const auto o = m_outcomes.constFind(numberBefore(row.row)); o != m_outcomes.cend())
            outcomes.insert(row.row, *o);
    }
    m_outcomes = outcomes;
    numberRows();
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void THallTable::numberRows() {
    m_tableRows.clear();
    for (int r = 0; r < m_sheet.rows.size(); ++r)
        m_tableRows.insert(m_sheet.rows[r].row, r);
}

int THallTable::addRow() {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    site::addRow(m_sheet);
    numberRows();
    endInsertRows();
    // Other rows' refusals do not change for an empty row, but its number
    // may be one a row taken out had: every row shown again.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return at;
}

site::CheckedRow THallTable::removeRow(int tableRow) {
    beginRemoveRows({}, tableRow, tableRow);
    site::CheckedRow row = site::removeRow(m_sheet, tableRow);
    numberRows();
    endRemoveRows();
    // A row that named the same screen as this one may be runnable now.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return row;
}

void THallTable::restoreRow(int tableRow, const site::CheckedRow& row) {
    const int at = std::clamp(tableRow, 0, rowCount());
    beginInsertRows({}, at, at);
    site::restoreRow(m_sheet, at, row);
    numberRows();
    endInsertRows();
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void THallTable::setEditable(bool editable) {
    m_editable = editable;
}

Qt::ItemFlags THallTable::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!m_editable || !index.isValid() || index.column() < 1 || index.column() >= resultColumn())
        return flags;
    // A row that ran keeps the cells its outcome came from, but for a refused one.
    const site::CheckedRow& row = m_sheet.rows[index.row()];
    if (!m_outcomes.contains(row.row) || row.refused.contains(m_sheet.header[index.column() - 1]))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool THallTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const QString text = value.toString();
    const site::CheckedRow& row = m_sheet.rows[index.row()];
    const QString before = row.cells.value(index.column() - 1);
    if (before == text) return false;
    const int sheetRow = row.row;
    QString refusal;
    const ChineseWordsHere chinese; // the window's words, whatever the locale's
    if (!site::setCell(m_sheet, index.row(), index.column() - 1, text, &refusal)) {
        emit cellRefused(row.row, refusal);
        return false;
    }
    // Its outcome was of the cells before; other rows may now share or no
    // longer share a screen with it: every row is shown again.
    m_outcomes.remove(sheetRow);
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    emit cellChanged(sheetRow);
    emit cellEdited(index.row(), index.column(), before, text);
    return true;
}

int THallTable::columnOf(const QString& sheetColumn) const {
    const qsizetype at = m_sheet.header.indexOf(sheetColumn);
    return at < 0 ? -1 : int(at) + 1;
}

void THallTable::rowChanged(int sheetRow) {
    if (const int r = tableRowOf(sheetRow); r >= 0)
        emit dataChanged(index(r, resultColumn()),
                         index(r, resultColumn() + ResultColumnCount - 1));
}

int THallTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sheet.rows.size());
}

int THallTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || m_sheet.header.isEmpty() ? 0 : resultColumn() + ResultColumnCount;
}

QVariant THallTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0) return QStringLiteral("行");
    // The sheet's own columns as the sheet names them.
    if (section < resultColumn()) return m_sheet.form.columnWords(m_sheet.header[section - 1]);
    static const QString words[] = {QStringLiteral("结果"), QStringLiteral("应答"),
                                    QStringLiteral("用时"), QStringLiteral("说明")};
    return words[section - resultColumn()];
}

QVariant THallTable::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const site::CheckedRow& row = m_sheet.rows[index.row()];
    if (index.column() == 0) {
        // A row added shows the number its file will give it, in italics
        // as a changed cell is.
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(row.row);
        case Qt::AccessibleTextRole:
            return QStringLiteral("第 %1 行").arg(row.row);
        case Qt::FontRole:
            if (!row.added) return {};
            {
                QFont font;
                font.setItalic(true);
                return font;
            }
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return row.added ? QVariant(QStringLiteral("新增的行，未保存")) : QVariant();
        default:
            return {};
        }
    }
    if (index.column() < resultColumn()) return cellData(row, index.column() - 1, role);
    return resultData(row, index.column() - resultColumn(), role);
}

QVariant THallTable::cellData(const site::CheckedRow& row, int column, int role) const {
    const QString text = row.cells.value(column);
    const auto refused = row.refused.constFind(m_sheet.header[column]);
    const bool changed = row.changed.contains(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::FontRole:
        if (!changed) return {};
        {
            QFont font;
            font.setItalic(true);
            return font;
        }
    case Qt::ToolTipRole:
        if (refused != row.refused.cend())
            return changed ? *refused + QStringLiteral("\n（已修改，未保存）") : *refused;
        if (changed) return QStringLiteral("已修改，未保存");
        if (text.size() > LongCell) return text.left(TipChars); // the column shows it cut
        return {};
    case Qt::BackgroundRole:
        return refused != row.refused.cend() ? QVariant(RefusedColour) : QVariant();
    case Qt::ForegroundRole:
        return refused != row.refused.cend() ? QVariant(QColor(Qt::black)) : QVariant();
    // A screen reader reads each cell with its column's name, and a refused
    // or changed cell's reason as its description.
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1：%2").arg(
            site::columnWithoutColon(m_sheet.form.columnWords(m_sheet.header[column])),
            text.isEmpty() ? QStringLiteral("空") : text);
    case Qt::AccessibleDescriptionRole:
        if (refused != row.refused.cend())
            return QStringLiteral("不能使用：") + *refused +
                   (changed ? QStringLiteral("（已修改，未保存）") : QString());
        return changed ? QVariant(QStringLiteral("已修改，未保存")) : QVariant();
    default:
        return {};
    }
}

QVariant THallTable::resultData(const site::CheckedRow& row, int column, int role) const {
    // A refused row is never run: its detail names its refused cells.
    if (!row.screen) {
        if (column != Detail) return {};
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("不能使用（") +
                   refusedReasons(m_sheet, row).join(QStringLiteral("；")) + QStringLiteral("）");
        case Qt::ToolTipRole:
            return refusedReasons(m_sheet, row).join(u'\n');
        case Qt::AccessibleTextRole:
            return QStringLiteral("说明：不能使用（") +
                   refusedReasons(m_sheet, row).join(QStringLiteral("；")) + QStringLiteral("）");
        case Qt::BackgroundRole:
            return RefusedColour;
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        default:
            return {};
        }
    }
    if (m_awaited.contains(row.row)) return {};
    const site::RowOutcome o = m_outcomes.value(row.row);
    const std::optional<quint32> colour = site::colourOf(o.result);
    switch (column) {
    case Result:
        switch (role) {
        case Qt::DisplayRole:
            return site::windowWord(o.result);
        // Bold: a result is read at a glance, and its strokes hold their
        // contrast on the indicator's colours at any scale.
        case Qt::FontRole:
            if (o.result == site::RowResult::NotRun) return {};
            {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
        case Qt::AccessibleTextRole:
            return QStringLiteral("结果：") + (o.result == site::RowResult::NotRun
                                                   ? QStringLiteral("未运行")
                                                   : site::windowWord(o.result));
        case Qt::AccessibleDescriptionRole:
            return o.result == site::RowResult::NotRun
                       ? QVariant()
                       : QVariant(site::wordsOf(o, m_sheet.form.language()));
        // Black text on the indicator's green and red keeps 5:1 and more whatever the palette.
        case Qt::BackgroundRole:
            return colour ? QVariant(QColor::fromRgb(*colour)) : QVariant();
        case Qt::ForegroundRole:
            return colour ? QVariant(QColor(Qt::black)) : QVariant();
        default:
            return {};
        }
    case Answered: {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        const QString answered = o.answeredTry > 0 ? QStringLiteral("第 %1 次").arg(o.answeredTry)
                                 : o.tries > 0     ? QStringLiteral("%1 次均无").arg(o.tries)
                                                   : QString();
        return role == Qt::DisplayRole ? answered : QStringLiteral("应答：") + answered;
    }
    case Time:
        if (o.parametersMs < 0) return {};
        if (role == Qt::DisplayRole) return QStringLiteral("%1 毫秒").arg(o.parametersMs);
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("用时：%1 毫秒").arg(o.parametersMs);
        return {};
    case Detail:
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("说明：") + site::wordsOf(o, m_sheet.form.language());
        return role == Qt::DisplayRole || role == Qt::ToolTipRole
                   ? QVariant(site::wordsOf(o, m_sheet.form.language()))
                   : QVariant();
    default:
        return {};
    }
}

void THallDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const QColor fill = index.data(Qt::BackgroundRole).value<QColor>();
    const auto* table = qobject_cast<const THallTable*>(index.model());
    const bool result = table && index.column() == table->resultColumn() && fill.isValid();
    if (!result && (!(option.state & QStyle::State_Selected) || !fill.isValid())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell as when not selected, its colour readable; the selection a
    // frame of the highlight colour round it.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    if (result) {
        // A result: its indicator's colour as a bar at the left, its word in
        // black on a light tint of that colour, every stroke of it as dark
        // against its ground as print (black on the indicator's full red
        // blurs into it at a small size).
        initStyleOption(&plain, index);
        const int bar = std::max(4, option.fontMetrics.height() / 3);
        painter->fillRect(option.rect, tintOf(fill));
        painter->fillRect(QRect(option.rect.topLeft(), QSize(bar, option.rect.height())), fill);
        plain.backgroundBrush = Qt::NoBrush;
        plain.rect.setLeft(option.rect.left() + bar + 2);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    } else {
        QStyledItemDelegate::paint(painter, plain, index);
    }
    if (!(option.state & QStyle::State_Selected)) return;
    painter->save();
    QPen frame(option.palette.color(QPalette::Active, QPalette::Highlight), 2);
    frame.setJoinStyle(Qt::MiterJoin);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

QWidget* THallDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const auto* table = qobject_cast<const THallTable*>(index.model());
    const QString column = table && index.column() >= 1 && index.column() < table->resultColumn()
                               ? table->sheet().header.value(index.column() - 1)
                               : QString();
    QWidget* editor = nullptr;
    if (const QStringList items = listItemsOf(column); !items.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        editor = box;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (editor) {
        const QString header =
            index.model()->headerData(index.column(), Qt::Horizontal).toString().trimmed();
        editor->setAccessibleName(QStringLiteral("%1（第 %2 行）")
                                      .arg(site::columnWithoutColon(header))
                                      .arg(index.siblingAtColumn(0).data().toString()));
    }
    return editor;
}

void THallDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void THallDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace winscreen
