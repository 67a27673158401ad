/*
 * Shows the report of one run of a sheet, then prints it or saves it to a file. Reading is done by
 * jobs posted to the record writer: listRuns fills RunBox, readRun fetches the run and its rows,
 * and remake builds m_report from them and the option fields. Each job carries its result back
 * with invokeMethod, as widgets may be touched only on the dialog's thread. Preview, printing and
 * saving all take m_report, which stays empty until a first run has been read.
 */
#include "app/reportdialog.h"

#include "base/language.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace winscreen {

namespace {

// The runs offered: the newest of the sheet, at most this many.
constexpr int RunsOffered = 200;

// The row number is the sum over the run's counts: counts of 3, 1 and 2 read as 6 rows. A run
// without a valid end time gets the unfinished mark.
QString runWords(const record::RunFacts& run) {
    int rows = 0;
    for (const int n : run.counts)
        rows += n;
    return QStringLiteral("%1  %2  %3 行%4")
        .arg(run.id)
        .arg(run.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .arg(rows)
        .arg(run.ended.isValid() ? QString() : QStringLiteral("（未结束）"));
}

} // namespace

TReportDialog::TReportDialog(QWidget* parent, std::shared_ptr<record::RecordWriter> writer,
                             const QString& sheetPath, qint64 runId)
    : QDialog(parent)
    , m_writer(std::move(writer))
    , m_sheetPath(sheetPath)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("交接报告"));
    RunBox = new QComboBox(this);
    RunBox->setAccessibleName(QStringLiteral("运行"));
    SiteEdit = new QLineEdit(this);
    // Only a hint: a field left empty still gives remake an empty site. completeBaseName drops
    // just the last suffix, so "hall.v2.xlsx" shows "hall.v2".
    SiteEdit->setPlaceholderText(QFileInfo(sheetPath).completeBaseName());
    SiteEdit->setAccessibleName(QStringLiteral("现场"));
    CustomerEdit = new QLineEdit(this);
    CustomerEdit->setPlaceholderText(QStringLiteral("客户签字前填写"));
    CustomerEdit->setAccessibleName(QStringLiteral("客户"));
    LanguageBox = new QComboBox(this);
    // The order matters: remake tells the languages apart by index, 1 for Chinese and 2 for
    // English.
    LanguageBox->addItems(
        {QStringLiteral("与表格相同"), QStringLiteral("中文"), QStringLiteral("English")});
    LanguageBox->setAccessibleName(QStringLiteral("语言"));
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setDocName(QStringLiteral("交接报告"));
    // The preview and the print dialog work on the same printer, so the page size set above is the
    // one previewed.
    Preview = new QPrintPreviewWidget(m_printer.get(), this);
    Preview->setAccessibleName(QStringLiteral("报告预览"));
    StatusLabel = new QLabel(QStringLiteral("正在读取记录…"), this);
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PrintButton = new QPushButton(QStringLiteral("打印…"), this);
    PdfButton = new QPushButton(QStringLiteral("存为 PDF…"), this);
    XlsxButton = new QPushButton(QStringLiteral("存为工作簿…"), this);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);

    auto* fields = new QGridLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label(QStringLiteral("运行(&R)："), RunBox), 0, 0);
    fields->addWidget(RunBox, 0, 1);
    fields->addWidget(label(QStringLiteral("语言(&L)："), LanguageBox), 0, 2);
    fields->addWidget(LanguageBox, 0, 3);
    fields->addWidget(label(QStringLiteral("现场(&S)："), SiteEdit), 1, 0);
    fields->addWidget(SiteEdit, 1, 1);
    fields->addWidget(label(QStringLiteral("客户(&C)："), CustomerEdit), 1, 2);
    fields->addWidget(CustomerEdit, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrintButton);
    buttons->addWidget(PdfButton);
    buttons->addWidget(XlsxButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Preview, 1);
    layout->addWidget(StatusLabel);
    layout->addLayout(buttons);
    resize(760, 820);

    // The preview asks for its pages here each time it is laid out; before the first report there
    // is nothing to paint.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (m_report) report::paintReport(*m_report, *printer);
    });
    // activated comes from the user's choice and not from setCurrentIndex, so listRuns and
    // chooseRun call readRun themselves.
    connect(RunBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) readRun(RunBox->itemData(index).toLongLong());
    });
    connect(LanguageBox, &QComboBox::activated, this, [this] { remake(); });
    // editingFinished comes on Return or when the field loses focus, so the report is not rebuilt
    // at every key.
    connect(SiteEdit, &QLineEdit::editingFinished, this, [this] { remake(); });
    connect(CustomerEdit, &QLineEdit::editingFinished, this, [this] { remake(); });
    connect(PrintButton, &QPushButton::clicked, this, &TReportDialog::print);
    connect(PdfButton, &QPushButton::clicked, this,
            [this] { chooseFile(QStringLiteral("pdf"), QStringLiteral("PDF 文件 (*.pdf)")); });
    connect(XlsxButton, &QPushButton::clicked, this, [this] {
        chooseFile(QStringLiteral("xlsx"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // With no report yet, this turns the print and save buttons off until remake has made one.
    updateButtons();
    listRuns(runId);
}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the whole type
// to delete it.
TReportDialog::~TReportDialog() = default;

QList<qint64> TReportDialog::runIds() const {
    QList<qint64> ids;
    for (int i = 0; i < RunBox->count(); ++i)
        ids << RunBox->itemData(i).toLongLong();
    return ids;
}

// The job gets copies of the sheet path and the run id, since it runs after this call has
// returned. A null record leaves the list empty and passes the writer's fault on as the reason.
void TReportDialog::listRuns(qint64 runId) {
    QPointer<TReportDialog> dialog(this);
    const QString sheet = m_sheetPath;
    m_writer->post([dialog, sheet, runId](record::Record* r, const QString& fault) {
        QString why = fault;
        QList<record::RunFacts> runs;
        if (r) {
            const Outcome<QList<record::RunFacts>> found = r->runs(RunsOffered, sheet);
            if (found)
                runs = *found;
            else
                why = found.reason();
        }
        QMetaObject::invokeMethod(dialog, [dialog, runs, why, runId] {
            if (!dialog) return;
            dialog->RunBox->clear();
            for (const record::RunFacts& run : runs)
                dialog->RunBox->addItem(runWords(run), run.id);
            // An empty list has two meanings: with no reason the record simply has no run of this
            // sheet, otherwise it could not be read.
            if (runs.isEmpty())
                dialog->StatusLabel->setText(
                    why.isEmpty() ? QStringLiteral("记录里还没有这个表格的运行：先运行一次。")
                                  : QStringLiteral("记录不能读取：%1").arg(why));
            // Sent for an empty list too, and before the read below is started, so a listener
            // finds RunBox filled but not yet the report of this choice.
            emit dialog->runsListed();
            if (runs.isEmpty()) return;
            // A run that is not offered falls back to the first entry. With 12, 9 and 7 listed,
            // runId 9 gives index 1, while 0 or 5 gives index 0.
            const int at = runId > 0 ? dialog->RunBox->findData(runId) : -1;
            dialog->RunBox->setCurrentIndex(at >= 0 ? at : 0);
            dialog->readRun(dialog->RunBox->currentData().toLongLong());
        });
    });
}

void TReportDialog::chooseRun(qint64 runId) {
    const int at = RunBox->findData(runId);
    if (at < 0) return;
    RunBox->setCurrentIndex(at);
    readRun(runId);
}

// m_asked holds the latest request, and an answer for another run is dropped, failure or not. If 9
// is asked for before 12 has answered, m_asked is 9 and the answer for 12 changes nothing.
void TReportDialog::readRun(qint64 runId) {
    m_asked = runId;
    StatusLabel->setText(QStringLiteral("正在读取运行 %1…").arg(runId));
    QPointer<TReportDialog> dialog(this);
    m_writer->post([dialog, runId](record::Record* r, const QString& fault) {
        QString why = fault;
        std::optional<record::RunFacts> run;
        QList<record::RowFacts> rows;
        if (r) {
            const Outcome<std::optional<record::RunFacts>> found = r->run(runId);
            const Outcome<QList<record::RowFacts>> kept = r->rowsOf(runId);
            if (!found)
                why = found.reason();
            else if (!kept)
                why = kept.reason();
            else {
                // Run and rows are taken only when both reads succeeded, so a report is never made
                // of a run whose rows failed to load.
                run = *found;
                rows = *kept;
            }
        }
        QMetaObject::invokeMethod(dialog, [dialog, runId, run, rows, why] {
            // A run asked for meanwhile is the one shown.
            if (!dialog || dialog->m_asked != runId) return;
            // A run can be missing without any error, when the record has no such id; the reason
            // is then empty and the text below supplies one.
            if (!run) {
                dialog->StatusLabel->setText(
                    QStringLiteral("运行 %1 不能读取：%2")
                        .arg(runId)
                        .arg(why.isEmpty() ? QStringLiteral("记录里没有") : why));
                // m_run, m_rows and m_report stay as they were, so the preview and the buttons go
                // on with the last report made.
                return;
            }
            dialog->m_run = run;
            dialog->m_rows = rows;
            dialog->remake();
        });
    });
}

// Builds the report anew from the run already read, without going back to the record. Options
// changed before the first run arrives are not lost, as readRun ends by calling this.
void TReportDialog::remake() {
    if (!m_run) return;
    report::ReportOptions options;
    // Index 0 sets nothing, which leaves the language to the default of ReportOptions.
    if (LanguageBox->currentIndex() == 1) options.language = Language::Chinese;
    if (LanguageBox->currentIndex() == 2) options.language = Language::English;
    options.site = SiteEdit->text().trimmed();
    options.customer = CustomerEdit->text().trimmed();
    m_report = report::reportOf(*m_run, m_rows, options);
    // The name a print to a file proposes.
    m_printer->setDocName(QStringLiteral("%1.report-%2")
                              .arg(QFileInfo(m_sheetPath).completeBaseName())
                              .arg(m_run->id));
    // Paints the pages through paintRequested before it returns. m_report must therefore be set
    // before it, and the page count is read only after it.
    Preview->updatePreview();
    StatusLabel->setText(QStringLiteral("运行 %1：%2 行，%3 页。")
                             .arg(m_run->id)
                             .arg(m_rows.size())
                             .arg(Preview->pageCount()));
    updateButtons();
    // Also sent when just the language or a name was changed, not only for a newly read run.
    emit reportShown(m_run->id);
}

int TReportDialog::previewPages() const {
    return Preview->pageCount();
}

// Only the path and the report are handed on, so the path must already carry its suffix;
// chooseFile sees to that.
FileWrite TReportDialog::saveAs(const QString& path) const {
    if (!m_report) return {false, QStringLiteral("还没有报告")};
    return report::writeReport(path, *m_report);
}

void TReportDialog::print() {
    if (!m_report) return;
    // The desktop's print dialog (its printers through CUPS), opened
    // window-modal: the hall window and the main window go on meanwhile.
    // Qt's own words in the dialog in Chinese, as the window's (those it
    // makes as it is built and shown).
    const ChineseDialogHere chinese;
    auto* dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("打印交接报告"));
    // Runs after print has returned, so it looks at m_report again and prints the report that is
    // current when the user accepts.
    connect(dialog, &QDialog::accepted, this, [this] {
        if (!m_report) return;
        const int pages = report::paintReport(*m_report, *m_printer);
        // A page count of zero or less is taken as a printer that could not be used.
        StatusLabel->setText(pages > 0 ? QStringLiteral("已送去打印：%1 页。").arg(pages)
                                       : QStringLiteral("打印机不能使用。"));
    });
    // Returns at once, which is why the dialog is on the heap and deletes itself when closed.
    dialog->open();
    // Shown beside other windows, Qt's print dialog stays unpainted (black)
    // under openbox until it is resized, and comes smaller than its
    // contents: once shown it is given room for them.
    QTimer::singleShot(
        150, dialog, [dialog] { dialog->resize(dialog->sizeHint().expandedTo(QSize(600, 440))); });
}

void TReportDialog::chooseFile(const QString& suffix, const QString& filter) {
    if (!m_report) return;
    const QFileInfo sheet(m_sheetPath);
    // Proposes a name beside the sheet, numbered by the report shown and not by RunBox:
    // "hall.xlsx" with run 12 and "pdf" gives "hall.report-12.pdf".
    const QString proposed = sheet.dir().filePath(QStringLiteral("%1.report-%2.%3")
                                                      .arg(sheet.completeBaseName())
                                                      .arg(m_report->runId)
                                                      .arg(suffix));
    QString path;
    {
        // The inner block ends the Chinese wording as soon as the dialog has closed, before the
        // file is written.
        const ChineseDialogHere chinese; // Qt's own words in the dialog too
        path = QFileDialog::getSaveFileName(this, QStringLiteral("存交接报告"), proposed, filter);
    }
    // An empty path means the user cancelled; the status line keeps its text.
    if (path.isEmpty()) return;
    // Case does not matter: "a.PDF" is kept, "a" becomes "a.pdf" and "a.txt" becomes "a.txt.pdf".
    if (!path.endsWith(u'.' + suffix, Qt::CaseInsensitive)) path += u'.' + suffix;
    const FileWrite written = saveAs(path);
    // The path and the reason go in with one arg call, so a "%2" inside the path is not taken for
    // a place to fill.
    StatusLabel->setText(written.ok
                             ? QStringLiteral("报告已存到 %1").arg(path)
                             : QStringLiteral("报告未能存到 %1：%2").arg(path, written.reason));
}

// Nothing clears m_report once it is set, so after the first report the three buttons stay on.
void TReportDialog::updateButtons() {
    const bool ready = m_report.has_value();
    PrintButton->setEnabled(ready);
    PdfButton->setEnabled(ready);
    XlsxButton->setEnabled(ready);
}

} // namespace winscreen
