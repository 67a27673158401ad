#pragma once
// Where the window finds its files.
//  - "Setup.ini" and "Kivolux.exe": beside the executable when the file is there
//    or that folder can be written (a build tree, a portable copy); otherwise,
//    as for a program installed in a system folder, in the user's configuration
//    folder (~/.config/winscreen).
//  - The glyph folder "WinNoPic": in the working folder; a glyph file missing
//    there is taken from the glyph folder installed with the program.
//  - "test1.bin": in the working folder.

#include <QString>

#include <utility>

namespace winscreen {

struct Places {
    Places(QString program, QString work, QString config = {}, QString glyphs = {})
        : programFolder(std::move(program)), workFolder(std::move(work)), configFolder(std::move(config)),
          installedGlyphFolder(std::move(glyphs)) {}

    QString programFolder;
    QString workFolder;
    // Empty: the program's files are always beside the executable.
    QString configFolder;
    // Empty: no installed glyph folder.
    QString installedGlyphFolder;

    // The running executable's folder, the current working folder, the user's
    // configuration folder and the glyph folder installed beside the program.
    static Places ofProcess();

    // The path of one of the program's own files ("Setup.ini", "Kivolux.exe").
    QString programFile(const QString& name) const;
};

} // namespace winscreen
