#pragma once
// Reading and writing the tool's own files (Setup.ini, the glyph files,
// test1.bin, the version record) when anything may stand in their place:
//  - reads take regular files only, never block on opening (a FIFO, a device
//    or a link to one is refused at once) and refuse a file over a size bound;
//  - a write replaces the whole file or leaves every byte of the old one: the
//    new contents go to a temporary file beside it, every write is checked,
//    synced and read back before the temporary file takes the old one's place.

#include <QByteArray>
#include <QString>

class QFile;

namespace winscreen {

struct FileRead {
    enum class Status {
        Ok,
        Missing, // no such file
        Refused, // not a regular file, or larger than the bound
        Failed,  // there, but could not be read (permissions, I/O error)
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString reason; // for Refused and Failed
    bool ok() const { return status == Status::Ok; }
};

// The whole file, when it is a regular file of at most maxBytes.
FileRead readRegularFile(const QString& path, qint64 maxBytes);

// Opens a regular file of at most maxBytes for reading into file (for mapping
// it); the reason when it cannot.
FileRead::Status openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* reason);

struct FileWrite {
    bool ok = true;
    QString reason;
};

struct WriteOptions {
    // A symbolic link in the file's place: followed (the link's target gets the
    // new contents, so a linked Setup.ini stays linked) or replaced by the file.
    bool followLinks = true;
    // When the folder does not let a temporary file be made but the file itself
    // is writable, write it in place: space is reserved first, and the old bytes
    // are put back if anything fails after that.
    bool inPlaceFallback = false;
};

// Replaces the file at path with bytes. Anything in its place that is not a
// regular file (a folder, a FIFO, a device) is refused and left alone.
FileWrite replaceFile(const QString& path, const QByteArray& bytes, const WriteOptions& options);

} // namespace winscreen
