#include "site/sheetedit.h"

#include "text/csv.h"
#include "text/sheettext.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace winscreen::site {

QString backupPathOf(const QString& path) {
    const QFileInfo file(path);
    const QString name =
        file.suffix().isEmpty()
            ? file.fileName() + QStringLiteral(".bak")
            : QStringLiteral("%1.bak.%2").arg(file.completeBaseName(), file.suffix());
    // Beside it, named as the path names it ("hall.bak.csv" for "hall.csv").
    return path.left(path.size() - file.fileName().size()) + name;
}

Outcome<QByteArray> editedSheetText(const QByteArray& bytes, const QList<CellEdit>& edits) {
    using Failure = Outcome<QByteArray>;
    SheetText text = readSheetText(bytes);
    // Written again, every other row keeps its bytes only when the whole
    // file is text in its encoding.
    if (sheetTextBytes(text) != bytes)
        return Failure::failure(Site::tr("it holds bytes that are no text in its encoding: save it "
                                         "again from the spreadsheet"));
    const CsvRows parsed = parseCsv(text.text, text.separator, MaxSheetRows);
    if (parsed.fault)
        return Failure::failure(Site::tr("its quotes do not close where they should"));
    QMap<int, QMap<int, QString>> byRow;
    for (const CellEdit& e : edits)
        byRow[e.row][e.column] = e.text;
    QString out;
    qsizetype at = 0;
    for (auto row = byRow.cbegin(); row != byRow.cend(); ++row) {
        const int i = row.key() - 1;
        if (i < 0 || i >= parsed.rows.size())
            return Failure::failure(Site::tr("it has no row %1").arg(row.key()));
        QStringList cells = parsed.rows[i];
        for (auto cell = row->cbegin(); cell != row->cend(); ++cell) {
            while (cells.size() <= cell.key())
                cells << QString();
            cells[cell.key()] = cell.value();
        }
        QStringList written;
        for (const QString& cell : cells)
            written << csvCell(cell, text.separator);
        const auto [begin, end] = parsed.spans[i];
        out += QStringView(text.text).mid(at, begin - at);
        out += written.join(text.separator);
        at = end;
    }
    out += QStringView(text.text).mid(at);
    // A file of plain ASCII was read as UTF-8, and a spreadsheet on a Chinese
    // desktop would read it as its code page: Chinese written into it takes
    // the mark that every spreadsheet reads as UTF-8.
    const auto ascii = [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (text.encoding == SheetText::Encoding::Utf8 && ascii(text.text) && !ascii(out))
        text.encoding = SheetText::Encoding::Utf8WithMark;
    text.text = out;
    return sheetTextBytes(text);
}

FileWrite saveSheet(CheckedSheet& sheet) {
    const auto refused = [&](const QString& why) {
        return FileWrite{false, Site::tr("%1: %2").arg(sheet.path, why)};
    };
    QList<CellEdit> edits;
    for (const CheckedRow& row : sheet.rows) {
        QList<int> columns(row.changed.cbegin(), row.changed.cend());
        std::sort(columns.begin(), columns.end());
        for (const int c : columns)
            edits << CellEdit{c, row.row, row.cells.value(c)};
    }
    if (edits.isEmpty()) return {};
    const FileRead file = readRegularFile(sheet.path, MaxSheetBytes);
    if (!file.ok())
        return refused(file.status == FileRead::Status::Missing ? Site::tr("no such file")
                                                                : file.reason);
    if (QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256) != sheet.form.digest)
        return refused(Site::tr("the file was changed by another program since it was opened: "
                                "open it again and mend the cells there"));
    const Outcome<QByteArray> bytes =
        sheet.form.workbookSheet.isEmpty()
            ? editedSheetText(file.bytes, edits)
            : editWorkbook(file.bytes, sheet.form.workbookSheet, edits);
    if (!bytes) return refused(bytes.reason());
    if (bytes->size() > MaxSheetBytes)
        return refused(Site::tr("it would be larger than %1 KiB, more than a sheet is read")
                           .arg(MaxSheetBytes / 1024));
    const QString backup = backupPathOf(sheet.path);
    if (const FileWrite kept = replaceFile(backup, file.bytes, WriteOptions{false, false});
        !kept.ok)
        return refused(Site::tr("the old file could not be kept as %1 (%2); nothing was written")
                           .arg(backup, kept.reason));
    if (const FileWrite written = replaceFile(sheet.path, *bytes, WriteOptions{}); !written.ok)
        return refused(written.reason);
    // Read back as the hall window reads it: every cell shown, as shown.
    CheckedSheet again;
    try {
        again = checkSheet(sheet.path, sheet.glyphFolders, sheet.form.workbookSheet);
    } catch (const Refusal& r) {
        return refused(Site::tr("written, but it reads back refused (%1); the old file is %2")
                           .arg(r.message, backup));
    }
    bool same = again.header == sheet.header && again.rows.size() == sheet.rows.size();
    for (qsizetype i = 0; same && i < sheet.rows.size(); ++i)
        same = again.rows[i].row == sheet.rows[i].row && again.rows[i].cells == sheet.rows[i].cells;
    if (!same)
        return refused(Site::tr("written, but it does not read back as the cells shown; the old "
                                "file is %1")
                           .arg(backup));
    sheet.form.digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    for (CheckedRow& row : sheet.rows)
        row.changed.clear();
    return {};
}

} // namespace winscreen::site
