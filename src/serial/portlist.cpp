/*
 * Helpers behind the port list, used by the platform code that gathers the ports. That code takes
 * each port's words from portDescription, sorts by naturalLess and, on Unix, reads links from
 * simulatorPortFolder whose names follow simulatorLinkName's pattern.
 */
#include "serial/portlist.h"

#include <QDir>
#include <QSerialPortInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace winscreen {

QStringList availablePortNames() {
    QStringList names;
    for (const PortEntry& port : availablePorts())
        names << port.name;
    return names;
}

QString portDescription(const QSerialPortInfo& info) {
    return portDescription(info.description(), info.manufacturer());
}

QString portDescription(const QString& product, const QString& maker) {
    QString text = product;
    // The maker is added only where the product does not name it already: "Adapter" by "Acme"
    // gives "Adapter (Acme)", "Acme Adapter" stays.
    if (!maker.isEmpty() && !text.contains(maker))
        text = text.isEmpty() ? maker : text + QStringLiteral(" (") + maker + u')';
    return text;
}

QString simulatorPortFolder() {
    // Without XDG_RUNTIME_DIR Qt falls back to /tmp/runtime-<user> and warns
    // about it on every look-up; the same folder is taken here without the warning.
    QString runtime;
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // getpwuid gives null for a user without an account entry; the number then stands for the
        // name.
        const passwd* user = ::getpwuid(::geteuid());
        runtime = QDir::tempPath() + QStringLiteral("/runtime-") +
                  (user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid()));
    }
#endif
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("winscreen"));
}

QString simulatorLinkName(qint64 pid, const QList<int>& addresses) {
    QStringList shown;
    for (int a : addresses)
        shown << QString::number(a);
    // The Unix list accepts one to three digits per address, so an empty list, which ends the name
    // in a dash, would hide the port.
    return QStringLiteral("sim-%1-%2").arg(pid).arg(shown.join(u','));
}

bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare by value without converting: strip leading zeros, then length, then text.
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            // Without leading zeros the longer run is the larger number, whatever its length, so
            // nothing can overflow: "2" comes before "10".
            if (da.size() != db.size()) return da.size() < db.size();
            if (const int c = da.compare(db); c != 0) return c < 0;
            // Equal values may differ in length ("07" and "7"), so each index skips its own run.
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // What ends first sorts first; with both at their end this is false, as std::sort needs for
    // equals.
    return (a.size() - i) < (b.size() - j);
}

} // namespace winscreen
