/*
 * Builds the hall window's controls in one pass and stacks them in a single column: sheet, facts,
 * waits, table, detail, progress, status, buttons. Each control is made first, as a child of the
 * window, then placed in a layout, and last linked in the Tab order, since buddies, layouts and
 * Tab links all need widgets that exist. No signal is connected and no button disabled here, so
 * behaviour is added by the code that calls it.
 */
#include "app/hallwindow_ui.h"

#include "link/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace winscreen {

// Call once, before any member is used: the pointers hold nothing until then. The window must have
// no layout yet, because Qt refuses a second one, and a second call would also leave a duplicate
// set of controls. The window owns all the widgets, so nothing here is deleted by hand.
void Ui_HallWindow::setupUi(QWidget* window) {
    OpenSheetButton = new QPushButton(QStringLiteral("打开表格…"), window);
    TemplateButton = new QPushButton(QStringLiteral("新建表格模板…"), window);
    TemplateButton->setToolTip(
        QStringLiteral("写一张新表格：各列的列名和说明、一行示例，工作簿里每列可填的值"));
    SheetFileLabel = new QLabel(QStringLiteral("未打开表格"), window);
    SheetFileLabel->setObjectName(QStringLiteral("HallSheet"));
    SheetFileLabel->setWordWrap(true);
    SheetFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SheetBox = new QComboBox(window);
    SheetBox->setAccessibleName(QStringLiteral("工作表"));
    SheetLabel = new QLabel(QStringLiteral("工作表："), window);
    SheetLabel->setBuddy(SheetBox);
    // Both start hidden, and a hidden widget takes no room in its layout, so the file label has
    // the full width until they are shown.
    SheetLabel->setVisible(false);
    SheetBox->setVisible(false);
    LinesLabel = new QLabel(window);
    LinesLabel->setObjectName(QStringLiteral("HallLines"));
    LinesLabel->setWordWrap(true);
    GlyphsLabel = new QLabel(window);
    GlyphsLabel->setObjectName(QStringLiteral("HallGlyphs"));
    GlyphsLabel->setWordWrap(true);

    RetriesBox = new QSpinBox(window);
    RetriesBox->setRange(0, 20);
    // The starting values come from a default WaitOptions, so a change of its defaults shows here
    // too. A default above 20 would be cut to 20 by the range.
    RetriesBox->setValue(WaitOptions{}.retries);
    RetriesBox->setAccessibleName(QStringLiteral("重试次数"));
    TimeoutBox = new QSpinBox(window);
    // The range must come before the value: a new spin box stops at 99, so a timeout set first
    // would be cut to 99 and then raised to 100, losing the default.
    TimeoutBox->setRange(100, 60000);
    // The arrows move by half a second, from 1000 to 1500 for example, while typing can still give
    // any whole value in the range.
    TimeoutBox->setSingleStep(500);
    TimeoutBox->setSuffix(QStringLiteral(" 毫秒"));
    TimeoutBox->setValue(WaitOptions{}.timeoutMs);
    TimeoutBox->setAccessibleName(QStringLiteral("应答超时"));
    RetryAtNewBox = new QCheckBox(QStringLiteral("旧地址无应答时也在新地址重试"), window);
    RetryAtNewBox->setChecked(WaitOptions{}.retryAtNewAddress);
    RetryAtNewBox->setToolTip(QStringLiteral(
        "每隔一次重试把参数发到新地址，找出已改好、只是应答丢了的屏。\n"
        "风险：新地址上已有的屏也会被改成这一行的参数；这种重试得到的应答只说“新地址有屏应答”"
        "（可能是另一块屏），不算确认。"));
    // The warning is repeated as the accessible description, so that a screen reader can give the
    // risk without the mouse resting on the box.
    RetryAtNewBox->setAccessibleDescription(RetryAtNewBox->toolTip());

    // The view has no model yet, and so no selection model: connections to its current cell must
    // wait until one is set.
    Table = new QTableView(window);
    Table->setObjectName(QStringLiteral("HallTable"));
    Table->setAccessibleName(QStringLiteral("表格各行"));
    // A cell the table lets change (before a run, or a refused one) opens
    // with a double click, F2, or typing over it.
    Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // One Tab stop for the whole table; the arrows move inside it.
    Table->setTabKeyNavigation(false);
    // Cells are chosen as in a spreadsheet: one, or a range to copy.
    Table->setSelectionBehavior(QAbstractItemView::SelectItems);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->verticalHeader()->setVisible(false);
    // Rows stay one line high, and a text too long for its cell is cut short there; the detail
    // label under the table wraps instead.
    Table->setWordWrap(false);
    Table->horizontalHeader()->setStretchLastSection(true);

    DetailLabel = new QLabel(window);
    DetailLabel->setObjectName(QStringLiteral("HallDetail"));
    DetailLabel->setAccessibleName(QStringLiteral("说明"));
    DetailLabel->setWordWrap(true);
    DetailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FindEdit = new QLineEdit(window);
    FindEdit->setAccessibleName(QStringLiteral("查找地址或窗口号"));
    FindEdit->setPlaceholderText(QStringLiteral("地址或窗口号，回车找下一行"));
    // The clear button sits inside the box, so the width below adds twice the font height plus 8
    // to the hint: 40 pixels for a height of 16.
    FindEdit->setClearButtonEnabled(true);
    // Its hint whole, with room for the clear button.
    FindEdit->setMinimumWidth(
        std::max(FindEdit->fontMetrics().horizontalAdvance(u'M') * 14,
                 FindEdit->fontMetrics().horizontalAdvance(FindEdit->placeholderText()) +
                     FindEdit->fontMetrics().height() * 2 + 8));
    // The & makes Alt+F the label's key; a label cannot take the focus itself, so the buddy set
    // next receives it.
    FindLabel = new QLabel(QStringLiteral("查找(&F)："), window);
    FindLabel->setBuddy(FindEdit);

    AddRowButton = new QPushButton(QStringLiteral("添加行"), window);
    AddRowButton->setObjectName(QStringLiteral("HallAddRow"));
    // The keys are only named in this text; setting it binds no shortcut, so the two must be kept
    // in step.
    AddRowButton->setToolTip(QStringLiteral("在最后一行后面添加一行（Ctrl++）"));
    RemoveRowButton = new QPushButton(QStringLiteral("删除行"), window);
    RemoveRowButton->setObjectName(QStringLiteral("HallRemoveRow"));
    RemoveRowButton->setToolTip(
        QStringLiteral("删除选中的格所在的行（Ctrl+-；Ctrl+Z 撤销）；保存表格后从文件中删除"));

    Progress = new QProgressBar(window);
    Progress->setAccessibleName(QStringLiteral("进度"));
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would make Qt show the moving "busy"
    // bar before any run.
    Progress->setRange(0, 1);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    CountLabel = new QLabel(QStringLiteral("0/0"), window);
    CountLabel->setObjectName(QStringLiteral("HallCount"));
    // Room for three digits on each side keeps the bar beside it from changing width as 9/120
    // becomes 10/120. It is a minimum, so longer counts still widen the label.
    CountLabel->setMinimumWidth(
        CountLabel->fontMetrics().horizontalAdvance(QStringLiteral("000/000")));
    StatusLabel = new QLabel(window);
    StatusLabel->setObjectName(QStringLiteral("HallStatus"));
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    RunButton = new QPushButton(QStringLiteral("运行"), window);
    StopButton = new QPushButton(QStringLiteral("停止"), window);
    AgainButton = new QPushButton(QStringLiteral("重新运行失败的行"), window);
    SaveSheetButton = new QPushButton(QStringLiteral("保存表格"), window);
    SaveSheetButton->setToolTip(
        QStringLiteral("把表格里改过的格写回表格文件（原来的格式和编码；原文件另存为 .bak）"));
    SaveButton = new QPushButton(QStringLiteral("保存结果…"), window);
    ReportButton = new QPushButton(QStringLiteral("交接报告…"), window);
    ReportButton->setToolTip(
        QStringLiteral("这个表格的一次运行做成交接报告：预览，打印或存为 PDF，交客户签字"));
    CloseButton = new QPushButton(QStringLiteral("关闭"), window);
    CloseButton->setObjectName(QStringLiteral("HallClose"));

    // The row layouts start without a parent and are owned by the window's layout once added to it
    // below.
    auto* top = new QHBoxLayout;
    top->addWidget(OpenSheetButton);
    top->addWidget(TemplateButton);
    top->addWidget(SheetFileLabel, 1);
    top->addWidget(SheetLabel);
    top->addWidget(SheetBox);
    auto* facts = new QGridLayout;
    // Aligned to the top, the caption stays level with the first line when the text beside it
    // wraps.
    facts->addWidget(new QLabel(QStringLiteral("线路："), window), 0, 0, Qt::AlignTop);
    facts->addWidget(LinesLabel, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("字模文件："), window), 1, 0, Qt::AlignTop);
    facts->addWidget(GlyphsLabel, 1, 1);
    facts->setColumnStretch(1, 1);
    auto* waits = new QHBoxLayout;
    auto* retriesLabel = new QLabel(QStringLiteral("重试次数："), window);
    retriesLabel->setBuddy(RetriesBox);
    auto* timeoutLabel = new QLabel(QStringLiteral("应答超时："), window);
    timeoutLabel->setBuddy(TimeoutBox);
    waits->addWidget(retriesLabel);
    waits->addWidget(RetriesBox);
    waits->addSpacing(16);
    waits->addWidget(timeoutLabel);
    waits->addWidget(TimeoutBox);
    waits->addSpacing(16);
    waits->addWidget(RetryAtNewBox);
    waits->addStretch(1);
    // The find box under the rows, beside the progress: the window keeps its
    // least height (it must fit above the main window's port row).
    auto* progress = new QHBoxLayout;
    progress->addWidget(FindLabel);
    progress->addWidget(FindEdit);
    progress->addWidget(AddRowButton);
    progress->addWidget(RemoveRowButton);
    progress->addWidget(Progress, 1);
    progress->addWidget(CountLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RunButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(AgainButton);
    // The stretch takes the spare width, keeping the run's buttons on the left and those for
    // files, report and closing on the right.
    buttons->addStretch(1);
    buttons->addWidget(SaveSheetButton);
    buttons->addWidget(SaveButton);
    buttons->addWidget(ReportButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(window);
    // Rows close together: on a 768-pixel display the window fits above the
    // main window's port row at its least height.
    layout->setSpacing(4);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(top);
    layout->addLayout(facts);
    layout->addLayout(waits);
    // The table alone has a stretch factor, so height gained by enlarging the window goes to the
    // rows.
    layout->addWidget(Table, 1);
    layout->addWidget(DetailLabel);
    layout->addLayout(progress);
    layout->addWidget(StatusLabel);
    layout->addLayout(buttons);
    // Tab goes from the rows to the find box under them, the row buttons, then 运行.
    QWidget::setTabOrder(RetryAtNewBox, Table);
    // Each call puts its second widget right after its first, so the chain is built from front to
    // back; a link made out of turn can undo an earlier one.
    QWidget::setTabOrder(Table, FindEdit);
    QWidget::setTabOrder(FindEdit, AddRowButton);
    QWidget::setTabOrder(AddRowButton, RemoveRowButton);
    // The buttons after this one follow in the order they were made, which matches their order on
    // screen; a new button made elsewhere needs its own link.
    QWidget::setTabOrder(RemoveRowButton, RunButton);
}

} // namespace winscreen
