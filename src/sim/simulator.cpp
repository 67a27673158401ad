#include "sim/simulator.h"

#include "sim/render.h"

#include <QDateTime>
#include <QSaveFile>

#include <cstdio>

namespace winscreen::sim {

ScreenSimulator::ScreenSimulator(SimLine* line, const ScreenState& screen,
                                 const RadioModule& module, QObject* parent)
    : ScreenSimulator(line, QList<ScreenState>{screen}, module, parent) {}

ScreenSimulator::ScreenSimulator(SimLine* line, const QList<ScreenState>& screens,
                                 const RadioModule& module, QObject* parent)
    : QObject(parent)
    , m_line(line)
    , m_screens(screens.isEmpty() ? QList<ScreenState>{ScreenState{}} : screens)
    , m_module(module) {
    m_snapshotDue.setSingleShot(true);
    m_snapshotDue.setInterval(SnapshotDelayMs);
    connect(&m_snapshotDue, &QTimer::timeout, this,
            [this] { renderHall(m_screens).save(m_snapshot); });
    m_stale.setSingleShot(true);
    m_stale.setInterval(StaleMs);
    connect(&m_stale, &QTimer::timeout, this, [this] {
        const QByteArray dropped = m_reader.dropPending();
        if (!dropped.isEmpty())
            addLog(Sim::tr("incomplete frame dropped after %1 ms of quiet: %2")
                       .arg(StaleMs)
                       .arg(QString::fromLatin1(dropped.left(32).toHex(' ').toUpper())));
    });
    connect(m_line, &SimLine::received, this, &ScreenSimulator::onReceived);
    connect(m_line, &SimLine::notice, this, [this](const QString& text) { addLog(text); });
}

FileWrite ScreenSimulator::setLogFile(const QString& path) {
    return m_logFile.open(path);
}

bool ScreenSimulator::saveLog(const QString& path) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    f.write(m_log.join(u'\n').toUtf8() + '\n');
    return f.commit();
}

void ScreenSimulator::addLog(const QString& text, const QString& full) {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QStringLiteral("  ");
    const QString line = time + text;
    m_log << line;
    m_logChars += line.size();
    // Trimmed a batch at a time, so that each line costs O(1) on the average.
    if (m_log.size() >= MaxLogLines + MaxLogLines / 10 || m_logChars > MaxLogChars) {
        qsizetype drop = std::max<qsizetype>(m_log.size() - MaxLogLines, 0);
        qsizetype chars = m_logChars;
        for (qsizetype i = 0; i < drop; ++i)
            chars -= m_log[i].size();
        while (chars > MaxLogChars * 9 / 10 && drop < m_log.size() - 1)
            chars -= m_log[drop++].size();
        m_log.remove(0, drop);
        m_logChars = chars;
    }
    const QString fileLine = full.isEmpty() ? line : time + full;
    if (m_logFile.isOpen() && !m_logFile.append(fileLine.toUtf8() + '\n')) {
        const QString fault =
            Sim::tr("log file %1: cannot write: %2; the rest of the log is not in the file")
                .arg(m_logFile.path(), m_logFile.failure());
        std::fprintf(stderr, "winscreen-sim: %s\n", fault.toLocal8Bit().constData());
        addLog(fault); // the file is closed now: this goes to memory only
    }
    if (m_echo) {
        std::printf("%s\n", fileLine.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    emit logged(line);
}

void ScreenSimulator::setFaults(const LineFaults& faults) {
    m_faults = faults;
    m_random.seed(faults.seed);
}

void ScreenSimulator::reply(const QByteArray& bytes) {
    const QString decoded =
        m_decoder.decode(Direction::Out, Channel::Component, bytes, TrafficDecoder::Side::Screen)
            .text();
    // The draws are made in a fixed order, each only when its fault is on, so
    // that one seed gives one sequence of faults.
    if (m_faults.dropPercent > 0 && int(m_random.bounded(100)) < m_faults.dropPercent) {
        addLog(decoded + Sim::tr("  (fault: dropped, never sent)"));
        return;
    }
    const int jitter = m_faults.jitterMs > 0 ? int(m_random.bounded(m_faults.jitterMs + 1)) : 0;
    if (m_faults.splitGapMs > 0 && bytes.size() > 1) {
        const int cut = 1 + int(m_random.bounded(int(bytes.size()) - 1));
        m_line->write(bytes.left(cut), jitter);
        m_line->write(bytes.mid(cut), m_faults.splitGapMs);
        addLog(decoded + Sim::tr("  (fault: %1 ms late, cut after %2 bytes, the rest %3 ms later)")
                             .arg(jitter)
                             .arg(cut)
                             .arg(m_faults.splitGapMs));
        return;
    }
    m_line->write(bytes, jitter);
    addLog(jitter > 0 ? decoded + Sim::tr("  (fault: %1 ms late)").arg(jitter) : decoded);
}

void ScreenSimulator::onReceived(const QByteArray& bytes) {
    for (const LineFrame& frame : m_reader.feed(bytes)) {
        // A screen frame goes to the screen with its address (byte 2); one
        // screen alone says itself that a frame is not for it.
        ScreenState* to = &m_screens.front();
        const bool screenFrame = frame.kind == LineFrame::Kind::Message ||
                                 frame.kind == LineFrame::Kind::Parameters ||
                                 frame.kind == LineFrame::Kind::Glyph;
        if (screenFrame && m_screens.size() > 1) {
            const int address = static_cast<quint8>(frame.bytes[2]);
            to = nullptr;
            for (ScreenState& s : m_screens)
                if (s.address == address) to = &s;
            if (!to) {
                addLog(Sim::tr("frame for address %1 ignored: no screen here has it").arg(address));
                continue;
            }
        }
        const Handled h = handleFrame(frame, *to, m_module);
        // The line as the tool's traffic log writes it, then what the screen made of it.
        const TrafficEntry in = m_decoder.decode(Direction::In, Channel::Component, frame.bytes,
                                                 TrafficDecoder::Side::Screen);
        const QString handled = QStringLiteral("  -> ") + h.log;
        addLog(in.shownText() + handled, in.text() + handled);
        if (!h.reply.isEmpty()) reply(h.reply);
        if (h.changed) emit screenChanged();
        // The picture is drawn a little later, once for a burst of frames, so
        // that a reply going out at the line's pace is not held up by it.
        if (!m_snapshot.isEmpty() && frame.kind != LineFrame::Kind::Noise) m_snapshotDue.start();
    }
    if (m_reader.pending().isEmpty())
        m_stale.stop();
    else
        m_stale.start();
}

} // namespace winscreen::sim
