#include "files/safefile.h"

#include "base/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace winscreen {

namespace {

QString systemReason(int error) {
    return systemErrorText(error);
}

QString tooLarge(qint64 maxBytes) {
    return FileWords::tr("larger than %1 bytes").arg(maxBytes);
}

// Opens for reading without blocking (a FIFO opens at once) and checks what it is.
int openChecked(const QString& path, qint64 maxBytes, FileRead* result) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result->status = error == ENOENT || error == ENOTDIR ? FileRead::Status::Missing
                                                             : FileRead::Status::Failed;
        result->reason = systemReason(error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result->status = FileRead::Status::Refused;
        result->reason = FileWords::tr("not a regular file");
        return -1;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        result->status = FileRead::Status::Refused;
        result->reason = tooLarge(maxBytes);
        return -1;
    }
    result->status = FileRead::Status::Ok;
    return fd;
}

// Puts a file back to its old length on a path that is already failing: the
// failure reported is the first one, whatever this call meets.
void truncateBestEffort(int fd, qsizetype size) {
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return;
}

bool writeAll(int fd, const char* data, qsizetype size, off_t at, int* error) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        if (n == 0) {
            *error = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

// The first size bytes of the file, read back; false on any error.
bool readBack(int fd, qsizetype size, QByteArray* out) {
    out->resize(size);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out->data() + got, static_cast<size_t>(size - got), got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += n;
    }
    // Nothing may follow the new contents.
    char extra = 0;
    return ::pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;
}

FileWrite failure(const QString& reason) {
    return {false, reason};
}

// Overwrites the file where it stands (its folder is not writable).
FileWrite replaceInPlace(const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(systemReason(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(FileWords::tr("not a regular file"));
    }
    QByteArray old;
    if (!readBack(fd, static_cast<qsizetype>(st.st_size), &old)) {
        ::close(fd);
        return failure(FileWords::tr("cannot read the old contents"));
    }
    // Reserve the space first: a full disk then fails before any byte changes.
    if (bytes.size() > old.size()) {
        const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (error != 0) {
            truncateBestEffort(fd, old.size()); // a partial reservation goes
            ::close(fd);
            return failure(systemReason(error));
        }
    }
    int error = 0;
    QByteArray check;
    const bool written = writeAll(fd, bytes.constData(), bytes.size(), 0, &error) &&
                         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                         ::fsync(fd) == 0 && readBack(fd, bytes.size(), &check) && check == bytes;
    if (!written) {
        if (error == 0) error = errno != 0 ? errno : EIO;
        // The old bytes go back, into space they held before.
        int ignored = 0;
        (void)writeAll(fd, old.constData(), old.size(), 0, &ignored);
        truncateBestEffort(fd, old.size());
        (void)::fsync(fd);
        ::close(fd);
        return failure(systemReason(error));
    }
    if (::close(fd) != 0) return failure(systemReason(errno));
    return {};
}

} // namespace

FileRead openRegularFile(QFile& file, const QString& path, qint64 maxBytes) {
    FileRead result;
    const int fd = openChecked(path, maxBytes, &result);
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.status = FileRead::Status::Failed;
        result.reason = file.errorString();
    }
    return result;
}

FileRead readRegularFile(const QString& path, qint64 maxBytes) {
    FileRead result;
    const int fd = openChecked(path, maxBytes, &result);
    if (fd < 0) return result;
    // The file may grow while it is read: at most one byte past the bound is read.
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.status = FileRead::Status::Failed;
            result.reason = systemReason(errno);
            break;
        }
        if (n == 0) break;
        bytes.append(chunk, n);
        if (bytes.size() > maxBytes) {
            result.status = FileRead::Status::Refused;
            result.reason = tooLarge(maxBytes);
            break;
        }
    }
    ::close(fd);
    if (result.ok()) result.bytes = bytes;
    return result;
}

FileWrite replaceFile(const QString& path, const QByteArray& bytes, const WriteOptions& options) {
    QString target = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    QByteArray name = QFile::encodeName(target);
    if (options.followLinks && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const QFileInfo link(target);
        target = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
        name = QFile::encodeName(target);
    }
    bool exists = ::lstat(name.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode) && !(S_ISLNK(st.st_mode) && !options.followLinks))
        return failure(FileWords::tr("not a regular file"));
    const bool regular = exists && S_ISREG(st.st_mode);

    const QString folder = QFileInfo(target).absolutePath();
    QByteArray temp = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(target).fileName())));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (options.inPlaceFallback && regular &&
            (error == EACCES || error == EPERM || error == EROFS) &&
            ::access(name.constData(), W_OK) == 0)
            return replaceInPlace(name, bytes);
        return failure(systemReason(error));
    }
    int error = 0;
    QByteArray check;
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    const mode_t mode = regular ? (st.st_mode & 07777) : (0666 & ~umaskNow);
    const bool written = writeAll(fd, bytes.constData(), bytes.size(), 0, &error) &&
                         ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0 &&
                         readBack(fd, bytes.size(), &check) && check == bytes;
    if (!written && error == 0) error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && written) error = errno;
    if (error != 0 || !written) {
        ::unlink(temp.constData());
        return failure(systemReason(error != 0 ? error : EIO));
    }
    // Never over a file: one made since the look above is kept, and said so.
    if (options.neverReplace ? ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(),
                                           RENAME_NOREPLACE) != 0
                             : ::rename(temp.constData(), name.constData()) != 0) {
        error = errno;
        ::unlink(temp.constData());
        return failure(error == EEXIST ? FileWords::tr("there is a file of that name already")
                                       : systemReason(error));
    }
    // The new name itself is made lasting by syncing the folder.
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

namespace {

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return FileWords::tr("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileWords::tr("a device");
    if (S_ISSOCK(mode)) return FileWords::tr("a socket");
    if (S_ISDIR(mode)) return FileWords::tr("a folder");
    return FileWords::tr("not a regular file");
}

} // namespace

AppendLog::~AppendLog() {
    close();
}

void AppendLog::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

FileWrite AppendLog::open(const QString& path) {
    close();
    m_path = path;
    m_failure.clear();
    if (path.isEmpty()) return {false, FileWords::tr("no file name")};
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting for one; whatever opens is then looked at before it is used.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if ((error == ENXIO || error == EWOULDBLOCK) && ::stat(name.constData(), &st) == 0)
            return {false, FileWords::tr("%1, not a regular file").arg(kindOf(st.st_mode))};
        return {false, systemReason(error)};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const mode_t mode = st.st_mode;
        ::close(fd);
        return {false, S_ISREG(mode) ? systemReason(errno)
                                     : FileWords::tr("%1, not a regular file").arg(kindOf(mode))};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return {};
}

bool AppendLog::append(const QByteArray& bytes) {
    if (m_fd < 0 || !m_failure.isEmpty()) return false;
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n > 0) {
            data += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        m_failure = n < 0 ? systemReason(errno) : FileWords::tr("nothing written");
        // A line cut short is taken back, so the file ends with a whole line.
        if (before >= 0) truncateBestEffort(m_fd, before);
        close();
        return false;
    }
    return true;
}

} // namespace winscreen
