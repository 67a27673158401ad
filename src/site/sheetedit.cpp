#include "site/sheetedit.h"

#include "sheets/csv.h"
#include "sheets/sheettext.h"
#include "sheets/xlsx.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <algorithm>

namespace winscreen::site {

QString backupPathOf(const QString& path) {
    return backupName(path, 1);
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
        const qsizetype i = parsed.sheetRows.indexOf(row.key());
        if (i < 0) return Failure::failure(Site::tr("it has no row %1").arg(row.key()));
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

QString cellReadBackFault(const CheckedSheet& sheet, int rowIndex, int column,
                          const QString& text) {
    if (sheet.form.bytes.isEmpty() || rowIndex < 0 || rowIndex >= sheet.rows.size()) return {};
    const int sheetRow = sheet.rows[rowIndex].row;
    // A text given back the value it was read with needs no trial.
    const QList<CellEdit> edit{CellEdit{column, sheetRow, text}};
    QString got, refused;
    if (!sheet.form.workbookSheet.isEmpty()) {
        const Outcome<QByteArray> bytes =
            editWorkbook(sheet.form.bytes, sheet.form.workbookSheet, edit);
        if (!bytes) return bytes.reason();
        const Outcome<XlsxSheet> read = readXlsx(*bytes, sheet.form.workbookSheet);
        if (!read) return read.reason();
        const qsizetype at = read->rowNumbers.indexOf(sheetRow);
        if (at >= 0) {
            got = read->rows[at].value(column);
            refused = read->refused.value(QPoint(column, int(at)));
        }
    } else {
        const Outcome<QByteArray> bytes = editedSheetText(sheet.form.bytes, edit);
        if (!bytes) return bytes.reason();
        const SheetText read = readSheetText(*bytes);
        const CsvRows rows = parseCsv(read.text, read.separator, MaxSheetRows);
        const qsizetype at = rows.sheetRows.indexOf(sheetRow);
        if (at >= 0) got = rows.rows[at].value(column);
    }
    if (!refused.isEmpty())
        return Site::tr("it would be read back as no plain value: %1").arg(refused);
    if (got != text) return Site::tr("it would be read back as '%1'").arg(got);
    return {};
}

Outcome<QStringList> cellsReadBackOtherwise(const CheckedSheet& sheet, const QByteArray& bytes) {
    // A copy with the sheet's own extension, where only this process looks.
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("winscreen-check-XXXXXX.") +
                                              QFileInfo(sheet.path).suffix()));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return Outcome<QStringList>::failure(copy.errorString());
    CheckedSheet again;
    try {
        again = checkSheet(copy.fileName(), sheet.glyphFolders, sheet.form.workbookSheet);
    } catch (const Refusal& r) {
        return Outcome<QStringList>::failure(
            QString(r.message).replace(copy.fileName(), QFileInfo(sheet.path).fileName()));
    }
    QStringList differ;
    if (again.header != sheet.header) differ << Site::tr("the header");
    for (qsizetype i = 0; i < std::max(sheet.rows.size(), again.rows.size()); ++i) {
        const CheckedRow* shown = i < sheet.rows.size() ? &sheet.rows[i] : nullptr;
        const CheckedRow* read = i < again.rows.size() ? &again.rows[i] : nullptr;
        if (!shown || !read || shown->row != read->row) {
            differ << Site::tr("row %1").arg(shown ? shown->row : read->row);
            continue;
        }
        for (qsizetype c = 0; c < std::max(shown->cells.size(), read->cells.size()); ++c)
            if (shown->cells.value(c) != read->cells.value(c))
                differ << Site::tr("row %1, column %2 (would read back as '%3')")
                              .arg(shown->row)
                              .arg(sheet.form.columnWords(sheet.header.value(c)),
                                   read->cells.value(c));
    }
    return differ;
}

SheetSave saveSheet(CheckedSheet& sheet) {
    const auto refused = [&](const QString& why) {
        return SheetSave{false, Site::tr("%1: %2").arg(sheet.path, why), {}, false};
    };
    QList<CellEdit> edits;
    for (const CheckedRow& row : sheet.rows) {
        QList<int> columns(row.changed.cbegin(), row.changed.cend());
        std::sort(columns.begin(), columns.end());
        for (const int c : columns)
            edits << CellEdit{c, row.row, row.cells.value(c)};
    }
    if (edits.isEmpty()) return {true, {}, {}, false};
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
    // Read back before anything is written: every cell shown, as shown.
    const Outcome<QStringList> differ = cellsReadBackOtherwise(sheet, *bytes);
    if (!differ)
        return refused(
            Site::tr("it would read back refused (%1); nothing was written").arg(differ.reason()));
    if (!differ->isEmpty())
        return refused(Site::tr("it would not read back as the cells shown (%1); nothing was "
                                "written")
                           .arg(differ->join(QStringLiteral("; "))));
    const SheetFileWrite written = replaceSheetFile(sheet.path, *bytes, sheet.form.digest);
    if (!written.ok) {
        if (written.changedMeanwhile)
            return refused(Site::tr("another program saved the file since it was opened (or at "
                                    "the moment of the save): its file is kept, nothing was "
                                    "written; open it again and mend the cells there"));
        return refused(written.reason);
    }
    sheet.form.digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    sheet.form.bytes = *bytes;
    for (CheckedRow& row : sheet.rows) {
        row.changed.clear();
        row.readAs.clear();
    }
    return {true, {}, written.backup, written.inPlace};
}

} // namespace winscreen::site
