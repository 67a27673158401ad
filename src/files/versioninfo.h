#pragma once
// The file version of a Windows program, read from the fixed part of its version
// record (VS_FIXEDFILEINFO in the RT_VERSION resource of a PE file), on any system.

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace winscreen {

// The four numbers of a file version, most significant first (2.2.1.0).
using FileVersion = std::array<quint16, 4>;

// Reads the file version out of the bytes of a PE file. Every offset is checked
// against the bytes given: a damaged or hostile file gives nullopt, never a read
// past its end.
std::optional<FileVersion> readFileVersion(QByteArrayView image);

// "a.b.c.d" of the file at path, or "1.0.0.0" when the file, its version record or
// the record's fixed part is missing or damaged.
QString fileVersionText(const QString& path);

} // namespace winscreen
