// INI contents of any shape: reads and writes never fail, and a value written
// with a plain section and key reads back unchanged.
#include "settings/tinifile.h"

#include <QList>

#include <cstdlib>

using namespace winscreen;

namespace {
bool plainName(const QByteArray& s) {
    if (s.isEmpty() || s.front() == ' ' || s.back() == ' ' || s.front() == '\t' || s.back() == '\t')
        return false;
    for (char c : s)
        if (c == '[' || c == ']' || c == '=' || c == '\r' || c == '\n' || c == ';' || c == '\t')
            return false;
    return true;
}
// An empty value passes; blanks or tabs at either end, a matching pair of outer quotes and line
// breaks do not.
bool plainValue(const QByteArray& s) {
    if (!s.isEmpty() &&
        (s.front() == ' ' || s.back() == ' ' || s.front() == '\t' || s.back() == '\t'))
        return false;
    // The size test lets a lone quote through, since there front and back are the same character.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return false;
    return !s.contains('\r') && !s.contains('\n');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // section \0 key \0 value \0 contents
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    if (parts.size() < 4) return 0;
    const QByteArray &section = parts[0], &key = parts[1], &value = parts[2];
    // Only the first three NULs separate fields; later ones belong to the contents, so
    // s\0k\0v\0a\0b gives the contents a\0b.
    const QByteArray contents = parts.mid(3).join('\0');
    bool found = false;
    // The result is ignored: this read only runs the parser over the raw contents, whatever the
    // names.
    TIniFile::valueOf(contents, section, key, &found);
    const QByteArray written = TIniFile::withValue(contents, section, key, value);
    // Names and values that are not plain have still been through the write above; only the
    // read-back comparison is skipped for them.
    if (plainName(section) && plainName(key) && plainValue(value)) {
        bool back = false;
        const QByteArray read = TIniFile::valueOf(written, section, key, &back);
        if (!back || read != value) std::abort();
    }
    return 0;
}
