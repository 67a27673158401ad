#pragma once
// Where the window finds its files. Two kinds of copy:
//  - a copy run where it was built or unpacked by hand: "Setup.ini" and
//    "Kivolux.exe" beside the executable, the glyph folder "WinNoPic" and the
//    glyph copy "test1.bin" in the working folder (as on Windows);
//  - an installed copy (the program in a bin/ folder with share/winscreen
//    beside it): nothing is ever written beside the program, whoever runs it.
//    "Setup.ini" is the user's ($XDG_CONFIG_HOME/winscreen); until the user
//    has one, the first of $XDG_CONFIG_DIRS/winscreen/Setup.ini
//    (/etc/xdg/winscreen) is read as the site's default and a save starts from
//    it. "WinNoPic" and "test1.bin" are in the user's data folder
//    ($XDG_DATA_HOME/winscreen); a glyph missing there comes from the glyph
//    folder installed with the program.

#include <QString>
#include <QStringList>

#include <utility>

namespace winscreen {

struct Places {
    // A copy that keeps its files beside itself and in the working folder.
    Places(QString program, QString work)
        : programFolder(std::move(program))
        , workFolder(std::move(work)) {}

    // An installed copy: the user's configuration and data folders (…/winscreen),
    // the site's default configuration folders, first first, and the installed
    // glyph folder (empty: none).
    static Places installed(QString program, QString work, QString userConfig, QString userData,
                            QStringList defaultConfigs, QString glyphs);

    // The running executable's places: installed when share/winscreen stands
    // beside its bin/ folder, as built otherwise.
    static Places ofProcess();

    bool isInstalled() const { return !configFolder.isEmpty(); }

    // The settings file read at start: the user's own, else the site's
    // default, else the user's (missing) one.
    QString settingsFile() const;
    // The settings file a save writes, and the file it starts from when that
    // one is not there yet (empty: none; the save starts from nothing).
    QString settingsSaveFile() const;
    QString settingsSaveTemplate() const;
    // The version record "Kivolux.exe".
    QString versionFile() const;
    // The glyph folders looked in, first first.
    QStringList glyphFolders() const;
    // Where the copy of an uploaded glyph goes.
    QString glyphCopyFile() const;

    QString programFolder;
    QString workFolder;
    // Empty for a copy as built; the rest is then unused.
    QString configFolder;
    QString dataFolder;
    QStringList defaultConfigFolders;
    QString installedGlyphFolder;
};

} // namespace winscreen
