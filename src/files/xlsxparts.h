#pragma once
// The workbook reader's ways into an archive, for the workbook's editor:
// a part whole (within the reader's bound), and where a sheet stands.

#include "base/outcome.h"

#include <QByteArray>
#include <QString>

class QuaZip;

namespace winscreen::xlsxparts {

// One part of the archive, whole, or the reason it cannot be had.
Outcome<QByteArray> part(QuaZip& zip, const QString& path);
// The part of an .xlsx workbook's sheet named (else its first).
Outcome<QString> sheetPart(QuaZip& zip, const QString& sheetName);

} // namespace winscreen::xlsxparts
