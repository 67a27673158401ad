#pragma once
// "现场批量设置": a whole hall from a site sheet, in a window beside the main
// window (not modal). The sheet's rows in a table, each refused cell marked
// with its reason; the lines the rows hang on and the glyph files they need;
// a run with its progress and each row's result as it comes, stopped at any
// moment, run again for the rows that failed, its results saved as
// winscreenctl writes them. The main window's port is lent to the run and
// taken back after it; rows that name a port of their own open it. Every
// run is kept in the record as it goes, and a sheet opened shows what the
// record has of its rows.

#include "app/hallmodule.h"
#include "app/halltable.h"
#include "app/hallwindow_ui.h"
#include "app/places.h"
#include "app/portlender.h"
#include "files/safefile.h"
#include "link/observers.h"
#include "record/recordwriter.h"
#include "site/runrecord.h"
#include "site/siterun.h"

#include <QPointer>
#include <QSize>
#include <QUndoStack>
#include <QWidget>

#include <functional>
#include <memory>

class QCloseEvent;
class QLabel;
class QThread;

namespace winscreen {

class TrafficLog;
class TReportDialog;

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

class THallWindow : public QWidget, public Ui_HallWindow, public HallPane {
    Q_OBJECT
public:
    // The least it is made: its table, lists and buttons still usable.
    static constexpr QSize MinimumSize{560, 360};
    // A window of its own over parent; the lender's port runs the rows
    // without a port of their own, the run's blocks go to log, the glyph
    // files come from places.
    THallWindow(QWidget* parent, PortLender& lender, TrafficLog& log, const Places& places);
    ~THallWindow() override;

    // Reads the sheet beside the window (a workbook unpacked); loaded()
    // when it is shown. A workbook's sheet is the one named, else its first;
    // a workbook of several sheets offers them in a box.
    void openSheet(const QString& path, const QString& workbookSheet = {});
    // Writes a new sheet to start a hall from (site::writeTemplate, in
    // Chinese) and opens it; says where, or why not.
    void newTemplate(const QString& path);
    // Runs every row that has no refused cell.
    void runAll();
    // Runs again the rows that got no reply or were not sent.
    void runFailedAgain();
    // Stops the run after the frame in flight; the results so far are kept.
    void stop();
    bool isRunning() const { return m_thread != nullptr; }
    // A sheet being read or saved, or a run: the sheet and its table are not
    // to be changed meanwhile.
    bool busy() const { return m_loader || m_thread || m_saver; }
    // Whether a window closed while its sheet was still being read: the
    // reading was left to itself (it holds nothing of the window), and the
    // process should end without waiting for it.
    static bool readingLeftBehind();
    // Writes the cells changed in the table into the sheet's file, in its own
    // form (the file replaced kept beside it), on a thread of its own;
    // sheetSaved() when it is done, the status line saying where, or why not.
    void saveSheet();
    // "添加行": a row after the last, its first cell current.
    void addRow();
    // "删除行": the rows with a chosen cell (else the current one) taken out
    // of the table, and out of the file once saved; one undo step.
    void removeRows();
    // Writes the results: an .xlsx workbook when the name ends so, else CSV.
    FileWrite saveResults(const QString& path) const;
    // Whether the program may end: unsaved cell changes are asked about.
    bool mayQuit() override { return busy() || changesMayGo(); }
    QWidget* paneWidget() override { return this; }
    void openSheetFile(const QString& path) override { openSheet(path); }
    // The record the windows keep their runs in (default record::defaultPath()).
    static void useRecord(const QString& path);
    // "交接报告…": the report window of the sheet's runs, the last run shown
    // first (one window; pressed again, it comes forward).
    TReportDialog* openReport();
    // The run's id in the record of the last run; 0 none.
    qint64 lastRunId() const { return m_lastRunId; }

    QString sheetPath() const { return m_path; }

signals:
    void loaded();
    void rowDone(int sheetRow);
    void runFinished();
    void sheetSaved(bool saved);
    // The record has the run's end (and every row), or said why not.
    void runRecorded(qint64 runId);
    // The record's earlier outcomes of the sheet's rows are shown.
    void earlierShown(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing only hides the window: its results stay for when it is shown
    // again. Closing it during a run asks whether to stop the run; the
    // window goes once the run has stopped (and the port is given back).
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs work on a thread of its own, then done on the window's thread;
    // slot holds the thread meanwhile (busy() sees it).
    void onThread(QThread*& slot, std::function<void()> work, std::function<void()> done);
    record::RecordWriter& recordWriter();
    std::shared_ptr<record::RecordWriter> sharedWriter();
    // The record's latest outcome of each row with the same values.
    void showEarlier();
    void connectControls();
    void chooseSheet();
    void chooseTemplateFile();
    void chooseResultsFile();
    void loadSheet(const QString& path, const QString& workbookSheet = {});
    void showSheet(const site::CheckedSheet& sheet);
    // The lines, glyph files and refused rows of the sheet as it stands.
    void showFacts();
    void forgetLastRun();
    QModelIndex firstRefusedCell(int afterRow, int afterVisual) const;
    // F8: the next refused cell, its reason said.
    void nextRefusedCell();
    // Return in the find box: the next row with that address or window number.
    void findNext(const QString& text);
    void showDetail();
    // A cell given a text by an undo or a redo (not an edit of its own):
    // whether the table took it.
    bool replayEdit(int tableRow, int column, const QString& text);
    // Ctrl+C: the selected cells as a spreadsheet puts them on the
    // clipboard (tab-separated, quoted where they must be).
    void copyCells();
    // Ctrl+V: a spreadsheet's cells from the clipboard, from the current cell
    // on across the columns shown, each checked as typed; one undo step.
    void pasteCells();
    void cellChanged(int sheetRow);
    // Whether changes not saved may go (asked when there are any).
    bool changesMayGo();
    void showRefusal(const QString& text);
    void showList(QLabel* label, const QStringList& items, const QString& none);
    void fitColumns();
    void announce(const QString& text);
    void offerWorkbookSheets(const QStringList& names, const QString& current);
    void startRun(const QList<int>& sheetRows);
    // The rows with a screen whose last outcome the predicate takes, by their sheet row.
    QList<int> rowsWhere(const std::function<bool(const site::RowOutcome&)>& taken) const;
    // A row's end in a run: its outcome, and the progress.
    void rowEnded(int sheetRow, const site::RowOutcome& outcome);
    void finishRun();
    void updateButtons();
    void showCounts(const QString& stopReason = {});

    PortLender& m_lender;
    LogTap m_tap;
    const Places& m_places;
    QString m_path;
    THallTable m_table;
    QThread* m_loader = nullptr;
    QThread* m_saver = nullptr; // the sheet being saved

    // The run: its rows (copies, owned by its thread until it ends), the
    // engine, and what it came to.
    QThread* m_thread = nullptr;
    std::unique_ptr<site::SiteRun> m_siteRun;
    QList<site::Screen> m_running;
    int m_done = 0;
    bool m_closeWhenStopped = false; // the operator closed the window during the run
    QString m_runRefusal;
    site::RunResults m_ran;
    std::shared_ptr<site::RunRecorder> m_recorder;
    site::RunHeading m_heading; // of the last run, for its results file
    qint64 m_lastRunId = 0;
    std::shared_ptr<record::RecordWriter> m_writer;
    QString m_firstBackup; // the backup of the sheet as first opened, once saved
    QPointer<TReportDialog> m_report;
    // The cells' changes, for Ctrl+Z and Ctrl+Y (a new sheet clears them).
    QUndoStack* m_undo = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_addRowAction = nullptr;
    QAction* m_removeRowAction = nullptr;
    bool m_replaying = false; // an undo or redo is giving a cell its text
};

} // namespace winscreen
