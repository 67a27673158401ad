#include "settings/installed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef WINSCREEN_DATA_FROM_BIN
#define WINSCREEN_DATA_FROM_BIN "../share/winscreen"
#endif

namespace winscreen {

QString installedGlyphFolder() {
    const QString folder = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                                               .filePath(QStringLiteral(WINSCREEN_DATA_FROM_BIN "/WinNoPic")));
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace winscreen
