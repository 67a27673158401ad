#pragma once
// The workbook reader's ways into an archive, for the workbook's editor:
// a part whole (within the reader's bound), where a sheet stands, a cell's
// place, and the OpenDocument namespaces a spreadsheet's content is written in.

#include "base/outcome.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringView>

class QuaZip;

namespace winscreen::xlsxparts {

// One part of the archive, whole, or the reason it cannot be had.
Outcome<QByteArray> part(QuaZip& zip, const QString& path);
// The part of an .xlsx workbook's sheet named (else its first).
Outcome<QString> sheetPart(QuaZip& zip, const QString& sheetName);
// "C7" as (column 2, row 6); (-1, -1) for anything else.
QPoint cellPlace(QStringView reference);

inline const QString OdsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
inline const QString OdsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
inline const QString OdsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

} // namespace winscreen::xlsxparts
