#include "settings/tinifile.h"

#include "text/conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace winscreen {

IniWriteError::IniWriteError(const QString& path)
    : PlatformError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path))) {}

// The file's parsing, named (not anonymous) because TIniFile::Loaded holds an index.
namespace ini {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray trimmed(QByteArray s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of the file: where it starts, where its text ends (before CR LF / LF)
// and where the next line starts.
struct Line {
    qsizetype begin, end, next;
};

QList<Line> splitLines(const QByteArray& s) {
    QList<Line> lines;
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype nl = s.indexOf('\n', i);
        const qsizetype next = nl < 0 ? s.size() : nl + 1;
        qsizetype end = nl < 0 ? s.size() : nl;
        if (end > i && s[end - 1] == '\r') --end;
        lines.append({i, end, next});
        i = next;
    }
    return lines;
}

// The section name of a "[name]" line, or false.
bool sectionName(const QByteArray& text, QByteArray* name) {
    const QByteArray t = trimmed(text);
    if (!t.startsWith('[')) return false;
    const qsizetype close = t.indexOf(']');
    *name = trimmed(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

// The key and raw value of a "key=value" line, or false.
bool keyValue(const QByteArray& text, QByteArray* key, QByteArray* value) {
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) return false;
    *key = trimmed(text.left(eq));
    *value = text.mid(eq + 1);
    return true;
}

struct Location {
    qsizetype sectionLine = -1; // index of the "[section]" line
    qsizetype keyLine = -1;     // index of the key's line
    qsizetype lastLine = -1;    // last non-blank line of the section
};

QByteArray lowered(QByteArrayView name) {
    QByteArray out(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        out[i] = asciiLower(name[i]);
    return out;
}

// Every section and key of a file, found in one pass over its lines: the first
// section of a name is the one used, and within it the first line of a key.
struct IniIndex {
    struct SectionAt {
        qsizetype sectionLine = -1;
        qsizetype lastLine = -1;
        QHash<QByteArray, qsizetype> keyLines; // by lower-case name
    };
    QList<Line> lines;
    QHash<QByteArray, SectionAt> sections; // by lower-case name

    explicit IniIndex(const QByteArray& s)
        : lines(splitLines(s)) {
        SectionAt* current = nullptr; // the section being read, if it is a first one
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray text = s.mid(lines[i].begin, lines[i].end - lines[i].begin);
            QByteArray name;
            if (sectionName(text, &name)) {
                const QByteArray id = lowered(name);
                current = sections.contains(id) ? nullptr : &sections[id];
                if (current) current->sectionLine = current->lastLine = i;
                continue;
            }
            if (!current) continue;
            if (!trimmed(text).isEmpty()) current->lastLine = i;
            QByteArray k, v;
            if (keyValue(text, &k, &v)) {
                const QByteArray id = lowered(k);
                if (!current->keyLines.contains(id)) current->keyLines.insert(id, i);
            }
        }
    }

    Location locate(const QByteArray& section, const QByteArray& key) const {
        Location at;
        const auto found = sections.constFind(lowered(section));
        if (found == sections.cend()) return at;
        at.sectionLine = found->sectionLine;
        at.lastLine = found->lastLine;
        at.keyLine = found->keyLines.value(lowered(key), -1);
        return at;
    }

    QByteArray value(const QByteArray& s, const QByteArray& section, const QByteArray& key,
                     bool* found) const {
        const Location at = locate(section, key);
        *found = at.keyLine >= 0;
        if (!*found) return {};
        const Line& l = lines[at.keyLine];
        QByteArray k, v;
        keyValue(s.mid(l.begin, l.end - l.begin), &k, &v);
        v = trimmed(v);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
};

} // namespace ini

using namespace ini;

// The file as read once for this object, with its index.
struct TIniFile::Loaded {
    FileRead file;
    IniIndex index;
    explicit Loaded(FileRead read)
        : file(std::move(read))
        , index(file.bytes) {}
};

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName)) {}

QByteArray TIniFile::valueOf(const QByteArray& contents, const QByteArray& section,
                             const QByteArray& key, bool* found) {
    return IniIndex(contents).value(contents, section, key, found);
}

const TIniFile::Loaded& TIniFile::loaded() const {
    if (!m_loaded) m_loaded = std::make_shared<Loaded>(readRegularFile(m_fileName, MaxFileBytes));
    return *m_loaded;
}

std::optional<QByteArray> TIniFile::find(const QByteArray& section, const QByteArray& key) const {
    // A file that is not there, not a regular file or too large reads as missing.
    const Loaded& file = loaded();
    bool found = false;
    const QByteArray v =
        file.file.ok() ? file.index.value(file.file.bytes, section, key, &found) : QByteArray();
    return found ? std::optional<QByteArray>(v) : std::nullopt;
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const {
    return find(section, key).value_or(defaultValue).left(MaxValueBytes);
}

bool TIniFile::ValueExists(const QByteArray& section, const QByteArray& key) const {
    return find(section, key).has_value();
}

int TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key,
                          int defaultValue) const {
    const QByteArray text = ReadString(section, key, QByteArray());
    // A profile integer is decimal, or hexadecimal after "0x" or "0X"; the "$"
    // that the fields accept is not one ("$80" gives the default).
    const QByteArray digits = text.trimmed();
    const qsizetype at =
        !digits.isEmpty() && (digits.front() == '+' || digits.front() == '-') ? 1 : 0;
    if (digits.mid(at).startsWith('$')) return defaultValue;
    try {
        return strToInt(QString::fromLatin1(text));
    } catch (const ConversionError&) {
        return defaultValue;
    }
}

QByteArray TIniFile::withValue(const QByteArray& contents, const QByteArray& section,
                               const QByteArray& key, const QByteArray& value) {
    const QByteArray entry = key + '=' + value;
    const IniIndex index(contents);
    const QList<Line>& lines = index.lines;
    const Location at = index.locate(section, key);
    QByteArray out = contents;
    if (at.keyLine >= 0) {
        const Line& l = lines[at.keyLine];
        out.replace(l.begin, l.end - l.begin, entry);
        return out;
    }
    // A line is added after the last line of text, so the file gets its missing
    // final line end first.
    auto insertAfter = [&](qsizetype lineIndex, const QByteArray& newLines) {
        const Line& l = lines[lineIndex];
        // The file's last line may lack its line end, or end in CR alone: it
        // is completed first, so the new lines stand on lines of their own.
        const char last = contents.at(l.next - 1);
        const QByteArray completion = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
        out.insert(l.next, completion + newLines);
    };
    if (at.sectionLine >= 0) {
        insertAfter(at.lastLine, entry + "\r\n");
        return out;
    }
    const QByteArray newSection = '[' + section + "]\r\n" + entry + "\r\n";
    if (lines.isEmpty()) return newSection;
    insertAfter(lines.size() - 1, newSection);
    return out;
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value) {
    WriteStrings({{section, key, value}});
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int value) {
    WriteString(section, key, QByteArray::number(value));
}

void TIniFile::WriteStrings(const QList<Entry>& entries) {
    const Loaded& file = loaded();
    // A file that is there but cannot be read whole is never replaced by a new one.
    if (file.file.status != FileRead::Status::Ok && file.file.status != FileRead::Status::Missing)
        throw IniWriteError(QFileInfo(m_fileName).absoluteFilePath());
    QByteArray contents = file.file.bytes;
    for (const Entry& e : entries)
        contents = withValue(contents, e.section, e.key, e.value);
    if (!store(contents)) throw IniWriteError(QFileInfo(m_fileName).absoluteFilePath());
    FileRead now;
    now.status = FileRead::Status::Ok;
    now.bytes = contents;
    m_loaded = std::make_shared<Loaded>(std::move(now));
}

bool TIniFile::store(const QByteArray& contents) {
    // The whole file or nothing: a failure half way never leaves a cut file.
    WriteOptions options;
    options.followLinks = true;
    options.inPlaceFallback = true; // a writable Setup.ini in a folder that is not
    return replaceFile(m_fileName, contents, options).ok;
}

} // namespace winscreen
