/*
 * Derives the data folder from the executable's own place, so a program in /opt/x/bin looks in
 * /opt/x/share/winscreen by default, and the glyph folders depend on what is found there.
 */
#include "settings/installed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef WINSCREEN_DATA_FROM_BIN
#define WINSCREEN_DATA_FROM_BIN "../share/winscreen"
#endif

namespace winscreen {

namespace {

QString installedDataFolder() {
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(WINSCREEN_DATA_FROM_BIN)));
}

} // namespace

bool isInstalledTree() {
    return QFileInfo(installedDataFolder()).isDir();
}

QString userGlyphFolder() {
    if (!isInstalledTree()) return {};
    // This path is returned whether or not the folder exists, unlike installedGlyphFolder(), which
    // checks.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("winscreen/WinNoPic"));
}

QString installedGlyphFolder() {
    const QString folder = QDir(installedDataFolder()).filePath(QStringLiteral("WinNoPic"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace winscreen
