#include "app/hallwindow.h"

#include "app/form1.h"
#include "link/trafficlog.h"
#include "rules/fieldrules.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>

namespace winscreen {

using site::Screen;

namespace {

// A refused cell: light red under black text.
const QColor RefusedColour(255, 200, 200);

// The columns after the sheet's own.
enum ResultColumns { Result, Answered, Time, Detail, ResultColumnCount };

// A cell longer than this shows cut in its column, whole (up to TipChars) in its tip.
constexpr int LongCell = 30;
constexpr int TipChars = 1000;

QTableWidgetItem* plainItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void paint(QTableWidgetItem* item, const std::optional<QColor>& background) {
    if (background) {
        item->setBackground(*background);
        item->setForeground(Qt::black);
    } else {
        item->setData(Qt::BackgroundRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

} // namespace

void LogTap::traffic(Direction direction, Channel channel, const QByteArray& bytes) {
    // Queued on the log's object: a block that comes after the log is gone is dropped with it.
    QMetaObject::invokeMethod(m_log, [log = m_log, direction, channel, bytes] { log->traffic(direction, channel, bytes); },
                              Qt::QueuedConnection);
}

THallWindow::THallWindow(TForm1& form)
    : QWidget(&form, Qt::Window)
    , m_form(form)
    , m_tap(form.trafficLog()) {
    setObjectName(QStringLiteral("HallWindow"));
    setWindowTitle(QStringLiteral("现场批量设置"));
    buildUi();
    updateButtons();
    resize(980, 600);
    setMinimumSize(MinimumSize);
}

namespace {
std::atomic<bool> s_readingLeftBehind{false};
}

bool THallWindow::readingLeftBehind() { return s_readingLeftBehind; }

THallWindow::~THallWindow() {
    // The run's thread ends before what it works on goes.
    if (m_siteRun)
        m_siteRun->stopByOperator();
    if (m_thread)
        m_thread->wait();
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

void THallWindow::buildUi() {
    m_open = new QPushButton(QStringLiteral("打开表格…"), this);
    m_file = new QLabel(QStringLiteral("未打开表格"), this);
    m_file->setObjectName(QStringLiteral("HallSheet"));
    m_file->setWordWrap(true);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sheetBox = new QComboBox(this);
    m_sheetBox->setAccessibleName(QStringLiteral("工作表"));
    m_sheetLabel = new QLabel(QStringLiteral("工作表："), this);
    m_sheetLabel->setBuddy(m_sheetBox);
    m_sheetLabel->setVisible(false);
    m_sheetBox->setVisible(false);
    m_lines = new QLabel(this);
    m_lines->setObjectName(QStringLiteral("HallLines"));
    m_lines->setWordWrap(true);
    m_glyphs = new QLabel(this);
    m_glyphs->setObjectName(QStringLiteral("HallGlyphs"));
    m_glyphs->setWordWrap(true);

    m_retries = new QSpinBox(this);
    m_retries->setRange(0, 20);
    m_retries->setValue(WaitOptions{}.retries);
    m_retries->setAccessibleName(QStringLiteral("重试次数"));
    m_timeout = new QSpinBox(this);
    m_timeout->setRange(100, 60000);
    m_timeout->setSingleStep(500);
    m_timeout->setSuffix(QStringLiteral(" 毫秒"));
    m_timeout->setValue(WaitOptions{}.timeoutMs);
    m_timeout->setAccessibleName(QStringLiteral("应答超时"));

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("HallTable"));
    m_table->setAccessibleName(QStringLiteral("表格各行"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop for the whole table; the arrows move inside it.
    m_table->setTabKeyNavigation(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("进度"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_count = new QLabel(QStringLiteral("0/0"), this);
    m_count->setObjectName(QStringLiteral("HallCount"));
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("000/000")));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("HallStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_run = new QPushButton(QStringLiteral("运行"), this);
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_again = new QPushButton(QStringLiteral("重新运行失败的行"), this);
    m_save = new QPushButton(QStringLiteral("保存结果…"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("HallClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_open);
    top->addWidget(m_file, 1);
    top->addWidget(m_sheetLabel);
    top->addWidget(m_sheetBox);
    auto* facts = new QGridLayout;
    facts->addWidget(new QLabel(QStringLiteral("线路："), this), 0, 0, Qt::AlignTop);
    facts->addWidget(m_lines, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("字模文件："), this), 1, 0, Qt::AlignTop);
    facts->addWidget(m_glyphs, 1, 1);
    facts->setColumnStretch(1, 1);
    auto* waits = new QHBoxLayout;
    auto* retriesLabel = new QLabel(QStringLiteral("重试次数："), this);
    retriesLabel->setBuddy(m_retries);
    auto* timeoutLabel = new QLabel(QStringLiteral("应答超时："), this);
    timeoutLabel->setBuddy(m_timeout);
    waits->addWidget(retriesLabel);
    waits->addWidget(m_retries);
    waits->addSpacing(16);
    waits->addWidget(timeoutLabel);
    waits->addWidget(m_timeout);
    waits->addStretch(1);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_count);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_run);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_again);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(facts);
    layout->addLayout(waits);
    layout->addWidget(m_table, 1);
    layout->addLayout(progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, this, &THallWindow::chooseSheet);
    connect(m_sheetBox, &QComboBox::activated, this, [this] { openSheet(m_path, m_sheetBox->currentText()); });
    connect(m_run, &QPushButton::clicked, this, &THallWindow::runAll);
    connect(m_stop, &QPushButton::clicked, this, &THallWindow::stop);
    connect(m_again, &QPushButton::clicked, this, &THallWindow::runFailedAgain);
    connect(m_save, &QPushButton::clicked, this, &THallWindow::chooseResultsFile);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void THallWindow::closeEvent(QCloseEvent* event) {
    if (!m_thread) {
        QWidget::closeEvent(event);
        return;
    }
    // A run is not left going in a hidden window with the main window's port.
    event->ignore();
    if (m_closeWhenStopped)
        return; // asked already: the window goes when the run has stopped
    if (!m_form.dialogs().confirm(QStringLiteral("现场批量设置正在运行。\n要停止运行并关闭窗口吗？（当前帧发完后停止，已有的结果保留）")))
        return;
    m_closeWhenStopped = true;
    stop();
}

void THallWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes the traffic log; Return and
    // Enter click the focused button, as on the main window.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    QWidget::keyPressEvent(event);
}

void THallWindow::chooseSheet() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开现场表格"), QFileInfo(m_path).absolutePath(),
                                                      QStringLiteral("现场表格 (*.csv *.txt *.xlsx);;所有文件 (*)"));
    if (!path.isEmpty())
        openSheet(path);
}

void THallWindow::openSheet(const QString& path, const QString& workbookSheet) {
    if (m_loader || m_thread)
        return;
    m_status->setText(QStringLiteral("正在读取 %1 …").arg(path));
    m_path = path;
    auto sheet = std::make_shared<site::CheckedSheet>();
    auto refusal = std::make_shared<QString>();
    auto sheets = std::make_shared<QStringList>(); // a refused workbook's sheets, to choose another
    const QStringList folders = m_form.places().glyphFolders();
    m_loader = QThread::create([path, workbookSheet, folders, sheet, refusal, sheets] {
        try {
            *sheet = site::checkSheet(path, folders, workbookSheet);
        } catch (const Refusal& r) {
            *refusal = r.message;
            *sheets = site::workbookSheetsOf(path);
        }
    });
    connect(m_loader, &QThread::finished, this, [this, sheet, refusal, sheets, workbookSheet] {
        m_loader->deleteLater();
        m_loader = nullptr;
        if (refusal->isEmpty()) {
            showSheet(*sheet);
            offerWorkbookSheets(sheet->form.workbookSheets, sheet->form.workbookSheet);
        } else {
            showRefusal(*refusal);
            offerWorkbookSheets(*sheets, workbookSheet.isEmpty() ? sheets->value(0) : workbookSheet);
        }
        updateButtons();
        // Return runs the sheet: the run button has the focus once it is read.
        if (m_run->isEnabled())
            m_run->setFocus();
        emit loaded();
    });
    updateButtons();
    m_loader->start();
}

void THallWindow::offerWorkbookSheets(const QStringList& names, const QString& current) {
    m_sheetBox->clear();
    m_sheetBox->addItems(names);
    m_sheetBox->setCurrentIndex(int(names.indexOf(current)));
    m_sheetLabel->setVisible(names.size() > 1);
    m_sheetBox->setVisible(names.size() > 1);
}

void THallWindow::showRefusal(const QString& text) {
    m_sheet = {};
    m_outcomes.clear();
    m_tableRows.clear();
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    m_file->setText(m_path);
    m_lines->clear();
    m_glyphs->clear();
    m_status->setText(QStringLiteral("表格不能使用：") + text);
}

void THallWindow::showSheet(const site::CheckedSheet& sheet) {
    m_sheet = sheet;
    m_outcomes.clear();
    m_tableRows.clear();
    m_table->clear();
    QStringList columns{QStringLiteral("行")};
    columns << sheet.header;
    columns << QStringLiteral("结果") << QStringLiteral("应答") << QStringLiteral("用时") << QStringLiteral("说明");
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setRowCount(int(sheet.rows.size()));
    int refusedRows = 0;
    QStringList lines;
    QStringList glyphs;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const site::CheckedRow& row = sheet.rows[r];
        m_tableRows.insert(row.row, r);
        m_table->setItem(r, 0, plainItem(QString::number(row.row)));
        for (int c = 0; c < sheet.header.size(); ++c) {
            QTableWidgetItem* item = plainItem(row.cells.value(c));
            if (const auto why = row.refused.constFind(sheet.header[c]); why != row.refused.cend()) {
                paint(item, RefusedColour);
                item->setToolTip(*why);
            } else if (item->text().size() > LongCell) {
                item->setToolTip(item->text().left(TipChars)); // the column shows it cut
            }
            m_table->setItem(r, c + 1, item);
        }
        for (int c = 0; c < ResultColumnCount; ++c)
            m_table->setItem(r, resultColumn() + c, plainItem({}));
        if (!row.refused.isEmpty()) {
            ++refusedRows;
            QStringList reasons;
            for (auto it = row.refused.cbegin(); it != row.refused.cend(); ++it)
                reasons << QStringLiteral("%1：%2").arg(it.key(), it.value());
            QTableWidgetItem* detail = m_table->item(r, resultColumn() + Detail);
            detail->setText(QStringLiteral("不能使用（") + reasons.join(QStringLiteral("；")) + QStringLiteral("）"));
            detail->setToolTip(reasons.join(u'\n'));
            paint(detail, RefusedColour);
            continue;
        }
        const Screen& s = *row.screen;
        const QString line = s.port.isEmpty() ? QStringLiteral("主窗口的通讯口") : s.port;
        if (!lines.contains(line))
            lines << line;
        if (s.glyph && !glyphs.contains(s.glyph->path))
            glyphs << s.glyph->path;
    }
    m_table->resizeColumnsToContents();
    // The result columns are as wide as their longest words will be.
    const QFontMetrics metrics = m_table->fontMetrics();
    // A long cell does not widen its column past LongCell characters or so.
    const int widestCell = LongCell * metrics.horizontalAdvance(u'M');
    for (int c = 1; c <= sheet.header.size(); ++c)
        m_table->setColumnWidth(c, std::min(m_table->columnWidth(c), widestCell));
    const int pad = 2 * metrics.horizontalAdvance(u'M');
    const QStringList widest[] = {{QStringLiteral("无应答"), QStringLiteral("已发送")},
                                  {QStringLiteral("10 次均无"), QStringLiteral("第 10 次")},
                                  {QStringLiteral("99999 毫秒")}};
    for (int c = 0; c < Detail; ++c) {
        int width = m_table->columnWidth(resultColumn() + c);
        for (const QString& text : widest[c])
            width = std::max(width, metrics.horizontalAdvance(text) + pad);
        m_table->setColumnWidth(resultColumn() + c, width);
    }
    m_file->setText(QStringLiteral("%1（%2，%3 行）").arg(m_path, sheet.form.formWords()).arg(sheet.rows.size()));
    showList(m_lines, lines, QStringLiteral("无"));
    showList(m_glyphs, glyphs, QStringLiteral("不需要"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_count->setText(QStringLiteral("0/0"));
    m_status->setText(refusedRows == 0 ? QStringLiteral("各行均可运行。")
                                       : QStringLiteral("%1 行有不能使用的格（已标出，指针停在格上可看原因），运行时跳过。")
                                             .arg(refusedRows));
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
    if (items.size() > InTip)
        tip += QStringLiteral("\n…（还有 %1 个）").arg(items.size() - InTip);
    label->setToolTip(tip);
}

int THallWindow::resultColumn() const { return int(m_sheet.header.size()) + 1; }

QList<Screen> THallWindow::screens() const {
    QList<Screen> screens;
    for (const site::CheckedRow& row : m_sheet.rows)
        if (row.screen)
            screens << *row.screen;
    return screens;
}

QList<int> THallWindow::rowsWhere(const std::function<bool(const site::RowOutcome&)>& taken) const {
    QList<int> rows;
    for (const site::CheckedRow& row : m_sheet.rows)
        if (row.screen && taken(m_outcomes.value(row.row)))
            rows << row.row;
    return rows;
}

void THallWindow::runAll() {
    startRun(rowsWhere([](const site::RowOutcome&) { return true; }));
}

void THallWindow::runFailedAgain() {
    startRun(rowsWhere([](const site::RowOutcome& o) { return site::failed(o.result); }));
}

void THallWindow::stop() {
    if (m_siteRun) {
        m_siteRun->stopByOperator();
        m_status->setText(QStringLiteral("正在停止：当前帧发完后停止 …"));
    }
}

void THallWindow::startRun(const QList<int>& sheetRows) {
    if (m_thread || m_loader)
        return;
    if (sheetRows.isEmpty()) {
        m_status->setText(QStringLiteral("没有可运行的行。"));
        return;
    }
    m_running.clear();
    const QSet<int> taken(sheetRows.cbegin(), sheetRows.cend());
    for (const site::CheckedRow& row : m_sheet.rows)
        if (row.screen && taken.contains(row.row)) {
            m_running << *row.screen;
            const int r = tableRowOf(row.row);
            for (int c = 0; c < ResultColumnCount; ++c) {
                QTableWidgetItem* item = m_table->item(r, resultColumn() + c);
                item->setText({});
                paint(item, std::nullopt);
            }
        }
    m_done = 0;
    m_runRefusal.clear();
    m_ran = {};
    m_progress->setRange(0, int(m_running.size()));
    m_progress->setValue(0);
    m_count->setText(QStringLiteral("0/%1").arg(m_running.size()));
    // The rows without a port of their own go on the main window's port,
    // which lends it for the run; a run whose rows all have their own
    // leaves it to the main window.
    const bool onMainPort = std::any_of(m_running.cbegin(), m_running.cend(), [](const Screen& s) { return s.port.isEmpty(); });
    const QString mainPort = onMainPort ? m_form.lendPort() : QString();
    m_status->setText(QStringLiteral("运行中：%1 行 …").arg(m_running.size()));

    site::RunOptions options;
    options.session.tap = &m_tap;
    options.wait = {m_retries->value(), m_timeout->value()};
    options.defaultPort = mainPort;
    m_siteRun = std::make_unique<site::SiteRun>(options, [this](const Screen& s, const site::RowOutcome& o) {
        QMetaObject::invokeMethod(this, [this, row = s.row, o] { rowEnded(row, o); }, Qt::QueuedConnection);
    });
    m_thread = QThread::create([this, path = m_path] {
        try {
            m_ran = m_siteRun->run(path, m_running);
        } catch (const Refusal& r) {
            m_runRefusal = r.message;
        }
    });
    connect(m_thread, &QThread::finished, this, &THallWindow::finishRun);
    updateButtons();
    // The focus stays where Return cannot end anything unseen: on 停止.
    m_stop->setFocus();
    m_thread->start();
}

void THallWindow::showResult(int sheetRow, const site::RowOutcome& o) {
    const int r = tableRowOf(sheetRow);
    if (r < 0)
        return;
    QTableWidgetItem* result = m_table->item(r, resultColumn() + Result);
    result->setText(site::windowWord(o.result));
    // Black text on the indicator's green and red keeps 5:1 and more whatever the palette.
    const std::optional<quint32> colour = site::colourOf(o.result);
    paint(result, colour ? std::optional<QColor>(QColor::fromRgb(*colour)) : std::nullopt);
    m_table->item(r, resultColumn() + Answered)
        ->setText(o.answeredTry > 0 ? QStringLiteral("第 %1 次").arg(o.answeredTry)
                  : o.tries > 0     ? QStringLiteral("%1 次均无").arg(o.tries)
                                    : QString());
    m_table->item(r, resultColumn() + Time)->setText(o.parametersMs >= 0 ? QStringLiteral("%1 毫秒").arg(o.parametersMs) : QString());
    m_table->item(r, resultColumn() + Detail)->setText(o.detail);
    m_table->item(r, resultColumn() + Detail)->setToolTip(o.detail);
}

void THallWindow::rowEnded(int sheetRow, const site::RowOutcome& o) {
    showResult(sheetRow, o);
    ++m_done;
    m_progress->setValue(m_done);
    m_count->setText(QStringLiteral("%1/%2").arg(m_done).arg(m_running.size()));
    if (const int r = tableRowOf(sheetRow); r >= 0)
        m_table->scrollToItem(m_table->item(r, resultColumn() + Result));
    emit rowDone(sheetRow);
}

void THallWindow::finishRun() {
    m_thread->deleteLater();
    m_thread = nullptr;
    m_siteRun.reset();
    // Every row's last word, also those a stop left unsent; a row the run
    // did not reach (it was refused before its first row) shows what it had.
    for (const Screen& s : std::as_const(m_running)) {
        if (const auto ran = m_ran.rows.constFind(s.row); ran != m_ran.rows.cend())
            m_outcomes.insert(s.row, *ran);
        showResult(s.row, m_outcomes.value(s.row));
    }
    m_progress->setValue(m_done); // the rows done, of the rows to run
    m_form.takeBackPort();
    if (!m_runRefusal.isEmpty()) {
        m_status->setText(QStringLiteral("未运行：") + m_runRefusal);
        announce(m_status->text());
    } else
        showCounts(m_ran.stop.words);
    m_running.clear();
    updateButtons();
    // After the run the focus is on what comes next: the failed rows, or 运行.
    if (m_again->isEnabled())
        m_again->setFocus();
    else if (m_run->isEnabled())
        m_run->setFocus();
    if (std::exchange(m_closeWhenStopped, false))
        hide();
    emit runFinished();
}

void THallWindow::showCounts(const QString& stopReason) {
    const site::ResultCounts counts = site::countsOf(site::resultsOf(screens(), m_outcomes));
    QString text = QStringLiteral("确认 %1，已发送 %2，无应答 %3，未发送 %4")
                       .arg(counts.confirmed).arg(counts.sent).arg(counts.noReply).arg(counts.notSent);
    // The refused rows are never run: they are counted apart, never forgotten.
    const auto refused = std::count_if(m_sheet.rows.cbegin(), m_sheet.rows.cend(), [](const site::CheckedRow& r) { return !r.screen; });
    text += refused > 0 ? QStringLiteral("；%1 行未运行（不能使用的格）。").arg(refused) : QStringLiteral("。");
    if (!stopReason.isEmpty())
        text = QStringLiteral("运行停止：%1。").arg(stopReason) + text;
    m_status->setText(text);
    announce(text);
}

// A screen reader hears how a run ended: the buttons the focus goes to after
// it say it as their description, and the status line tells its change.
void THallWindow::announce(const QString& text) {
    for (QPushButton* next : {m_again, m_run})
        next->setAccessibleDescription(text);
    QAccessibleEvent changed(m_status, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void THallWindow::updateButtons() {
    const bool busy = m_thread || m_loader;
    const bool runnable = !rowsWhere([](const site::RowOutcome&) { return true; }).isEmpty();
    const bool ran = !rowsWhere([](const site::RowOutcome& o) { return o.result != site::RowResult::NotRun; }).isEmpty();
    const bool anyFailed = !rowsWhere([](const site::RowOutcome& o) { return site::failed(o.result); }).isEmpty();
    m_open->setEnabled(!busy);
    m_sheetBox->setEnabled(!busy);
    m_run->setEnabled(!busy && runnable);
    m_stop->setEnabled(m_thread != nullptr);
    m_again->setEnabled(!busy && anyFailed);
    m_save->setEnabled(!busy && ran);
    m_retries->setEnabled(!busy);
    m_timeout->setEnabled(!busy);
}

FileWrite THallWindow::saveResults(const QString& path) const {
    return site::writeResults(path, site::resultsOf(m_sheet, m_outcomes)); // every row, the refused ones too
}

void THallWindow::chooseResultsFile() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存结果"), site::resultsPathOf(m_path),
                                                      QStringLiteral("CSV 文件 (*.csv);;Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (const FileWrite written = saveResults(path); !written.ok)
        m_status->setText(QStringLiteral("结果未能保存到 %1：%2").arg(path, written.reason));
    else
        m_status->setText(QStringLiteral("结果已保存到 %1").arg(path));
}

} // namespace winscreen
