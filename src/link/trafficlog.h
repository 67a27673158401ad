#pragma once
// The conversation on the line, decoded: every block written and every
// delivery received, with its time, direction, bytes and one line saying what
// it is (the traffic decoder's), kept in bounds and appended to a log file.

#include "files/safefile.h"
#include "link/observers.h"
#include "link/trafficdecoder.h"

#include <QDateTime>
#include <QFile>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>

namespace winscreen {

// Keeps the latest entries (at most MaxEntries), appends each line to a log
// file when one is set, and tells of each new entry.
class TrafficLog : public QObject, public TrafficObserver {
    Q_OBJECT
public:
    // Entries kept at most, and their blocks' bytes at most (whichever bound
    // comes first drops the oldest).
    static constexpr int MaxEntries = 10000;
    static constexpr qsizetype MaxEntryBytes = 16 * 1024 * 1024;

    explicit TrafficLog(QObject* parent = nullptr);
    // Each entry's line also goes to standard error (winscreenctl -v).
    void setEcho(bool echo) { m_echo = echo; }
    void traffic(Direction direction, Channel channel, const QByteArray& bytes) override;

    // A line of what the program did between blocks ("parameters, try 2 of 4 ...").
    // It goes to the log file and standard error like an entry's line, marked
    // "--" where an entry has its direction; it is not an entry.
    void note(const QString& text);

    const std::deque<TrafficEntry>& entries() const { return m_entries; }
    // Appends every entry from now on to path, a regular file or a new one;
    // the reason when it cannot be opened. Logs of one process that name the
    // same file share one writer, so that their lines never cut each other.
    FileWrite setLogFile(const QString& path);
    QString logFilePath() const;
    // Why the log file stopped taking lines; empty while it takes them.
    QString logFileFailure() const;
    // The line's name on every line written (to the file and standard
    // error), after the time: for a run of several lines. Empty for none.
    void setLineName(const QString& name) { m_lineName = name; }
    qsizetype entryBytes() const { return m_entryBytes; }

    // The line the entries travel on, when it is worth naming (a network
    // serial server and who sets its speed): a note in the file, and shown
    // above the log window's entries. Empty for none.
    void setLineDescription(const QString& text);
    QString lineDescription() const { return m_lineDescription; }

    // A log file as every log of the process that appends to it shares it.
    struct SharedFile;

signals:
    void lineDescriptionChanged(const QString& text);
    // A new entry, last in entries(); dropped entries went from the front.
    void added(int droppedFromFront);
    // A line could not be written to the log file; no more are. Told once.
    void logFileFailed(const QString& reason);

private:
    void writeLine(const QString& line);

    TrafficDecoder m_decoder;
    std::deque<TrafficEntry> m_entries;
    QString m_lineDescription;
    qsizetype m_entryBytes = 0; // the blocks' bytes in m_entries
    std::shared_ptr<SharedFile> m_file;
    QString m_lineName;
    bool m_echo = false;
};

} // namespace winscreen
