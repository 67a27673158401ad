/*
 * Keeps a bounded list of decoded blocks and writes a line for each to a log file and standard
 * error. traffic decodes a block, stores it, drops old entries, writes the line and then signals;
 * note joins at writeLine and stores nothing. Logs that name the same path share one SharedFile,
 * found through a process-wide table and guarded by its own mutex.
 */
#include "link/trafficlog.h"

#include "files/safefile.h"

#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <mutex>

namespace winscreen {

TrafficLog::TrafficLog(QObject* parent)
    : QObject(parent) {}

// One writer for each log file the process appends to: lines from several
// lines' threads go in whole, one after another, and a failed write stops
// the file for all of them.
struct TrafficLog::SharedFile {
    std::mutex mutex;
    AppendLog file;
};

namespace {
std::mutex sharedFilesMutex;
// Call with sharedFilesMutex held. The weak pointers let a file go once the last log using it is
// gone.
QHash<QString, std::weak_ptr<TrafficLog::SharedFile>>& sharedFiles() {
    static QHash<QString, std::weak_ptr<TrafficLog::SharedFile>> files;
    return files;
}
} // namespace

FileWrite TrafficLog::setLogFile(const QString& path) {
    const QString key = QFileInfo(path).absoluteFilePath();
    // Held through the opening as well, so two logs naming the same new file cannot both open it.
    const std::lock_guard lock(sharedFilesMutex);
    if (std::shared_ptr<SharedFile> shared = sharedFiles().value(key).lock()) {
        m_file = shared;
        return {true, {}};
    }
    auto shared = std::make_shared<SharedFile>();
    const FileWrite opened = shared->file.open(path);
    // On failure the log keeps the file it had before.
    if (!opened.ok) return opened;
    sharedFiles().insert(key, shared);
    m_file = shared;
    return opened;
}

QString TrafficLog::logFilePath() const {
    if (!m_file) return {};
    const std::lock_guard lock(m_file->mutex);
    return m_file->file.path();
}

QString TrafficLog::logFileFailure() const {
    if (!m_file) return {};
    const std::lock_guard lock(m_file->mutex);
    return m_file->file.failure();
}

void TrafficLog::traffic(Direction direction, Channel channel, const QByteArray& bytes) {
    m_entries.push_back(m_decoder.decode(direction, channel, bytes));
    m_entryBytes += bytes.size();
    int dropped = 0;
    // The newest entry stays even if it alone exceeds MaxEntryBytes, so back() below is valid.
    while (m_entries.size() > 1 &&
           (m_entries.size() > MaxEntries || m_entryBytes > MaxEntryBytes)) {
        m_entryBytes -= m_entries.front().bytes.size();
        m_entries.pop_front();
        ++dropped;
    }
    writeLine(m_entries.back().line());
    emit added(dropped);
}

void TrafficLog::note(const QString& text) {
    // The marker is as wide as "  OUT  ", so notes line up with entries.
    writeLine(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
              QStringLiteral("  --   ") + text);
}

void TrafficLog::setLineDescription(const QString& text) {
    if (!text.isEmpty()) note(text);
    m_lineDescription = text;
    emit lineDescriptionChanged(text);
}

void TrafficLog::writeLine(const QString& text) {
    // After the time (12 characters), the line's name.
    const QString line = m_lineName.isEmpty() ? text
                                              : text.left(12) + QStringLiteral("  [") + m_lineName +
                                                    u']' + text.mid(12);
    if (m_file) {
        QString failure;
        {
            const std::lock_guard lock(m_file->mutex);
            const bool wasOpen = m_file->file.isOpen();
            if (wasOpen && !m_file->file.append(line.toUtf8() + '\n'))
                failure = m_file->file.failure();
        }
        // Emitted after the lock is released: a slot that calls logFileFailure takes the same
        // mutex and would otherwise deadlock.
        if (!failure.isEmpty()) emit logFileFailed(failure);
    }
    if (m_echo) {
        // One write a line: lines of several threads never interleave.
        const QByteArray out = line.toUtf8() + '\n';
        static std::mutex echoMutex;
        const std::lock_guard lock(echoMutex);
        std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace winscreen
