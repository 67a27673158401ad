/*
 * Names a sheet's backup by putting a numbered mark before the last extension, in the same folder.
 */
#include "files/sheetfile.h"

#include <QFileInfo>

namespace winscreen {

QString backupName(const QString& path, int generation) {
    const QFileInfo file(path);
    const QString mark =
        generation > 1 ? QStringLiteral(".bak-%1").arg(generation) : QStringLiteral(".bak");
    // Generation 3 of "a.b.xlsx" is "a.b.bak-3.xlsx"; without a suffix the mark ends the name.
    const QString name = file.suffix().isEmpty()
                             ? file.fileName() + mark
                             : file.completeBaseName() + mark + u'.' + file.suffix();
    return path.left(path.size() - file.fileName().size()) + name;
}

} // namespace winscreen
