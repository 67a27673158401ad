#include "files/sheetfile.h"

#include "base/systemerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace winscreen {

namespace {

// A file larger than this is no sheet (they are read up to 1 MiB).
constexpr qint64 MaxSheetFileBytes = 64 * 1024 * 1024;
// Backups kept beside one file before a save asks for some to be removed.
constexpr int MaxBackups = 999;

QString reasonOf(int error) {
    return systemErrorText(error);
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(left), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
        at += n;
    }
    return true;
}

// The whole file on fd, up to the bound; false on any error.
bool readAll(int fd, QByteArray* out) {
    out->clear();
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(chunk, n);
        at += n;
        if (out->size() > MaxSheetFileBytes) {
            errno = EFBIG;
            return false;
        }
    }
}

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void syncFolder(const QString& folder) {
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

// Every extended attribute of from (the ACL among them) given to to; false
// when one cannot be.
bool copyAttributes(int from, int to) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    QByteArray names(size, '\0');
    const ssize_t got = ::flistxattr(from, names.data(), size_t(names.size()));
    if (got < 0) return false;
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (name.isEmpty()) continue;
        const ssize_t valueSize = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (valueSize < 0) return false;
        QByteArray value(valueSize, '\0');
        const ssize_t read =
            ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (read < 0) return false;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0) != 0)
            return false;
    }
    return true;
}

// The folder's temporary name for a new copy of the file: hidden, with this
// process's number, the file's own extension kept.
QByteArray tempTemplate(const QString& path) {
    const QFileInfo info(path);
    return QFile::encodeName(
        info.absolutePath() +
        QStringLiteral("/.%1.winscreen-%2-XXXXXX").arg(info.fileName()).arg(::getpid()));
}

// A new backup of old beside the file: the first free name, made here
// (never over a file that is there), no more readable than the file and
// owned as it is where that can be.
QString makeBackup(const QString& path, const QByteArray& old, const struct stat& st, int source,
                   QString* fault) {
    for (int generation = 1; generation <= MaxBackups; ++generation) {
        const QString name = backupName(path, generation);
        const QByteArray encoded = QFile::encodeName(name);
        const int fd =
            ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *fault = FileWords::tr("the old file could not be kept as %1 (%2)")
                         .arg(name, reasonOf(errno));
            return {};
        }
        mode_t mode = st.st_mode & 0666;
        // Given the file's owner and group where this process may; a backup
        // left in another group is not readable by the group.
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
            ::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0)
            mode &= ~mode_t(0070);
        (void)copyAttributes(source, fd); // the ACL too, where it can be
        QByteArray check;
        const bool written = writeAll(fd, old) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0 &&
                             readAll(fd, &check) && check == old;
        const int error = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(encoded.constData());
            *fault = FileWords::tr("the old file could not be kept as %1 (%2)")
                         .arg(name, reasonOf(written ? errno : error));
            return {};
        }
        return name;
    }
    *fault = FileWords::tr("%1 backups beside it already: remove the old ones").arg(MaxBackups);
    return {};
}

// Writes the file where it stands: every name and attribute stays. The old
// bytes go back if anything fails.
bool writeInPlace(int fd, const QByteArray& old, const QByteArray& bytes, QString* fault) {
    if (bytes.size() > old.size()) {
        const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (error != 0) {
            if (::ftruncate(fd, off_t(old.size())) != 0) { /* the first failure is the one told */
            }
            *fault = reasonOf(error);
            return false;
        }
    }
    QByteArray check;
    const bool written = writeAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
                         ::fsync(fd) == 0 && readAll(fd, &check) && check == bytes;
    if (!written) {
        *fault = reasonOf(errno != 0 ? errno : EIO);
        if (writeAll(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0) (void)::fsync(fd);
    }
    return written;
}

} // namespace

SheetFileWrite replaceSheetFile(const QString& path, const QByteArray& bytes,
                                const QByteArray& expectedDigest) {
    SheetFileWrite result;
    // A link is followed: its target is the sheet.
    QString target = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(target).isSymLink()) target = QFileInfo(target).canonicalFilePath();
    const QByteArray name = QFile::encodeName(target);
    const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int error = errno;
        if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
            result.reason = FileWords::tr("the file is read-only (mode %1): make it writable "
                                          "first, or keep the changes in another copy")
                                .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        else
            result.reason = reasonOf(error);
        return result;
    }
    const auto fail = [&](const QString& reason) {
        ::close(fd);
        result.reason = reason;
        return result;
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(FileWords::tr("not a regular file"));
    // Read-only by its mode: refused for every user, root too.
    if ((st.st_mode & 0222) == 0)
        return fail(FileWords::tr("the file is read-only (mode %1): make it writable first, or "
                                  "keep the changes in another copy")
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
    QByteArray old;
    if (!readAll(fd, &old)) return fail(reasonOf(errno));
    if (digestOf(old) != expectedDigest) {
        result.changedMeanwhile = true;
        return fail(FileWords::tr("the file was changed by another program since it was opened"));
    }
    QString fault;
    result.backup = makeBackup(target, old, st, fd, &fault);
    if (result.backup.isEmpty()) return fail(fault + FileWords::tr("; nothing was written"));

    // A new copy takes the file's place, unless it could not be the same file
    // but for its bytes: then the file is written where it stands.
    bool inPlace = st.st_nlink > 1;
    QByteArray temp = tempTemplate(target);
    int tfd = -1;
    if (!inPlace) {
        tfd = ::mkostemp(temp.data(), O_CLOEXEC);
        inPlace = tfd < 0;
    }
    if (!inPlace) {
        QByteArray check;
        bool same =
            writeAll(tfd, bytes) && ::fsync(tfd) == 0 && readAll(tfd, &check) && check == bytes;
        if (!same) {
            const int error = errno;
            ::close(tfd);
            ::unlink(temp.constData());
            return fail(reasonOf(error != 0 ? error : EIO));
        }
        // Owner and group first (a change of owner clears the mode's set-id bits), then the mode.
        same = (st.st_uid == ::geteuid() && st.st_gid == ::getegid()) ||
               ::fchown(tfd, st.st_uid, st.st_gid) == 0;
        same = same && ::fchmod(tfd, st.st_mode & 07777) == 0 && copyAttributes(fd, tfd);
        ::close(tfd);
        if (!same) {
            ::unlink(temp.constData());
            inPlace = true;
        }
    }
    if (inPlace) {
        // Still the contents read? Then written where it stands.
        QByteArray now;
        if (!readAll(fd, &now)) return fail(reasonOf(errno));
        if (digestOf(now) != expectedDigest) {
            ::unlink(QFile::encodeName(result.backup).constData());
            result.changedMeanwhile = true;
            return fail(
                FileWords::tr("the file was changed by another program since it was opened"));
        }
        if (!writeInPlace(fd, old, bytes, &fault)) return fail(fault);
        ::close(fd);
        result.inPlace = true;
        result.ok = true;
        return result;
    }
    ::close(fd);
    // The new copy and the file change places at once; what comes out is the
    // file as it was at that moment, and unless it is the one read (another
    // program saved just now), they change back.
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        ::unlink(QFile::encodeName(result.backup).constData());
        result.reason = reasonOf(error);
        return result;
    }
    QByteArray replaced;
    const int rfd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    const bool read = rfd >= 0 && readAll(rfd, &replaced);
    if (rfd >= 0) ::close(rfd);
    if (!read || digestOf(replaced) != expectedDigest) {
        (void)::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE);
        ::unlink(temp.constData());
        ::unlink(QFile::encodeName(result.backup).constData());
        result.changedMeanwhile = true;
        result.reason = FileWords::tr("another program saved the file at the moment of the save: "
                                      "its file is kept, nothing was written");
        return result;
    }
    ::unlink(temp.constData());
    syncFolder(QFileInfo(target).absolutePath());
    result.ok = true;
    return result;
}

int removeSaveLeftovers(const QString& path) {
    const QFileInfo info(path);
    const QString prefix = QStringLiteral(".%1.winscreen-").arg(info.fileName());
    int removed = 0;
    const QDir folder(info.absolutePath());
    for (const QString& entry :
         folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        bool ok = false;
        const qint64 pid = entry.mid(prefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0) continue;
        // Only a copy whose process is gone: another save may be running.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        if (QFile::remove(folder.filePath(entry))) ++removed;
    }
    return removed;
}

QString openInLibreOffice(const QString& path) {
    const QFileInfo info(path);
    const QString lock = info.dir().filePath(QStringLiteral(".~lock.%1#").arg(info.fileName()));
    const FileRead read = readRegularFile(lock, 4096);
    if (!read.ok()) return {};
    // "user,host,profile,date,…;": who has it open, and where.
    const QStringList fields = QString::fromUtf8(read.bytes).split(u',');
    const QString user = fields.value(0).trimmed(), host = fields.value(1).trimmed();
    if (user.isEmpty() && host.isEmpty()) return FileWords::tr("someone");
    return host.isEmpty() ? user : FileWords::tr("%1 on %2").arg(user, host);
}

} // namespace winscreen
