#include "app/places.h"

#include "settings/installed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace winscreen {

QString userConfigFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("winscreen"));
}

Places Places::ofProcess() {
    return {QCoreApplication::applicationDirPath(), QDir::currentPath(), userConfigFolder(), winscreen::installedGlyphFolder()};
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
