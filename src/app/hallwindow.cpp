#include "app/hallwindow.h"

#include "app/dialogs.h"
#include "app/reportdialog.h"
#include "files/sheetfile.h"
#include "fonts/hanfallback.h"
#include "link/trafficlog.h"
#include "rules/fieldrules.h"
#include "sheets/csv.h"
#include "site/sheetedit.h"
#include "site/sheettemplate.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QThread>

#include <atomic>
#include <climits>

namespace winscreen {

namespace {

// One cell's change, undone and done again through the table, so that each
// is checked as typing is.
class CellChange : public QUndoCommand {
public:
    using Replay = std::function<bool(int, int, const QString&)>;
    CellChange(Replay replay, int row, int column, QString before, QString after)
        : QUndoCommand(QStringLiteral("修改格"))
        , m_replay(std::move(replay))
        , m_row(row)
        , m_column(column)
        , m_before(std::move(before))
        , m_after(std::move(after)) {}
    void undo() override { m_replay(m_row, m_column, m_before); }
    void redo() override {
        // Pushed when the cell has its new text already.
        if (std::exchange(m_first, false)) return;
        m_replay(m_row, m_column, m_after);
    }

private:
    Replay m_replay;
    int m_row, m_column;
    QString m_before, m_after;
    bool m_first = true;
};

// A row added after the last: undone by taking it out again.
class RowAdded : public QUndoCommand {
public:
    RowAdded(THallTable& table, int row)
        : QUndoCommand(QStringLiteral("添加行"))
        , m_table(table)
        , m_row(row) {}
    void undo() override { m_table.removeRow(m_row); }
    void redo() override {
        // Pushed when the row stands in the table already.
        if (std::exchange(m_first, false)) return;
        m_row = m_table.addRow();
    }

private:
    THallTable& m_table;
    int m_row;
    bool m_first = true;
};

// Rows taken out (by their table rows, first to last, each with what it
// was): undone by putting each back where it stood.
class RowsRemoved : public QUndoCommand {
public:
    RowsRemoved(THallTable& table, QList<std::pair<int, site::CheckedRow>> rows)
        : QUndoCommand(QStringLiteral("删除行"))
        , m_table(table)
        , m_rows(std::move(rows)) {}
    void undo() override {
        for (const auto& [at, row] : m_rows)
            m_table.restoreRow(at, row);
    }
    void redo() override {
        if (std::exchange(m_first, false)) return;
        for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it)
            m_table.removeRow(it->first);
    }

private:
    THallTable& m_table;
    QList<std::pair<int, site::CheckedRow>> m_rows;
    bool m_first = true;
};
} // namespace

using site::Screen;

void LogTap::traffic(Direction direction, Channel channel, const QByteArray& bytes) {
    // Queued on the log's object: a block that comes after the log is gone is dropped with it.
    QMetaObject::invokeMethod(
        m_log,
        [log = m_log, direction, channel, bytes] { log->traffic(direction, channel, bytes); },
        Qt::QueuedConnection);
}

THallWindow::THallWindow(QWidget* parent, PortLender& lender, TrafficLog& log, const Places& places)
    : QWidget(parent, Qt::Window)
    , m_lender(lender)
    , m_tap(log)
    , m_places(places) {
    setObjectName(QStringLiteral("HallWindow"));
    // Its words about the sheet are Chinese in every locale, as its captions.
    installChineseOnDemand();
    setWindowTitle(QStringLiteral("现场批量设置"));
    // The desktop's own face and size, its Chinese from the desktop's Chinese
    // sans (the main window's KaiTi is the screens' look, not a table's).
    QFont face = QApplication::font();
    face.setFamilies(QStringList{face.family()} + hanSansFaces());
    setFont(face);
    setupUi(this);
    Table->setModel(&m_table);
    Table->setItemDelegate(new THallDelegate(Table));
    Table->installEventFilter(this);
    m_undo = new QUndoStack(this);
    // Undo and redo only when the table may change (not while a sheet is
    // saved or a run goes).
    m_undoAction = new QAction(QStringLiteral("撤销"), this);
    m_undoAction->setShortcut(QKeySequence::Undo);
    connect(m_undoAction, &QAction::triggered, this, [this] {
        if (!busy()) m_undo->undo();
    });
    m_redoAction = new QAction(QStringLiteral("重做"), this);
    // Ctrl+Y as in a spreadsheet, and the desktop's own redo (Ctrl+Shift+Z)
    // where that is another key: one key twice would be no key at all.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key)) redoKeys << key;
    m_redoAction->setShortcuts(redoKeys);
    connect(m_redoAction, &QAction::triggered, this, [this] {
        if (!busy()) m_undo->redo();
    });
    connect(m_undo, &QUndoStack::indexChanged, this, &THallWindow::updateButtons);
    // Rows as a spreadsheet adds and deletes them: Ctrl++ (Ctrl+Shift+=,
    // and Ctrl+= where + needs no Shift) and Ctrl+-.
    m_addRowAction = new QAction(QStringLiteral("添加行"), this);
    m_addRowAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                                  QKeySequence(Qt::CTRL | Qt::Key_Equal),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)});
    connect(m_addRowAction, &QAction::triggered, this, &THallWindow::addRow);
    m_removeRowAction = new QAction(QStringLiteral("删除行"), this);
    m_removeRowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(m_removeRowAction, &QAction::triggered, this, &THallWindow::removeRows);
    for (QAction* action : {m_undoAction, m_redoAction, m_addRowAction, m_removeRowAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // The table's own menu: the rows, and the spreadsheet's keys.
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(m_addRowAction);
        menu.addAction(m_removeRowAction);
        menu.addSeparator();
        menu.addAction(QStringLiteral("复制"), QKeySequence::Copy, this, &THallWindow::copyCells);
        QAction* paste = menu.addAction(QStringLiteral("粘贴"), QKeySequence::Paste, this,
                                        &THallWindow::pasteCells);
        paste->setEnabled(m_table.editable());
        menu.addSeparator();
        menu.addAction(m_undoAction);
        menu.addAction(m_redoAction);
        menu.exec(Table->viewport()->mapToGlobal(at));
    });
    setWindowIconText(windowTitle());
    connectControls();
    updateButtons();
    resize(980, 600);
    setMinimumSize(MinimumSize);
}

namespace {
std::atomic<bool> s_readingLeftBehind{false};

QString s_recordPath; // empty: the user's
} // namespace

void THallWindow::useRecord(const QString& path) {
    s_recordPath = path;
}

std::shared_ptr<record::RecordWriter> THallWindow::sharedWriter() {
    if (!m_writer)
        m_writer = std::make_shared<record::RecordWriter>(
            s_recordPath.isEmpty() ? record::defaultPath() : s_recordPath);
    return m_writer;
}

record::RecordWriter& THallWindow::recordWriter() {
    return *sharedWriter();
}

void THallWindow::onThread(QThread*& slot, std::function<void()> work, std::function<void()> done) {
    slot = QThread::create(std::move(work));
    QThread* thread = slot;
    connect(thread, &QThread::finished, this, [this, thread, &slot, done = std::move(done)] {
        thread->deleteLater();
        if (slot == thread) slot = nullptr;
        done();
        updateButtons();
    });
    updateButtons();
    thread->start();
}

bool THallWindow::readingLeftBehind() {
    return s_readingLeftBehind;
}

THallWindow::~THallWindow() {
    // The undo steps go with the window's children, after its table.
    m_undo->disconnect(this);
    // The run's thread ends before what it works on goes.
    if (m_siteRun) m_siteRun->stopByOperator();
    if (m_thread) m_thread->wait();
    // A save is waited for: its file is written whole or not at all either way.
    if (m_saver) m_saver->wait();
    // A sheet being read holds only its own copies: it is not waited for (a
    // file on a slow or hung disk must not hold the program), and its thread
    // object stays, since a running thread's object must not go.
    if (m_loader) {
        m_loader->disconnect(this);
        if (!m_loader->wait(0))
            s_readingLeftBehind = true;
        else
            delete m_loader;
        m_loader = nullptr;
    }
}

void THallWindow::connectControls() {
    connect(OpenSheetButton, &QPushButton::clicked, this, &THallWindow::chooseSheet);
    connect(TemplateButton, &QPushButton::clicked, this, &THallWindow::chooseTemplateFile);
    connect(SheetBox, &QComboBox::activated, this, [this] {
        if (SheetBox->currentText() == m_table.sheet().form.workbookSheet) return;
        openSheet(m_path, SheetBox->currentText());
    });
    connect(RunButton, &QPushButton::clicked, this, &THallWindow::runAll);
    connect(StopButton, &QPushButton::clicked, this, &THallWindow::stop);
    connect(AgainButton, &QPushButton::clicked, this, &THallWindow::runFailedAgain);
    connect(SaveSheetButton, &QPushButton::clicked, this, &THallWindow::saveSheet);
    connect(AddRowButton, &QPushButton::clicked, this, &THallWindow::addRow);
    connect(RemoveRowButton, &QPushButton::clicked, this, &THallWindow::removeRows);
    connect(SaveButton, &QPushButton::clicked, this, &THallWindow::chooseResultsFile);
    connect(ReportButton, &QPushButton::clicked, this, [this] { openReport(); });
    connect(&m_table, &THallTable::cellChanged, this, &THallWindow::cellChanged);
    // Rows added or taken out (and put back by an undo): the lines and the
    // glyph files they need, and what may be run.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_table, signal, this, [this] {
            if (busy()) return; // a save's own rows; shown when it is done
            showFacts();
            updateButtons();
        });
    connect(&m_table, &THallTable::cellRefused, this, [this](int sheetRow, const QString& why) {
        StatusLabel->setText(QStringLiteral("第 %1 行的格没有改：%2").arg(sheetRow).arg(why));
        announce(StatusLabel->text());
    });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(Table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showDetail(); });
    connect(&m_table, &QAbstractItemModel::dataChanged, this, [this] { showDetail(); });
    connect(&m_table, &QAbstractItemModel::modelReset, this, [this] { showDetail(); });
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { findNext(FindEdit->text()); });
    connect(&m_table, &THallTable::cellEdited, this,
            [this](int row, int column, const QString& before, const QString& after) {
                if (m_replaying) return;
                m_undo->push(new CellChange(
                    [this](int r, int c, const QString& text) { return replayEdit(r, c, text); },
                    row, column, before, after));
            });
}

void THallWindow::closeEvent(QCloseEvent* event) {
    if (!m_thread) {
        // Cells changed and not saved are not let go unasked.
        if (!m_saver && !changesMayGo()) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
        return;
    }
    // A run is not left going in a hidden window with the main window's port.
    event->ignore();
    if (m_closeWhenStopped) return; // asked already: the window goes when the run has stopped
    if (!m_lender.dialogs().confirm(QStringLiteral("现场批量设置正在运行。\n要停止运行并关闭窗口吗"
                                                   "？（当前帧发完后停止，已有的结果保留）")))
        return;
    m_closeWhenStopped = true;
    stop();
}

bool THallWindow::replayEdit(int tableRow, int column, const QString& text) {
    const QModelIndex at = m_table.index(tableRow, column);
    m_replaying = true;
    const bool taken = m_table.setData(at, text);
    m_replaying = false;
    if (taken) {
        Table->setCurrentIndex(at);
        Table->scrollTo(at);
    } else {
        StatusLabel->setText(QStringLiteral("第 %1 行的格不能再改（这一行已经运行，或正在运行）。")
                                 .arg(at.siblingAtColumn(0).data().toString()));
        announce(StatusLabel->text());
    }
    return taken;
}

bool THallWindow::eventFilter(QObject* watched, QEvent* event) {
    // The table's own copy takes one cell; a spreadsheet's takes the range.
    if (watched == Table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copyCells();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteCells();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void THallWindow::copyCells() {
    const QModelIndexList chosen = Table->selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) return;
    const QHeaderView* header = Table->horizontalHeader();
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QModelIndex& i : chosen) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, header->visualIndex(i.column()));
        right = std::max(right, header->visualIndex(i.column()));
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int v = left; v <= right; ++v) {
            const QModelIndex at = m_table.index(r, header->logicalIndex(v));
            cells << (Table->selectionModel()->isSelected(at) ? csvCell(at.data().toString(), u'\t')
                                                              : QString());
        }
        lines << cells.join(u'\t');
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
    StatusLabel->setText(
        QStringLiteral("已复制 %1 行 %2 列。").arg(bottom - top + 1).arg(right - left + 1));
}

void THallWindow::addRow() {
    if (busy() || m_path.isEmpty()) return;
    if (m_table.rowCount() >= site::MaxSheetRows - 1) {
        StatusLabel->setText(
            QStringLiteral("表格已有 %1 行，不能再添加。").arg(m_table.rowCount()));
        announce(StatusLabel->text());
        return;
    }
    const int row = m_table.addRow();
    m_undo->push(new RowAdded(m_table, row));
    // The new row's first cell, ready to be typed into.
    const QHeaderView* header = Table->horizontalHeader();
    int first = 1;
    for (int v = 0; v < header->count(); ++v)
        if (const int c = header->logicalIndex(v); c >= 1 && c < m_table.resultColumn()) {
            first = c;
            break;
        }
    const QModelIndex at = m_table.index(row, first);
    Table->setFocus(Qt::OtherFocusReason);
    Table->setCurrentIndex(at);
    Table->scrollTo(at);
    StatusLabel->setText(QStringLiteral("已添加第 %1 行：填好各格后点“保存表格”写回表格文件"
                                        "（Ctrl+Z 撤销）。")
                             .arg(m_table.sheet().rows[row].row));
    announce(StatusLabel->text());
}

void THallWindow::removeRows() {
    if (busy() || m_table.rowCount() == 0) return;
    QList<int> chosen;
    for (const QModelIndex& i : Table->selectionModel()->selectedIndexes())
        if (!chosen.contains(i.row())) chosen << i.row();
    if (chosen.isEmpty() && Table->currentIndex().isValid()) chosen << Table->currentIndex().row();
    if (chosen.isEmpty()) return;
    std::sort(chosen.begin(), chosen.end());
    QStringList numbers;
    QList<std::pair<int, site::CheckedRow>> removed;
    for (const int r : chosen)
        numbers << QString::number(m_table.sheet().rows[r].row);
    // Last first, so that each table row is still where it was chosen.
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it)
        removed.prepend({*it, m_table.removeRow(*it)});
    m_undo->push(new RowsRemoved(m_table, removed));
    const int next = std::min(chosen.first(), m_table.rowCount() - 1);
    if (next >= 0) {
        const QModelIndex at = m_table.index(next, std::max(Table->currentIndex().column(), 1));
        Table->setCurrentIndex(at);
        Table->scrollTo(at);
    }
    showFacts();
    const bool workbook = !m_table.sheet().form.workbookSheet.isEmpty();
    StatusLabel->setText(
        QStringLiteral("已删除第 %1 行（Ctrl+Z 撤销）。").arg(numbers.join(QStringLiteral("、"))) +
        (workbook ? QStringLiteral("点“保存表格”后，工作簿里这些行的格清空（下面的行不上移）。")
                  : QStringLiteral("点“保存表格”后从表格文件中删除。")));
    announce(StatusLabel->text());
    updateButtons();
}

void THallWindow::pasteCells() {
    const QModelIndex from = Table->currentIndex();
    if (!from.isValid() || busy()) return;
    const CsvRows pasted =
        parseCsv(QGuiApplication::clipboard()->text(), u'\t', site::MaxSheetRows - 1 - from.row());
    if (pasted.rows.isEmpty()) return;
    const QHeaderView* header = Table->horizontalHeader();
    const int firstVisual = header->visualIndex(from.column());
    int taken = 0, notTaken = 0;
    m_undo->beginMacro(QStringLiteral("粘贴"));
    // Rows past the last are added for the paste, as a spreadsheet's grow.
    while (m_table.rowCount() < from.row() + pasted.rows.size())
        m_undo->push(new RowAdded(m_table, m_table.addRow()));
    for (qsizetype i = 0; i < pasted.rows.size(); ++i) {
        const int row = from.row() + int(i);
        for (qsizetype j = 0; j < pasted.rows[i].size(); ++j) {
            const int column = header->logicalIndex(firstVisual + int(j));
            const QModelIndex at = m_table.index(row, column);
            // Past the table's edge, or a cell that is not the sheet's (the
            // row's number, the results) or not to be changed now.
            if (!at.isValid() || !(m_table.flags(at) & Qt::ItemIsEditable)) {
                ++notTaken;
                continue;
            }
            if (at.data(Qt::EditRole).toString() == pasted.rows[i][j] ||
                m_table.setData(at, pasted.rows[i][j]))
                ++taken;
            else
                ++notTaken;
        }
    }
    m_undo->endMacro();
    StatusLabel->setText(
        notTaken == 0 ? QStringLiteral("已粘贴 %1 格（Ctrl+Z 撤销）。").arg(taken)
                      : QStringLiteral("已粘贴 %1 格；%2 格没有粘贴（不是表格的格、超出表格，"
                                       "或不能改）。")
                            .arg(taken)
                            .arg(notTaken));
    announce(StatusLabel->text());
}

void THallWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes the traffic log; Return and
    // Enter click the focused button, as on the main window.
    if (event->key() == Qt::Key_Escape) {
        // From the find box, back to the rows; else the window closes.
        if (FindEdit->hasFocus()) {
            Table->setFocus();
            return;
        }
        close();
        return;
    }
    if (event->key() == Qt::Key_F8) {
        nextRefusedCell();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        FindEdit->setFocus(Qt::ShortcutFocusReason);
        FindEdit->selectAll();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            button->click();
            return;
        }
    QWidget::keyPressEvent(event);
}

void THallWindow::chooseSheet() {
    // Qt's own words in the dialog in Chinese, as the window's.
    const ChineseDialogHere chinese;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("打开现场表格"), QFileInfo(m_path).absolutePath(),
        QStringLiteral("现场表格 (*.csv *.txt *.xlsx *.ods);;所有文件 (*)"));
    if (!path.isEmpty()) openSheet(path);
}

void THallWindow::chooseTemplateFile() {
    const QString folder = m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath();
    // Qt's own words in the dialog in Chinese, as the window's.
    const ChineseDialogHere chinese;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("新建表格模板"),
        QDir(folder).filePath(QStringLiteral("现场表格.xlsx")),
        QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"), nullptr,
        QFileDialog::DontConfirmOverwrite); // a template never replaces a file: it says so
    if (!path.isEmpty()) newTemplate(path);
}

void THallWindow::newTemplate(const QString& path) {
    if (busy() || !changesMayGo()) return;
    if (const FileWrite written = site::writeTemplate(path, site::TemplateLanguage::Chinese);
        !written.ok) {
        StatusLabel->setText(QStringLiteral("表格模板未能写出：%1").arg(written.reason));
        return;
    }
    StatusLabel->setText(
        QStringLiteral("表格模板已写到 %1：在电子表格里填好各行，保存后在这里打开。").arg(path));
    loadSheet(path);
}

bool THallWindow::changesMayGo() {
    return !m_table.sheet().changed() ||
           m_lender.dialogs().confirm(
               QStringLiteral("表格里有改过而未保存的格。\n不保存就放弃这些修改吗？"));
}

void THallWindow::openSheet(const QString& path, const QString& workbookSheet) {
    if (busy()) return;
    if (!changesMayGo()) {
        // The box shows the sheet still open.
        SheetBox->setCurrentIndex(int(SheetBox->findText(m_table.sheet().form.workbookSheet)));
        return;
    }
    loadSheet(path, workbookSheet);
}

void THallWindow::loadSheet(const QString& path, const QString& workbookSheet) {
    m_firstBackup.clear();
    StatusLabel->setText(QStringLiteral("正在读取 %1 …").arg(path));
    m_path = path;
    auto sheet = std::make_shared<site::CheckedSheet>();
    auto refusal = std::make_shared<QString>();
    auto sheets = std::make_shared<QStringList>(); // a refused workbook's sheets, to choose another
    const QStringList folders = m_places.glyphFolders();
    onThread(
        m_loader,
        [path, workbookSheet, folders, sheet, refusal, sheets] {
            // What a killed save left beside the file goes.
            removeSaveLeftovers(path);
            try {
                // The refusals in the window's language, whatever the locale's.
                const ChineseWordsHere chinese;
                *sheet = site::checkSheet(path, folders, workbookSheet);
            } catch (const Refusal& r) {
                *refusal = r.message;
                *sheets = site::workbookSheetsOf(path);
            }
        },
        [this, sheet, refusal, sheets, workbookSheet] {
            if (refusal->isEmpty()) {
                showSheet(*sheet);
                offerWorkbookSheets(sheet->form.workbookSheets, sheet->form.workbookSheet);
                showEarlier();
            } else {
                showRefusal(*refusal);
                offerWorkbookSheets(*sheets,
                                    workbookSheet.isEmpty() ? sheets->value(0) : workbookSheet);
            }
            updateButtons();
            // The focus goes to the rows (the first refused cell, else the
            // first row), where a key changes nothing on the line: a run
            // starts only when 运行 is chosen; its current cell shows where
            // the focus is. The window comes forward with it.
            raise();
            activateWindow();
            Table->setFocus(Qt::OtherFocusReason);
            // Its first cell current, not selected: a selection would hide the
            // row's colours.
            if (m_table.rowCount() > 0 && !Table->currentIndex().isValid())
                Table->selectionModel()->setCurrentIndex(m_table.index(0, 0),
                                                         QItemSelectionModel::NoUpdate);
            emit loaded();
        });
}

// What the record has of the sheet's rows: each row's latest outcome with
// the same values, asked on the record's thread and shown when it comes (a
// sheet opened meanwhile is not given another's).
void THallWindow::showEarlier() {
    const QString path = QFileInfo(m_path).canonicalFilePath();
    const QList<Screen> screens = m_table.screens();
    if (path.isEmpty() || screens.isEmpty()) return;
    const QString port = m_lender.lenderPortName();
    QPointer<THallWindow> window(this);
    recordWriter().post([window, path, screens, port](record::Record* r, const QString&) {
        if (!r) return;
        const site::EarlierRows earlier = site::earlierRowsOf(*r, path, screens, port);
        QMetaObject::invokeMethod(
            window, // gone with the window: nothing is shown
            [window, path, earlier] {
                if (!window || window->busy() ||
                    QFileInfo(window->m_path).canonicalFilePath() != path)
                    return;
                for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
                    if (window->m_table.outcomes().value(it.key()).result ==
                        site::RowResult::NotRun)
                        window->m_table.setOutcome(it.key(), it->outcome);
                if (!earlier.isEmpty()) {
                    window->StatusLabel->setText(
                        window->StatusLabel->text() +
                        QStringLiteral("记录里有 %1 行的上次结果（已显示）。").arg(earlier.size()));
                    window->updateButtons();
                }
                emit window->earlierShown(int(earlier.size()));
            },
            Qt::QueuedConnection);
    });
}

void THallWindow::offerWorkbookSheets(const QStringList& names, const QString& current) {
    SheetBox->clear();
    SheetBox->addItems(names);
    SheetBox->setCurrentIndex(int(names.indexOf(current)));
    SheetLabel->setVisible(names.size() > 1);
    SheetBox->setVisible(names.size() > 1);
}

// A sheet opened: nothing of the last sheet's run is said or shown.
void THallWindow::forgetLastRun() {
    m_undo->clear();
    for (QPushButton* next : {AgainButton, RunButton})
        next->setAccessibleDescription({});
    Progress->setRange(0, 1);
    Progress->setValue(0);
    CountLabel->setText(QStringLiteral("0/0"));
}

void THallWindow::showRefusal(const QString& text) {
    forgetLastRun();
    m_table.setSheet({});
    SheetFileLabel->setText(m_path);
    LinesLabel->clear();
    GlyphsLabel->clear();
    StatusLabel->setText(QStringLiteral("表格不能使用：") + text);
}

void THallWindow::showSheet(const site::CheckedSheet& sheet) {
    forgetLastRun();
    m_table.setSheet(sheet);
    // 结果 next to the row's number, in view on any sheet however wide; the
    // whole detail under the table.
    QHeaderView* header = Table->horizontalHeader();
    if (m_table.columnCount() > 1)
        header->moveSection(header->visualIndex(m_table.resultColumn()), 1);
    fitColumns();
    // A new sheet is seen from its start: no scroll, no selection left.
    Table->clearSelection();
    Table->scrollToTop();
    Table->horizontalScrollBar()->setValue(0);
    const QModelIndex first = firstRefusedCell(-1, -1);
    Table->setCurrentIndex(first.isValid() ? first : m_table.index(0, 1));
    Table->scrollToTop();
    showFacts();
    announce(StatusLabel->text());
}

// The first refused cell after the given one (row by row, column by column,
// in the order shown), round to the start; none when no cell is refused.
QModelIndex THallWindow::firstRefusedCell(int afterRow, int afterVisual) const {
    const site::CheckedSheet& sheet = m_table.sheet();
    const int rows = int(sheet.rows.size());
    const QHeaderView* header = Table->horizontalHeader();
    for (int step = 0; step <= rows; ++step) {
        const int r = afterRow < 0 ? step : (afterRow + step) % std::max(rows, 1);
        if (r >= rows) break;
        const site::CheckedRow& row = sheet.rows[r];
        if (row.refused.isEmpty()) continue;
        for (int v = 0; v < header->count(); ++v) {
            if (step == 0 && afterRow >= 0 && v <= afterVisual) continue;
            const int c = header->logicalIndex(v);
            if (c < 1 || c >= m_table.resultColumn()) continue;
            if (row.refused.contains(sheet.header[c - 1])) return m_table.index(r, c);
        }
    }
    return {};
}

void THallWindow::nextRefusedCell() {
    const QModelIndex at = Table->currentIndex();
    const QModelIndex next =
        at.isValid()
            ? firstRefusedCell(at.row(), Table->horizontalHeader()->visualIndex(at.column()))
            : firstRefusedCell(-1, -1);
    if (!next.isValid()) {
        StatusLabel->setText(QStringLiteral("没有不能使用的格。"));
        announce(StatusLabel->text());
        return;
    }
    Table->setCurrentIndex(next);
    Table->scrollTo(next);
    Table->setFocus(Qt::ShortcutFocusReason);
    StatusLabel->setText(QStringLiteral("第 %1 行 %2")
                             .arg(next.siblingAtColumn(0).data().toString(),
                                  next.data(Qt::AccessibleDescriptionRole).toString()));
    announce(StatusLabel->text());
}

// The next row (after the current one, round to the start) whose address,
// new address or window number is the text.
void THallWindow::findNext(const QString& text) {
    const QString wanted = text.trimmed();
    const site::CheckedSheet& sheet = m_table.sheet();
    const int rows = int(sheet.rows.size());
    if (wanted.isEmpty() || rows == 0) return;
    const int from = Table->currentIndex().isValid() ? Table->currentIndex().row() : -1;
    for (int step = 1; step <= rows; ++step) {
        const int r = (from + step + rows) % rows;
        for (const char* column : {"address", "new-address", "window"}) {
            const int c = m_table.columnOf(QLatin1String(column));
            if (c < 1 || sheet.rows[r].cells.value(c - 1).trimmed() != wanted) continue;
            const QModelIndex found = m_table.index(r, c);
            Table->setCurrentIndex(found);
            Table->scrollTo(found);
            StatusLabel->setText(QStringLiteral("“%1”在第 %2 行（%3）。")
                                     .arg(wanted, QString::number(sheet.rows[r].row),
                                          m_table.headerData(c, Qt::Horizontal).toString()));
            announce(StatusLabel->text());
            return;
        }
    }
    StatusLabel->setText(QStringLiteral("没有找到地址或窗口号“%1”。").arg(wanted));
    announce(StatusLabel->text());
}

// The current row's detail, whole: its outcome's words, or why it is refused.
void THallWindow::showDetail() {
    const QModelIndex at = Table->currentIndex();
    if (!at.isValid()) {
        DetailLabel->clear();
        return;
    }
    const QString detail =
        m_table.index(at.row(), m_table.resultColumn() + THallTable::Detail).data().toString();
    QString text = QStringLiteral("第 %1 行").arg(at.siblingAtColumn(0).data().toString());
    if (!detail.isEmpty()) text += QStringLiteral("：") + detail;
    DetailLabel->setText(text);
}

void THallWindow::showFacts() {
    const site::CheckedSheet& sheet = m_table.sheet();
    int refusedRows = 0;
    QStringList lines;
    QStringList glyphs;
    for (const site::CheckedRow& row : sheet.rows) {
        if (!row.screen) {
            ++refusedRows;
            continue;
        }
        const Screen& s = *row.screen;
        const QString line = s.port.isEmpty() ? QStringLiteral("主窗口的通讯口") : s.port;
        if (!lines.contains(line)) lines << line;
        if (s.glyph && !glyphs.contains(s.glyph->path)) glyphs << s.glyph->path;
    }
    SheetFileLabel->setText(QStringLiteral("%1（%2，%3 行）")
                                .arg(m_path, sheet.form.formWords(Language::Chinese))
                                .arg(sheet.rows.size()));
    showList(LinesLabel, lines, QStringLiteral("无"));
    showList(GlyphsLabel, glyphs, QStringLiteral("不需要"));
    StatusLabel->setText(
        refusedRows == 0
            ? QStringLiteral("各行均可运行。")
            : QStringLiteral(
                  "%1 行有不能使用的格（已标成浅红色，按 F8 逐个查看原因），运行时跳过。")
                  .arg(refusedRows));
}

// The sheet's columns as wide as their cells, a long cell cut at about
// LongCell characters; the result columns as wide as their longest words will be.
void THallWindow::fitColumns() {
    Table->resizeColumnsToContents();
    const QFontMetrics metrics = Table->fontMetrics();
    const int widestCell = THallTable::LongCell * metrics.horizontalAdvance(u'M');
    const int results = m_table.resultColumn();
    for (int c = 1; c < results; ++c)
        Table->setColumnWidth(c, std::min(Table->columnWidth(c), widestCell));
    const int pad = 2 * metrics.horizontalAdvance(u'M');
    const QStringList widest[] = {{QStringLiteral("无应答"), QStringLiteral("新地址有应答")},
                                  {QStringLiteral("10 次均无"), QStringLiteral("第 10 次")},
                                  {QStringLiteral("99999 毫秒")}};
    for (int c = 0; c < THallTable::Detail; ++c) {
        int width = Table->columnWidth(results + c);
        for (const QString& text : widest[c])
            width = std::max(width, metrics.horizontalAdvance(text) + pad);
        Table->setColumnWidth(results + c, width);
    }
}

// A list in a label of a line or two: the first few, how many in all, and
// the whole list in its tip, so that a long one never pushes the table away.
void THallWindow::showList(QLabel* label, const QStringList& items, const QString& none) {
    constexpr int Shown = 3;
    constexpr int InTip = 100;
    if (items.size() <= Shown) {
        label->setText(items.isEmpty() ? none : items.join(QStringLiteral("，")));
        label->setToolTip({});
        return;
    }
    label->setText(QStringLiteral("%1 …（共 %2 个，指针停在这里可看全部）")
                       .arg(items.first(Shown).join(QStringLiteral("，")))
                       .arg(items.size()));
    QString tip = items.first(std::min<qsizetype>(items.size(), InTip)).join(u'\n');
    if (items.size() > InTip) tip += QStringLiteral("\n…（还有 %1 个）").arg(items.size() - InTip);
    label->setToolTip(tip);
}

QList<int> THallWindow::rowsWhere(const std::function<bool(const site::RowOutcome&)>& taken) const {
    QList<int> rows;
    for (const site::CheckedRow& row : m_table.sheet().rows)
        if (row.screen && taken(m_table.outcomes().value(row.row))) rows << row.row;
    return rows;
}

void THallWindow::runAll() {
    // The template's example row left as it was changes the screen at
    // address 1: a real hall's sheet has its own rows.
    const QList<site::CheckedRow>& rows = m_table.sheet().rows;
    if (rows.size() == 1 && rows.front().screen &&
        site::isTemplateExample(m_table.sheet().header, rows.front().cells) &&
        !m_lender.dialogs().confirm(
            QStringLiteral("表格里只有模板的示例行（把地址 1 的屏改为地址 2）。\n仍要运行它吗？")))
        return;
    startRun(rowsWhere([](const site::RowOutcome&) { return true; }));
}

void THallWindow::runFailedAgain() {
    startRun(rowsWhere([](const site::RowOutcome& o) { return site::failed(o.result); }));
}

void THallWindow::stop() {
    if (m_siteRun) {
        m_siteRun->stopByOperator();
        StatusLabel->setText(QStringLiteral("正在停止：当前帧发完后停止 …"));
    }
}

void THallWindow::startRun(const QList<int>& sheetRows) {
    if (busy()) return;
    if (sheetRows.isEmpty()) {
        StatusLabel->setText(QStringLiteral("没有可运行的行。"));
        return;
    }
    m_running.clear();
    const QSet<int> taken(sheetRows.cbegin(), sheetRows.cend());
    for (const site::CheckedRow& row : m_table.sheet().rows)
        if (row.screen && taken.contains(row.row)) m_running << *row.screen;
    m_table.beginRun(sheetRows);
    m_done = 0;
    m_runRefusal.clear();
    m_ran = {};
    Progress->setRange(0, int(m_running.size()));
    Progress->setValue(0);
    CountLabel->setText(QStringLiteral("0/%1").arg(m_running.size()));
    // The rows without a port of their own go on the main window's port,
    // which lends it for the run; a run whose rows all have their own
    // leaves it to the main window.
    const bool onMainPort = std::any_of(m_running.cbegin(), m_running.cend(),
                                        [](const Screen& s) { return s.port.isEmpty(); });
    const QString mainPort = onMainPort ? m_lender.lendPort() : QString();
    StatusLabel->setText(QStringLiteral("运行中：%1 行 …").arg(m_running.size()));

    site::RunOptions options;
    options.session.tap = &m_tap;
    options.wait = {RetriesBox->value(), TimeoutBox->value(), RetryAtNewBox->isChecked()};
    options.defaultPort = mainPort;
    m_siteRun = std::make_unique<site::SiteRun>(
        options, [this](const Screen& s, const site::RowOutcome& o) {
            m_recorder->rowEnded(s, o);
            QMetaObject::invokeMethod(
                this, [this, row = s.row, o] { rowEnded(row, o); }, Qt::QueuedConnection);
        });
    // The run in the record as it goes.
    const site::Sheet& form = m_table.sheet().form;
    m_heading = site::headingOf(form, m_path, QStringLiteral("winscreen " WINSCREEN_VERSION),
                                m_running, mainPort);
    const record::RunFacts facts = site::runFactsOf(m_heading, form, QStringLiteral("window"),
                                                    options.wait, int(m_running.size()));
    m_recorder = std::make_shared<site::RunRecorder>(sharedWriter(), facts, mainPort);
    onThread(
        m_thread,
        [this, path = m_path] {
            try {
                m_ran = m_siteRun->run(path, m_running);
            } catch (const Refusal& r) {
                m_runRefusal = r.message;
            }
        },
        [this] { finishRun(); });
    // The focus stays where Return cannot end anything unseen: on 停止.
    StopButton->setFocus();
}

void THallWindow::rowEnded(int sheetRow, const site::RowOutcome& o) {
    m_table.setOutcome(sheetRow, o);
    ++m_done;
    Progress->setValue(m_done);
    CountLabel->setText(QStringLiteral("%1/%2").arg(m_done).arg(m_running.size()));
    if (const int r = m_table.tableRowOf(sheetRow); r >= 0)
        Table->scrollTo(m_table.index(r, m_table.resultColumn() + THallTable::Result));
    emit rowDone(sheetRow);
}

void THallWindow::finishRun() {
    m_siteRun.reset();
    // The rows a stop left and the run's end into the record; the status
    // line says so if the record would not take them.
    const std::shared_ptr<site::RunRecorder> recorder = std::move(m_recorder);
    QPointer<THallWindow> window(this);
    recorder->postRunEnded(m_running, m_ran, {}, [window](qint64 id, const QString& fault) {
        QMetaObject::invokeMethod(
            window,
            [window, id, fault] {
                if (!window) return;
                window->m_lastRunId = id;
                if (!fault.isEmpty())
                    window->StatusLabel->setText(
                        window->StatusLabel->text() +
                        QStringLiteral("（运行未能全部记入记录：%1）").arg(fault));
                // An open report window offers the run just ended, and shows it.
                if (window->m_report && id > 0) window->m_report->showRuns(id);
                emit window->runRecorded(id);
            },
            Qt::QueuedConnection);
    });
    // Every row's last word, also those a stop left unsent; a row the run
    // did not reach (it was refused before its first row) shows what it had.
    for (auto ran = m_ran.rows.cbegin(); ran != m_ran.rows.cend(); ++ran)
        m_table.setOutcome(ran.key(), ran.value());
    m_table.endRun();
    Progress->setValue(m_done); // the rows done, of the rows to run
    m_lender.takeBackPort();
    if (!m_runRefusal.isEmpty()) {
        StatusLabel->setText(QStringLiteral("未运行：") + m_runRefusal);
        announce(StatusLabel->text());
    } else
        showCounts(m_ran.stop.words);
    m_running.clear();
    updateButtons();
    // After the run the focus is on what comes next: the failed rows, or 运行.
    if (AgainButton->isEnabled())
        AgainButton->setFocus();
    else if (RunButton->isEnabled())
        RunButton->setFocus();
    else
        Table->setFocus(); // never on to 关闭
    if (std::exchange(m_closeWhenStopped, false)) hide();
    emit runFinished();
}

void THallWindow::showCounts(const QString& stopReason) {
    const site::ResultCounts counts =
        site::countsOf(site::resultsOf(m_table.screens(), m_table.outcomes()));
    QString text = QStringLiteral("确认 %1，已发送 %2，无应答 %3，未发送 %4")
                       .arg(counts.confirmed)
                       .arg(counts.sent)
                       .arg(counts.noReply)
                       .arg(counts.notSent);
    if (counts.stopped > 0) text += QStringLiteral("，已停止 %1").arg(counts.stopped);
    if (counts.newAddressAnswered > 0)
        text += QStringLiteral("，新地址有应答 %1").arg(counts.newAddressAnswered);
    // The refused rows are never run: they are counted apart, never forgotten.
    const auto refused = std::count_if(m_table.sheet().rows.cbegin(), m_table.sheet().rows.cend(),
                                       [](const site::CheckedRow& r) { return !r.screen; });
    text += refused > 0 ? QStringLiteral("；%1 行未运行（不能使用的格）。").arg(refused)
                        : QStringLiteral("。");
    if (!stopReason.isEmpty()) text = QStringLiteral("运行停止：%1。").arg(stopReason) + text;
    StatusLabel->setText(text);
    announce(text);
}

// A screen reader hears how a run ended: the buttons the focus goes to after
// it say it as their description, and the status line tells its change.
void THallWindow::announce(const QString& text) {
    for (QPushButton* next : {AgainButton, RunButton})
        next->setAccessibleDescription(text);
    QAccessibleEvent changed(StatusLabel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void THallWindow::updateButtons() {
    const bool busy = this->busy();
    const bool runnable = !rowsWhere([](const site::RowOutcome&) { return true; }).isEmpty();
    const bool ran = !rowsWhere([](const site::RowOutcome& o) {
                          return o.result != site::RowResult::NotRun;
                      }).isEmpty();
    const bool anyFailed =
        !rowsWhere([](const site::RowOutcome& o) { return site::failed(o.result); }).isEmpty();
    OpenSheetButton->setEnabled(!busy);
    TemplateButton->setEnabled(!busy);
    SheetBox->setEnabled(!busy);
    RunButton->setEnabled(!busy && runnable);
    StopButton->setEnabled(m_thread != nullptr);
    AgainButton->setEnabled(!busy && anyFailed);
    SaveButton->setEnabled(!busy && ran);
    ReportButton->setEnabled(!busy && !m_path.isEmpty());
    SaveSheetButton->setEnabled(!busy && m_table.sheet().changed());
    m_table.setEditable(!busy);
    const bool open = !m_path.isEmpty() && !m_table.sheet().header.isEmpty();
    AddRowButton->setEnabled(!busy && open);
    RemoveRowButton->setEnabled(!busy && m_table.rowCount() > 0);
    m_addRowAction->setEnabled(AddRowButton->isEnabled());
    m_removeRowAction->setEnabled(RemoveRowButton->isEnabled());
    m_undoAction->setEnabled(!busy && m_undo->canUndo());
    m_redoAction->setEnabled(!busy && m_undo->canRedo());
    RetriesBox->setEnabled(!busy);
    TimeoutBox->setEnabled(!busy);
    RetryAtNewBox->setEnabled(!busy);
}

void THallWindow::cellChanged(int sheetRow) {
    showFacts();
    if (const int at = m_table.tableRowOf(sheetRow); at >= 0)
        StatusLabel->setText(
            (m_table.sheet().rows[at].screen
                 ? QStringLiteral("第 %1 行已修改，可以运行。").arg(sheetRow)
                 : QStringLiteral("第 %1 行已修改，仍有不能使用的格。").arg(sheetRow)) +
            QStringLiteral("修改还没有写回表格文件：点“保存表格”。"));
    announce(StatusLabel->text());
    updateButtons();
}

void THallWindow::saveSheet() {
    if (busy() || !m_table.sheet().changed()) return;
    // A copy is saved: the table is not changed until the save is done.
    auto sheet = std::make_shared<site::CheckedSheet>(m_table.sheet());
    // A sheet open in LibreOffice would be saved over from there.
    if (const QString who = openInLibreOffice(m_path);
        !who.isEmpty() &&
        !m_lender.dialogs().confirm(
            QStringLiteral("%1 正在 LibreOffice 中打开（%2）。\n在那里再保存会盖掉这里的修改。"
                           "仍要保存吗？")
                .arg(QFileInfo(m_path).fileName(), who)))
        return;
    auto saved = std::make_shared<site::SheetSave>();
    // 保存表格 is disabled while the save runs: the focus goes to the rows,
    // not on to 关闭, where a second Return would hide the window.
    if (SaveSheetButton->hasFocus()) Table->setFocus(Qt::OtherFocusReason);
    StatusLabel->setText(QStringLiteral("正在保存表格 …"));
    onThread(
        m_saver,
        [sheet, saved] {
            const ChineseWordsHere chinese;
            *saved = site::saveSheet(*sheet);
        },
        [this, sheet, saved] {
            if (saved->ok) {
                m_table.markSaved(*sheet, saved->renumbered);
                // The steps to undo named rows as they stood before the save.
                if (saved->rowsChanged) m_undo->clear();
                showFacts();
                // Which backup holds what: the file as first opened, and the
                // one this save replaced.
                if (m_firstBackup.isEmpty()) {
                    m_firstBackup = saved->backup;
                    StatusLabel->setText(QStringLiteral("表格已保存：%1（原来的文件留作 %2）")
                                             .arg(m_path, saved->backup));
                } else {
                    StatusLabel->setText(
                        QStringLiteral(
                            "表格已保存：%1（这次保存前的文件留作 %2；最初打开的文件在 %3）")
                            .arg(m_path, saved->backup, m_firstBackup));
                }
            } else {
                StatusLabel->setText(QStringLiteral("表格未能保存：%1").arg(saved->reason));
            }
            announce(StatusLabel->text());
            emit sheetSaved(saved->ok);
        });
}

FileWrite THallWindow::saveResults(const QString& path) const {
    // Every row, the refused ones too, the columns named as the sheet names them.
    // Outcomes the record showed, no run of this window's yet: a heading of now.
    site::RunHeading heading =
        m_heading.started.isValid()
            ? m_heading
            : site::headingOf(m_table.sheet().form, m_path,
                              QStringLiteral("winscreen " WINSCREEN_VERSION), {}, {});
    heading.runId = m_lastRunId;
    return site::writeResults(path, heading, site::resultsOf(m_table.sheet(), m_table.outcomes()));
}

TReportDialog* THallWindow::openReport() {
    // One report window at a time: a second press brings it forward.
    if (m_report) {
        m_report->raise();
        m_report->activateWindow();
        return m_report;
    }
    auto* dialog =
        new TReportDialog(this, sharedWriter(), QFileInfo(m_path).canonicalFilePath(), m_lastRunId);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_report = dialog;
    dialog->show();
    return dialog;
}

void THallWindow::chooseResultsFile() {
    // Qt's own words in the dialog in Chinese, as the window's.
    const ChineseDialogHere chinese;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("保存结果"),
        site::resultsPathOf(m_path, m_heading.started.isValid() ? m_heading.started
                                                                : QDateTime::currentDateTime()),
        QStringLiteral("CSV 文件 (*.csv);;Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty()) return;
    if (const FileWrite written = saveResults(path); !written.ok)
        StatusLabel->setText(QStringLiteral("结果未能保存到 %1：%2").arg(path, written.reason));
    else
        StatusLabel->setText(QStringLiteral("结果已保存到 %1").arg(path));
}

} // namespace winscreen
