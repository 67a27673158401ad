#pragma once
// An INI file kept by the rules of the Windows private-profile functions, on the
// file's own bytes (GBK text passes through unchanged):
//  - section and key names match without regard to (ASCII) case;
//  - a value is taken without the blanks around it, and a pair of single or
//    double quotation marks around it is removed;
//  - a text value is read up to 2047 bytes;
//  - an integer is decimal, or hexadecimal after "0x" / "0X" (or "$"); an empty
//    value or one that is not a whole number gives the default;
//  - a write replaces the key's line where it stands, adds a missing key at the
//    end of its section, a missing section at the end of the file, and creates a
//    missing file; new lines end with CR LF; every other line is kept byte for byte.
// The file is opened only for the moment of each single read or write.

#include "protocol/conversion.h"

#include <QByteArray>
#include <QString>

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

    explicit TIniFile(QString fileName);
    virtual ~TIniFile() = default;

    QString fileName() const { return m_fileName; }

    // Reading never creates or changes the file.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    int ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;

    // Throw IniWriteError when the file cannot be written.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void WriteInteger(const QByteArray& section, const QByteArray& key, int value);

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
    QString m_fileName;
};

} // namespace winscreen
