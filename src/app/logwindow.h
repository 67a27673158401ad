#pragma once
// "通讯记录": the traffic log in a window of its own, beside the main window
// (not modal). It shows the latest entries, follows new ones unless the
// operator has scrolled up, filters by direction and kind, copies, and saves
// to a text or CSV file.

#include "link/trafficlog.h"

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QTimer;

class QLabel;

namespace winscreen {

// What the window says when the log file stops taking lines.
QString logFileFaultText(const QString& path, const QString& reason);

class TLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit TLogWindow(TrafficLog& log, QWidget* parent = nullptr);
    // The lines shown now, after the filter.
    QStringList shownLines() const;
    QPlainTextEdit* view() const { return m_view; }
    QComboBox* directionFilter() const { return m_direction; }
    QComboBox* kindFilter() const { return m_kind; }
    // Writes what the filter shows: CSV when the name ends in .csv, else text.
    FileWrite saveTo(const QString& path) const;

private:
    bool passes(const TrafficEntry& e) const;
    void refill();
    void append(int dropped);
    void flush();
    void save();
    void showFileFault(const QString& reason);

    TrafficLog& m_log;
    QPlainTextEdit* m_view;
    QComboBox* m_direction;
    QComboBox* m_kind;
    QTimer* m_flush;
    QLabel* m_fileFault;
    QLabel* m_line;
    int m_pending = 0; // entries added since the last flush
};

} // namespace winscreen
