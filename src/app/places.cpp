#include "app/places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef WINSCREEN_DATA_FROM_BIN
#define WINSCREEN_DATA_FROM_BIN "../share/winscreen"
#endif

namespace winscreen {

QString userConfigFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("winscreen"));
}

Places Places::ofProcess() {
    const QString program = QCoreApplication::applicationDirPath();
    // The data folder is found from the executable's own folder, so an
    // installed tree works wherever it was unpacked (a staging folder, /opt).
    const QString glyphs = QDir::cleanPath(QDir(program).filePath(
        QStringLiteral(WINSCREEN_DATA_FROM_BIN "/WinNoPic")));
    return {program, QDir::currentPath(), userConfigFolder(),
            QFileInfo(glyphs).isDir() ? glyphs : QString()};
}

QString Places::programFile(const QString& name) const {
    const QString beside = QDir(programFolder).filePath(name);
    if (configFolder.isEmpty())
        return beside;
    // A file that is there, even one that cannot be read, stays the one used:
    // the operator put it there.
    if (QFileInfo(beside).exists() || QFileInfo(beside).isSymLink())
        return beside;
    if (QFileInfo(programFolder).isWritable())
        return beside;
    return QDir(configFolder).filePath(name);
}

} // namespace winscreen
