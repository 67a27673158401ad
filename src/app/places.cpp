#include "app/places.h"

#include "settings/installed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace winscreen {

namespace {

// The user's configuration folder for the tool: $XDG_CONFIG_HOME/winscreen,
// ~/.config/winscreen when that is not set.
QString userConfigFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("winscreen"));
}

} // namespace

Places Places::ofProcess() {
    return {QCoreApplication::applicationDirPath(), QDir::currentPath(), userConfigFolder(), winscreen::installedGlyphFolder()};
}

QString Places::programFile(const QString& name) const {
    const QString beside = QDir(programFolder).filePath(name);
    if (configFolder.isEmpty())
        return beside;
    // A file that is there, even one that cannot be read, stays the one used:
    // the operator put it there.
    if (const QFileInfo there(beside); there.exists() || there.isSymLink())
        return beside;
    if (QFileInfo(programFolder).isWritable())
        return beside;
    return QDir(configFolder).filePath(name);
}

} // namespace winscreen
