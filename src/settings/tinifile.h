#pragma once
// An INI file kept by the rules of the Windows private-profile functions, on the
// file's own bytes (GBK text passes through unchanged):
//  - section and key names match without regard to (ASCII) case;
//  - a value is taken without the blanks around it, and a pair of single or
//    double quotation marks around it is removed;
//  - a text value is read up to 2047 bytes;
//  - an integer is decimal, or hexadecimal after "0x" / "0X" (not "$"); an empty
//    value or one that is not a whole number gives the default;
//  - a write replaces the key's line where it stands, adds a missing key at the
//    end of its section, a missing section at the end of the file, and creates a
//    missing file; new lines end with CR LF; every other line is kept byte for byte.
// The file is read once for each object (a regular file of at most
// MaxFileBytes; anything else reads as missing) and indexed once; each write
// replaces the whole file or leaves it as it was (see safefile.h).

#include "base/platformerror.h"
#include "files/safefile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace winscreen {

// "Unable to write to %s", with the file's full path.
class IniWriteError : public PlatformError {
public:
    explicit IniWriteError(const QString& path);
};

class TIniFile {
public:
    // The longest text value read, in bytes.
    static constexpr int MaxValueBytes = 2047;
    // The largest file read: a profile file is a few kilobytes.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    struct Entry {
        QByteArray section, key, value;
    };

    explicit TIniFile(QString fileName);
    virtual ~TIniFile() = default;

    QString fileName() const { return m_fileName; }

    // Reading never creates or changes the file.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    int ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;
    // Whether the file has the key in the section (a file that cannot be read has none).
    bool ValueExists(const QByteArray& section, const QByteArray& key) const;

    // Throw IniWriteError when the file cannot be written, or is there but
    // cannot be read whole (not a regular file, too large); the file is then
    // left as it was.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void WriteInteger(const QByteArray& section, const QByteArray& key, int value);
    // Writes every entry, in order, with one replacement of the file.
    void WriteStrings(const QList<Entry>& entries);

    // The file's bytes after writing key=value into contents (pure; used by WriteString).
    static QByteArray withValue(const QByteArray& contents, const QByteArray& section,
                                const QByteArray& key, const QByteArray& value);
    // The value of key in contents, trimmed and unquoted; *found tells whether the
    // section and key are there (pure; used by ReadString).
    static QByteArray valueOf(const QByteArray& contents, const QByteArray& section,
                              const QByteArray& key, bool* found);

protected:
    // Replaces the file's contents. Returns false on failure.
    virtual bool store(const QByteArray& contents);

private:
    struct Loaded;
    const Loaded& loaded() const;
    // The key's value in the section, as read; nullopt when it is not there.
    std::optional<QByteArray> find(const QByteArray& section, const QByteArray& key) const;

    QString m_fileName;
    mutable std::shared_ptr<const Loaded> m_loaded; // the file as read, once
};

} // namespace winscreen
