#include "sim/simulator.h"

#include "sim/render.h"

#include <QDateTime>
#include <QSaveFile>

#include <cstdio>

namespace winscreen::sim {

ScreenSimulator::ScreenSimulator(SimLine* line, const ScreenState& screen, const RadioModule& module,
                                 QObject* parent)
    : QObject(parent)
    , m_line(line)
    , m_screen(screen)
    , m_module(module) {
    m_stale.setSingleShot(true);
    m_stale.setInterval(StaleMs);
    connect(&m_stale, &QTimer::timeout, this, [this] {
        const QByteArray dropped = m_reader.dropPending();
        if (!dropped.isEmpty())
            addLog(QStringLiteral("incomplete frame dropped after %1 ms of quiet: %2")
                       .arg(StaleMs)
                       .arg(QString::fromLatin1(dropped.left(32).toHex(' ').toUpper())));
    });
    connect(m_line, &SimLine::received, this, &ScreenSimulator::onReceived);
}

bool ScreenSimulator::setLogFile(const QString& path) {
    m_logFile.setFileName(path);
    return m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

bool ScreenSimulator::saveLog(const QString& path) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    f.write(m_log.join(u'\n').toUtf8() + '\n');
    return f.commit();
}

void ScreenSimulator::addLog(const QString& text) {
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ") + text;
    m_log << line;
    // Trimmed a batch at a time, so that each line costs O(1) on the average.
    if (m_log.size() >= MaxLogLines + MaxLogLines / 10)
        m_log.remove(0, m_log.size() - MaxLogLines);
    if (m_logFile.isOpen()) {
        m_logFile.write(line.toUtf8() + '\n');
        m_logFile.flush();
    }
    if (m_echo) {
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    emit logged(line);
}

void ScreenSimulator::onReceived(const QByteArray& bytes) {
    for (const LineFrame& frame : m_reader.feed(bytes)) {
        const Handled h = handleFrame(frame, m_screen, m_module);
        addLog(h.log);
        if (!h.reply.isEmpty()) {
            m_line->write(h.reply);
            addLog(QStringLiteral("sent back: %1").arg(QString::fromLatin1(h.reply.toHex(' ').toUpper())));
        }
        if (h.changed)
            emit screenChanged();
        if (!m_snapshot.isEmpty() && frame.kind != LineFrame::Kind::Noise)
            renderScreen(m_screen).save(m_snapshot);
    }
    if (m_reader.pending().isEmpty())
        m_stale.stop();
    else
        m_stale.start();
}

} // namespace winscreen::sim
