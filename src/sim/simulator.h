#pragma once
// A two-line window screen on a serial line: takes the frames, keeps what the
// screen shows, answers, and logs every frame and every byte sent back.

#include "files/safefile.h"
#include "link/trafficdecoder.h"
#include "sim/framereader.h"
#include "sim/line.h"
#include "sim/screenstate.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

namespace winscreen::sim {

// A faulty line between the screens and the tool, for trying how the tool
// copes: replies cut in two, lost, or late. The screen acts on every frame
// whatever happens to its reply.
struct LineFaults {
    int splitGapMs = 0;  // each reply cut at a random point, the rest this much later
    int dropPercent = 0; // that share of replies never sent
    int jitterMs = 0;    // a random extra delay, 0 to this, before each reply
    quint32 seed = 0;    // the same seed, the same faults in the same order
    bool any() const { return splitGapMs > 0 || dropPercent > 0 || jitterMs > 0; }
};

class ScreenSimulator : public QObject {
    Q_OBJECT
public:
    // A frame still incomplete after this long of quiet is dropped.
    static constexpr int StaleMs = 500;
    // Log lines kept in memory, the latest (up to a tenth more before a trim);
    // the log file, when there is one, keeps all.
    static constexpr qsizetype MaxLogLines = 10000;

    ScreenSimulator(SimLine* line, const ScreenState& screen, const RadioModule& module,
                    QObject* parent = nullptr);
    // Several screens on one line, each answering its own address (a hall).
    ScreenSimulator(SimLine* line, const QList<ScreenState>& screens, const RadioModule& module,
                    QObject* parent = nullptr);

    // The first screen, and all of them.
    const ScreenState& screen() const { return m_screens.front(); }
    const QList<ScreenState>& screens() const { return m_screens; }
    const RadioModule& module() const { return m_module; }
    SimLine* line() const { return m_line; }
    // The latest log lines.
    const QStringList& log() const { return m_log; }
    // Log lines kept in memory hold at most this many characters in all.
    static constexpr qsizetype MaxLogChars = 8 * 1024 * 1024;
    // Every log line also goes to this file (appended; a regular file or a new
    // one) and, when echo is set, to stdout. The reason when it cannot be opened.
    FileWrite setLogFile(const QString& path);
    void setEchoLog(bool echo) { m_echo = echo; }
    // The screen picture is written to this PNG after each burst of frames
    // (SnapshotDelayMs after the last).
    static constexpr int SnapshotDelayMs = 100;
    void setSnapshotFile(const QString& path) { m_snapshot = path; }
    void setFaults(const LineFaults& faults);
    bool saveLog(const QString& path) const;

signals:
    void logged(const QString& line);
    void screenChanged();

private:
    void onReceived(const QByteArray& bytes);
    // A log line; full, when given, is the file's form of it (every byte of a
    // long block), text the form kept in memory and shown.
    void addLog(const QString& text, const QString& full = {});
    // A reply to the line, through the faults.
    void reply(const QByteArray& bytes);

    SimLine* m_line;
    QList<ScreenState> m_screens;
    TrafficDecoder m_decoder; // the tool's decoders, from the screen's side
    RadioModule m_module;
    FrameReader m_reader;
    QTimer m_stale;
    QStringList m_log;
    qsizetype m_logChars = 0;
    AppendLog m_logFile;
    QString m_snapshot;
    QTimer m_snapshotDue;
    bool m_echo = false;
    LineFaults m_faults;
    QRandomGenerator m_random;
};

} // namespace winscreen::sim
