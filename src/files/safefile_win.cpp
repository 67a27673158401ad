/*
 * Reads regular files up to a size bound, replaces whole files through a temporary copy, and
 * appends to a log kept open between calls. Both readers share one set of checks, made before the
 * file is opened. A replacement becomes visible only at the commit, so a failure before it leaves
 * the old file as it was. The log keeps its descriptor and its first failure between calls, and
 * needs a successful open before it takes bytes.
 */
#include "base/systemerror.h"
#include "files/safefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace winscreen {

FileRead openRegularFile(QFile& file, const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    QString why;
    FileRead::Status status = FileRead::Status::Ok;
    // A missing file gets its own status and no reason text; a file of exactly maxBytes still
    // passes.
    if (!info.exists()) {
        status = FileRead::Status::Missing;
    } else if (!info.isFile()) {
        status = FileRead::Status::Refused;
        why = FileWords::tr("not a regular file");
    } else if (info.size() > maxBytes) {
        status = FileRead::Status::Refused;
        why = FileWords::tr("larger than %1 bytes").arg(maxBytes);
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            status = FileRead::Status::Failed;
            why = file.errorString();
        }
    }
    FileRead result;
    result.status = status;
    result.reason = why;
    return result;
}

FileRead readRegularFile(const QString& path, qint64 maxBytes) {
    FileRead result;
    QFile file;
    result = openRegularFile(file, path, maxBytes);
    if (!result.ok()) return result;
    // One byte past the bound is asked for, to notice a file that grew after the size check: with
    // maxBytes 4096, getting 4097 bytes means refusal.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.status = FileRead::Status::Failed;
        result.reason = file.errorString();
    } else if (bytes.size() > maxBytes) {
        result.status = FileRead::Status::Refused;
        result.reason = FileWords::tr("larger than %1 bytes").arg(maxBytes);
    } else {
        result.bytes = bytes;
    }
    return result;
}

FileWrite replaceFile(const QString& path, const QByteArray& bytes, const WriteOptions& options) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return {false, FileWords::tr("not a regular file")};
    // Unbuffered, so that every write reports its own failure before the commit.
    QSaveFile file(options.followLinks && info.isSymLink() ? info.symLinkTarget() : path);
    // Where no temporary file can be made, open fails instead of writing straight over the target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    // Looked at last, because commit would replace an existing file; cancelling drops the
    // temporary copy.
    if (options.neverReplace && QFileInfo::exists(file.fileName())) {
        file.cancelWriting();
        return {false, FileWords::tr("there is a file of that name already")};
    }
    if (!file.commit()) return {false, file.errorString()};
    return {};
}

AppendLog::~AppendLog() {
    close();
}

void AppendLog::close() {
    if (m_fd >= 0) ::_close(m_fd);
    // Reset so that a second close, from open or the destructor, does nothing.
    m_fd = -1;
}

FileWrite AppendLog::open(const QString& path) {
    close();
    m_path = path;
    m_failure.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || (info.exists() && !info.isFile()))
        return {false, FileWords::tr("not a regular file")};
    // Binary mode keeps "\n" from becoming "\r\n"; append mode puts each write at the file's end.
    m_fd = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                    _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (m_fd < 0) return {false, systemErrorText(errno)};
    return {};
}

bool AppendLog::append(const QByteArray& bytes) {
    // After one failure every append is refused until open clears it.
    if (m_fd < 0 || !m_failure.isEmpty()) return false;
    if (::_write(m_fd, bytes.constData(), unsigned(bytes.size())) != bytes.size()) {
        m_failure = systemErrorText(errno);
        close();
        return false;
    }
    return true;
}

} // namespace winscreen
