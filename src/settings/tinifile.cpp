#include "settings/tinifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace winscreen {

IniWriteError::IniWriteError(const QString& path)
    : PlatformError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path))) {}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(QByteArray s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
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
        if (end > i && s[end - 1] == '\r')
            --end;
        lines.append({i, end, next});
        i = next;
    }
    return lines;
}

// The section name of a "[name]" line, or false.
bool sectionName(const QByteArray& text, QByteArray* name) {
    const QByteArray t = trimmed(text);
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    *name = trimmed(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

// The key and raw value of a "key=value" line, or false.
bool keyValue(const QByteArray& text, QByteArray* key, QByteArray* value) {
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return false;
    *key = trimmed(text.left(eq));
    *value = text.mid(eq + 1);
    return true;
}

struct Location {
    qsizetype sectionLine = -1; // index of the "[section]" line
    qsizetype keyLine = -1;     // index of the key's line
    qsizetype lastLine = -1;    // last non-blank line of the section
};

Location locate(const QByteArray& s, const QList<Line>& lines, const QByteArray& section,
                const QByteArray& key) {
    Location at;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray text = s.mid(lines[i].begin, lines[i].end - lines[i].begin);
        QByteArray name;
        if (sectionName(text, &name)) {
            if (inside)
                break; // the first section of that name is the one used
            inside = sameName(name, section);
            if (inside)
                at.sectionLine = at.lastLine = i;
            continue;
        }
        if (!inside)
            continue;
        if (!trimmed(text).isEmpty())
            at.lastLine = i;
        QByteArray k, v;
        if (at.keyLine < 0 && keyValue(text, &k, &v) && sameName(k, key))
            at.keyLine = i;
    }
    return at;
}

QByteArray readAll(const QString& fileName, bool* exists) {
    QFile f(fileName);
    *exists = f.open(QIODevice::ReadOnly);
    return *exists ? f.readAll() : QByteArray();
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName)) {}

QByteArray TIniFile::valueOf(const QByteArray& contents, const QByteArray& section,
                             const QByteArray& key, bool* found) {
    const QList<Line> lines = splitLines(contents);
    const Location at = locate(contents, lines, section, key);
    *found = at.keyLine >= 0;
    if (!*found)
        return {};
    const Line& l = lines[at.keyLine];
    QByteArray k, v;
    keyValue(contents.mid(l.begin, l.end - l.begin), &k, &v);
    v = trimmed(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const {
    bool exists = false;
    const QByteArray contents = readAll(m_fileName, &exists);
    bool found = false;
    const QByteArray v = exists ? valueOf(contents, section, key, &found) : QByteArray();
    return (found ? v : defaultValue).left(MaxValueBytes);
}

int TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const {
    const QByteArray text = ReadString(section, key, QByteArray());
    // A profile integer is decimal, or hexadecimal after "0x" or "0X"; the "$"
    // that the fields accept is not one ("$80" gives the default).
    const QByteArray digits = text.trimmed();
    const qsizetype at = !digits.isEmpty() && (digits.front() == '+' || digits.front() == '-') ? 1 : 0;
    if (digits.mid(at).startsWith('$'))
        return defaultValue;
    try {
        return strToInt(QString::fromLatin1(text));
    } catch (const ConversionError&) {
        return defaultValue;
    }
}

QByteArray TIniFile::withValue(const QByteArray& contents, const QByteArray& section,
                               const QByteArray& key, const QByteArray& value) {
    const QByteArray entry = key + '=' + value;
    const QList<Line> lines = splitLines(contents);
    const Location at = locate(contents, lines, section, key);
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
    if (lines.isEmpty())
        return newSection;
    insertAfter(lines.size() - 1, newSection);
    return out;
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    bool exists = false;
    const QByteArray contents = readAll(m_fileName, &exists);
    if (!exists && QFileInfo::exists(m_fileName))
        throw IniWriteError(QFileInfo(m_fileName).absoluteFilePath()); // there but unreadable
    if (!store(withValue(contents, section, key, value)))
        throw IniWriteError(QFileInfo(m_fileName).absoluteFilePath());
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int value) {
    WriteString(section, key, QByteArray::number(value));
}

bool TIniFile::store(const QByteArray& contents) {
    // Written to a new file that then takes the old one's place, so a failure
    // half way never leaves a cut settings file behind.
    QSaveFile f(m_fileName);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(contents) != contents.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace winscreen
