#pragma once
// The operator's own file written back (a site sheet mended in the hall
// window): unlike the tool's own files, it belongs to the operator and may
// be shared, so a save keeps everything the file is besides its bytes:
//  - its owner, group, mode, ACL and extended attributes (a new file given
//    them before it takes the old one's place, or, where they cannot all be
//    given, the file written in place after its backup is safe);
//  - every name it has (a hard-linked file is written in place);
//  - a read-only file is refused, never replaced;
//  - the file as it was is kept first: in a backup of its own, a new name
//    each save (NAME.bak.EXT, then NAME.bak-2.EXT ...), never over a file
//    that is there, and never more readable than the file;
//  - a file another program saved since it was read, even at the moment of
//    the replacement, is never lost: the replacement is undone.
// Temporary files carry the process's number; a save killed half-way
// leaves one behind, which the next look at the folder removes.

#include "files/safefile.h"

#include <QByteArray>
#include <QString>

namespace winscreen {

struct SheetFileWrite {
    bool ok = false;
    QString reason;
    // The file the old contents were kept in.
    QString backup;
    // The file had changed since it was read (another program saved it):
    // nothing was written, and the file is as that program left it.
    bool changedMeanwhile = false;
    // Written in place (a hard link, an owner or attributes a new file
    // could not be given) rather than by replacement.
    bool inPlace = false;
};

// The backups' names for the file at path: NAME.bak.EXT, NAME.bak-2.EXT ...
// ("hall.bak.xlsx" beside "hall.xlsx", which opens in the same spreadsheet).
QString backupName(const QString& path, int generation);

// Replaces the file at path with bytes when its contents are still the ones
// whose SHA-256 is expectedDigest; the old contents go to a new backup first.
SheetFileWrite replaceSheetFile(const QString& path, const QByteArray& bytes,
                                const QByteArray& expectedDigest);

// Removes what killed saves left beside the file at path: temporary copies
// of it whose process is gone. Returns how many.
int removeSaveLeftovers(const QString& path);

// LibreOffice's lock file beside the file at path (".~lock.NAME#"): who has
// it open ("li on site-laptop"), or empty when it is not open there.
QString openInLibreOffice(const QString& path);

} // namespace winscreen
