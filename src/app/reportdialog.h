#pragma once
// "交接报告": the handover report of a run of the hall window's sheet, the
// run just made or any earlier one the record keeps: the site's and the
// customer's names and the language chosen, the pages previewed as they
// print, then printed through the desktop's print dialog or saved as a PDF
// or a workbook. The record is read on its own thread: the window never
// waits on it.

#include "files/safefile.h"
#include "record/recordwriter.h"
#include "report/report.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace winscreen {

class TReportDialog : public QDialog {
    Q_OBJECT
public:
    // The runs of the sheet at sheetPath in the writer's record; runId is
    // shown first (0: the newest).
    TReportDialog(QWidget* parent, std::shared_ptr<record::RecordWriter> writer,
                  const QString& sheetPath, qint64 runId);
    ~TReportDialog() override;

    // Reads the sheet's runs from the record again and shows runId (0: the newest).
    void showRuns(qint64 runId) { listRuns(runId); }
    // The runs offered, newest first.
    QList<qint64> runIds() const;
    // Shows the report of the run (one offered).
    void chooseRun(qint64 runId);
    qint64 shownRun() const { return m_report ? m_report->runId : 0; }
    // The report shown: none until its run has been read.
    const report::Report* shownReport() const { return m_report ? &*m_report : nullptr; }
    // Writes the report shown to path (.pdf or .xlsx).
    FileWrite saveAs(const QString& path) const;
    // The pages the preview shows.
    int previewPages() const;

    QComboBox* RunBox;
    QLineEdit* SiteEdit;
    QLineEdit* CustomerEdit;
    QComboBox* LanguageBox; // the sheet's, 中文, English
    QPrintPreviewWidget* Preview;
    QLabel* StatusLabel;
    QPushButton* PrintButton; // "打印…"
    QPushButton* PdfButton;   // "存为 PDF…"
    QPushButton* XlsxButton;  // "存为工作簿…"
    QPushButton* CloseButton; // "关闭"

signals:
    // The runs were read (none: the record has no run of the sheet, or why not in the status).
    void runsListed();
    // The report of the run is made and previewed.
    void reportShown(qint64 runId);

private:
    void listRuns(qint64 runId);
    void readRun(qint64 runId);
    void remake();
    void print();
    void chooseFile(const QString& suffix, const QString& filter);
    void updateButtons();

    std::shared_ptr<record::RecordWriter> m_writer;
    const QString m_sheetPath;
    std::unique_ptr<QPrinter> m_printer;
    // The run read, and the report made of it with the options shown.
    std::optional<record::RunFacts> m_run;
    QList<record::RowFacts> m_rows;
    std::optional<report::Report> m_report;
    qint64 m_asked = 0; // the run being read
};

} // namespace winscreen
