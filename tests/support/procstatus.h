#pragma once
// The process's own memory figures from /proc/self/status, in KiB.

#include <QFile>

namespace winscreen::test {

// A field such as "VmRSS" (resident now) or "VmHWM" (the peak); -1 when unknown.
inline qint64 procStatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').front().toLongLong();
    return -1;
}

} // namespace winscreen::test
