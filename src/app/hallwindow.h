#pragma once
// "现场批量设置": a whole hall from a site sheet, in a window beside the main
// window (not modal). The sheet's rows in a table, each refused cell marked
// with its reason; the lines the rows hang on and the glyph files they need;
// a run with its progress and each row's result as it comes, stopped at any
// moment, run again for the rows that failed, its results saved as
// winscreenctl writes them. The main window's port is lent to the run and
// taken back after it; rows that name a port of their own open it.

#include "files/safefile.h"
#include "link/observers.h"
#include "site/sheet.h"
#include "site/siterun.h"

#include <QHash>
#include <QMap>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

class QCloseEvent;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;

namespace winscreen {

class TForm1;
class TrafficLog;

// Hands each block of a run's lines to the window's traffic log, on the
// log's thread.
class LogTap : public TrafficObserver {
public:
    explicit LogTap(TrafficLog& log)
        : m_log(&log) {}
    void traffic(Direction direction, Channel channel, const QByteArray& bytes) override;

private:
    TrafficLog* m_log;
};

class THallWindow : public QWidget {
    Q_OBJECT
public:
    // The least it is made: its table, lists and buttons still usable.
    static constexpr QSize MinimumSize{560, 360};
    explicit THallWindow(TForm1& form);
    ~THallWindow() override;

    // Reads the sheet beside the window (a workbook unpacked); loaded()
    // when it is shown. A workbook's sheet is the one named, else its first;
    // a workbook of several sheets offers them in a box.
    void openSheet(const QString& path, const QString& workbookSheet = {});
    // Runs every row that has no refused cell.
    void runAll();
    // Runs again the rows that got no reply or were not sent.
    void runFailedAgain();
    // Stops the run after the frame in flight; the results so far are kept.
    void stop();
    bool isRunning() const { return m_thread != nullptr; }
    // Whether a window closed while its sheet was still being read: the
    // reading was left to itself (it holds nothing of the window), and the
    // process should end without waiting for it.
    static bool readingLeftBehind();
    // Writes the results: an .xlsx workbook when the name ends so, else CSV.
    FileWrite saveResults(const QString& path) const;

    QString sheetPath() const { return m_path; }
    const site::CheckedSheet& sheet() const { return m_sheet; }
    // The rows of the sheet with a screen (no refused cell), results and all.
    QList<site::Screen> screens() const;
    QTableWidget* table() const { return m_table; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* countLabel() const { return m_count; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* linesLabel() const { return m_lines; }
    QLabel* glyphsLabel() const { return m_glyphs; }
    QComboBox* workbookSheetBox() const { return m_sheetBox; }
    QSpinBox* retriesBox() const { return m_retries; }
    QSpinBox* timeoutBox() const { return m_timeout; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* againButton() const { return m_again; }
    // The table's columns after the sheet's own.
    int resultColumn() const;
    // The table row of a sheet row; -1 for none.
    int tableRowOf(int sheetRow) const { return m_tableRows.value(sheetRow, -1); }

signals:
    void loaded();
    void rowDone(int sheetRow);
    void runFinished();

protected:
    // Closing only hides the window: its results stay for when it is shown
    // again. Closing it during a run asks whether to stop the run; the
    // window goes once the run has stopped (and the port is given back).
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void chooseSheet();
    void chooseResultsFile();
    void showSheet(const site::CheckedSheet& sheet);
    void showRefusal(const QString& text);
    void showList(QLabel* label, const QStringList& items, const QString& none);
    void announce(const QString& text);
    void offerWorkbookSheets(const QStringList& names, const QString& current);
    void startRun(const QList<int>& sheetRows);
    // The rows with a screen whose outcome the predicate takes, by their sheet row.
    QList<int> rowsWhere(const std::function<bool(const site::RowOutcome&)>& taken) const;
    // A row's result in its cells; as it ends in a run, also the progress.
    void showResult(int sheetRow, const site::RowOutcome& outcome);
    void rowEnded(int sheetRow, const site::RowOutcome& outcome);
    void finishRun();
    void updateButtons();
    void showCounts(const QString& stopReason = {});

    TForm1& m_form;
    LogTap m_tap;
    QString m_path;
    site::CheckedSheet m_sheet;
    QHash<int, int> m_tableRows; // sheet row: table row
    QThread* m_loader = nullptr;

    // Each row's last outcome, by its sheet row: kept until another sheet.
    QMap<int, site::RowOutcome> m_outcomes;
    // The run: its rows (copies, owned by its thread until it ends), the
    // engine, and what it came to.
    QThread* m_thread = nullptr;
    std::unique_ptr<site::SiteRun> m_siteRun;
    QList<site::Screen> m_running;
    int m_done = 0;
    bool m_closeWhenStopped = false; // the operator closed the window during the run
    QString m_runRefusal;
    site::RunResults m_ran;

    QLabel* m_file;
    QLabel* m_sheetLabel;
    QComboBox* m_sheetBox;
    QLabel* m_lines;
    QLabel* m_glyphs;
    QTableWidget* m_table;
    QProgressBar* m_progress;
    QLabel* m_count;
    QLabel* m_status;
    QSpinBox* m_retries;
    QSpinBox* m_timeout;
    QPushButton* m_open;
    QPushButton* m_run;
    QPushButton* m_stop;
    QPushButton* m_again;
    QPushButton* m_save;
};

} // namespace winscreen
