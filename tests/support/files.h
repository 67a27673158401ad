#pragma once
// Files a test puts in place and reads back, and the glyph files' text.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace winscreen::test {

// Writes the file whole, making its folder; false when that failed.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// n values "0xHH," counting from first, eight to a line: a glyph file's text.
inline QByteArray glyphValues(int n, int first = 1) {
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        text += "0x" + QByteArray::number((first + i) & 0xFF, 16).toUpper().rightJustified(2, '0') +
                ",";
        if (i % 8 == 7) text += "\r\n";
    }
    return text;
}

// The n bytes those values stand for.
inline QByteArray counting(int n, int first = 1) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((first + i) & 0xFF);
    return b;
}

} // namespace winscreen::test
