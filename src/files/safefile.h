#pragma once
// Reading and writing the tool's own files (Setup.ini, the glyph files,
// test1.bin, the version record) when anything may stand in their place:
//  - reads take regular files only, never block on opening (a FIFO, a device
//    or a link to one is refused at once) and refuse a file over a size bound;
//  - a write replaces the whole file or leaves every byte of the old one: the
//    new contents go to a temporary file beside it, every write is checked,
//    synced and read back before the temporary file takes the old one's place.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class QFile;

namespace winscreen {

// The words of the reasons below, in the program's language.
struct FileWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::FileWords)
};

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
// it): the status and the reason, no bytes.
FileRead openRegularFile(QFile& file, const QString& path, qint64 maxBytes);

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
    // A file that is there is never replaced, even one made at the moment
    // of the write: the write fails, saying it is there.
    bool neverReplace = false;
};

// Replaces the file at path with bytes. Anything in its place that is not a
// regular file (a folder, a FIFO, a device) is refused and left alone.
FileWrite replaceFile(const QString& path, const QByteArray& bytes, const WriteOptions& options);

// A log that lines are appended to: only a regular file, or a new one, is
// opened, and never with a wait (a FIFO, a device or a socket is refused at
// once with its kind named). Every write is checked; a write that fails is
// undone to the last whole line and ends the log: what is in the file stays
// whole lines, and the first failure's reason is kept.
class AppendLog {
public:
    AppendLog() = default;
    AppendLog(const AppendLog&) = delete;
    AppendLog& operator=(const AppendLog&) = delete;
    ~AppendLog();

    // Opens path for appending (made when missing); ok false with the reason
    // when it cannot or may not be. An open log is closed first.
    FileWrite open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // Appends the bytes whole; false when they could not be (and from then on).
    bool append(const QByteArray& bytes);
    // The reason of the write that failed; empty while none has.
    QString failure() const { return m_failure; }

private:
    int m_fd = -1;
    QString m_path;
    QString m_failure;
};

} // namespace winscreen
