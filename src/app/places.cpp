#include "app/places.h"

#include "settings/installed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace winscreen {

namespace {

const QString SettingsName = QStringLiteral("Setup.ini");

QString toolFolder(const QString& base) {
    return QDir(base).filePath(QStringLiteral("winscreen"));
}

// A file counts as there when anything stands in its place, even something
// that cannot be read: the one who put it there meant it, and the reader
// tells what is wrong with it.
bool standsThere(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

Places Places::installed(QString program, QString work, QString userConfig, QString userData,
                         QStringList defaultConfigs, QString glyphs) {
    Places places(std::move(program), std::move(work));
    places.configFolder = std::move(userConfig);
    places.dataFolder = std::move(userData);
    places.defaultConfigFolders = std::move(defaultConfigs);
    places.installedGlyphFolder = std::move(glyphs);
    return places;
}

Places Places::ofProcess() {
    const QString program = QCoreApplication::applicationDirPath();
    const QString work = QDir::currentPath();
    if (!isInstalledTree()) return {program, work};
    // The first configuration location is the user's own, the rest are the
    // site's ($XDG_CONFIG_DIRS); the same for the data folder.
    QStringList configs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString userConfig =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    configs.removeAll(userConfig);
    QStringList defaults;
    for (const QString& folder : std::as_const(configs))
        defaults.append(toolFolder(folder));
    return installed(
        program, work, toolFolder(userConfig),
        toolFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)), defaults,
        winscreen::installedGlyphFolder());
}

QString Places::settingsFile() const {
    if (!isInstalled()) return QDir(programFolder).filePath(SettingsName);
    const QString own = settingsSaveFile();
    if (standsThere(own)) return own;
    const QString site = settingsSaveTemplate();
    return site.isEmpty() ? own : site;
}

QString Places::settingsSaveFile() const {
    return QDir(isInstalled() ? configFolder : programFolder).filePath(SettingsName);
}

QString Places::settingsSaveTemplate() const {
    if (!isInstalled() || standsThere(settingsSaveFile())) return {};
    for (const QString& folder : defaultConfigFolders) {
        const QString path = QDir(folder).filePath(SettingsName);
        if (standsThere(path)) return path;
    }
    return {};
}

QString Places::versionFile() const {
    // An installed copy has no version record of its own beside the program;
    // one the user keeps with the settings is read.
    return QDir(isInstalled() ? configFolder : programFolder)
        .filePath(QStringLiteral("Kivolux.exe"));
}

QStringList Places::glyphFolders() const {
    QStringList folders{
        QDir(isInstalled() ? dataFolder : workFolder).filePath(QStringLiteral("WinNoPic"))};
    if (!installedGlyphFolder.isEmpty()) folders.append(installedGlyphFolder);
    return folders;
}

QString Places::glyphCopyFile() const {
    return QDir(isInstalled() ? dataFolder : workFolder).filePath(QStringLiteral("test1.bin"));
}

} // namespace winscreen
