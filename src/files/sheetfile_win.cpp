/*
 * Replaces a sheet only while its bytes still hash to the digest the caller expects, storing the
 * old bytes in a numbered backup first. The digest and write checks come before the first file is
 * created, so a refusal there leaves the folder as it was.
 */
#include "files/sheetfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace winscreen {

// Windows keeps a file's security on replacement through ReplaceFile; here
// the backup is a new file and the sheet is replaced whole.
SheetFileWrite replaceSheetFile(const QString& path, const QByteArray& bytes,
                                const QByteArray& expectedDigest) {
    SheetFileWrite result;
    const FileRead old = readRegularFile(path, 64 * 1024 * 1024);
    if (!old.ok()) {
        result.reason = old.reason;
        return result;
    }
    if (QCryptographicHash::hash(old.bytes, QCryptographicHash::Sha256) != expectedDigest) {
        result.changedMeanwhile = true;
        result.reason =
            FileWords::tr("the file was changed by another program since it was opened");
        return result;
    }
    if (!QFileInfo(path).isWritable()) {
        result.reason = FileWords::tr("the file is read-only: make it writable first, or keep the "
                                      "changes in another copy");
        return result;
    }
    for (int generation = 1; generation <= 999 && result.backup.isEmpty(); ++generation) {
        QFile backup(backupName(path, generation));
        // NewOnly makes the open fail when the name is taken, so an existing backup is not
        // overwritten: with generations 1 and 2 present, 3 is used.
        if (!backup.open(QIODevice::NewOnly | QIODevice::WriteOnly)) continue;
        // Buffered bytes may fail to reach the disk only at the flush, so both results count.
        if (backup.write(old.bytes) != old.bytes.size() || !backup.flush()) {
            backup.remove();
            result.reason = backup.errorString();
            return result;
        }
        result.backup = backup.fileName();
    }
    const FileWrite written = replaceFile(path, bytes, WriteOptions{});
    result.ok = written.ok;
    result.reason = written.reason;
    return result;
}

int removeSaveLeftovers(const QString&) {
    return 0;
}

QString openInLibreOffice(const QString& path) {
    const QFileInfo info(path);
    // For plan.xlsx the lock file is .~lock.plan.xlsx# in the same folder; its first
    // comma-separated field is the result, empty when it cannot be read.
    const FileRead read = readRegularFile(
        info.dir().filePath(QStringLiteral(".~lock.%1#").arg(info.fileName())), 4096);
    if (!read.ok()) return {};
    const QStringList fields = QString::fromUtf8(read.bytes).split(u',');
    return fields.value(0).trimmed();
}

} // namespace winscreen
