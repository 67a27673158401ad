#include "site/sheetedit.h"

#include "sheets/csv.h"
#include "sheets/sheettext.h"
#include "sheets/xlsx.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>

namespace winscreen::site {

QString backupPathOf(const QString& path) {
    return backupName(path, 1);
}

Outcome<QByteArray> editedSheetText(const QByteArray& bytes, const QList<CellEdit>& edits,
                                    const QList<int>& removedRows) {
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
    if (parsed.rows.isEmpty()) return Failure::failure(Site::tr("it has no rows"));
    QMap<int, QMap<int, QString>> byRow;
    for (const CellEdit& e : edits)
        byRow[e.row][e.column] = e.text;
    const QSet<int> rowsRead(parsed.sheetRows.cbegin(), parsed.sheetRows.cend());
    const QSet<int> removing(removedRows.cbegin(), removedRows.cend());
    for (const int r : removing)
        if (!rowsRead.contains(r)) return Failure::failure(Site::tr("it has no row %1").arg(r));
    for (auto row = byRow.cbegin(); row != byRow.cend(); ++row)
        if (row.key() <= parsed.sheetRows.last() && !rowsRead.contains(row.key()))
            return Failure::failure(Site::tr("it has no row %1").arg(row.key()));
    const auto written = [&](QStringList cells, const QMap<int, QString>& changes) {
        for (auto cell = changes.cbegin(); cell != changes.cend(); ++cell) {
            while (cells.size() <= cell.key())
                cells << QString();
            cells[cell.key()] = cell.value();
        }
        QStringList out;
        for (const QString& cell : cells)
            out << csvCell(cell, text.separator);
        return out.join(text.separator);
    };
    // The length of the line end at a place in the text (0 for none).
    const auto lineEndAt = [&](qsizetype at) -> qsizetype {
        if (at >= text.text.size()) return 0;
        if (text.text[at] == u'\r')
            return at + 1 < text.text.size() && text.text[at + 1] == u'\n' ? 2 : 1;
        return text.text[at] == u'\n' ? 1 : 0;
    };
    // New rows end their lines as the file's first line does.
    const qsizetype firstEnd = parsed.spans.first().second;
    const QString lineEnd =
        lineEndAt(firstEnd) ? text.text.mid(firstEnd, lineEndAt(firstEnd)) : QStringLiteral("\r\n");
    QStringList added; // rows past the file's last, in their order
    for (auto row = byRow.upperBound(parsed.sheetRows.last()); row != byRow.cend(); ++row)
        added << written({}, row.value());

    QString out;
    qsizetype at = 0;
    for (qsizetype i = 0; i < parsed.rows.size(); ++i) {
        const auto [begin, end] = parsed.spans[i];
        const int number = parsed.sheetRows[i];
        const bool last = i == parsed.rows.size() - 1;
        out += QStringView(text.text).mid(at, begin - at);
        if (removing.contains(number)) {
            // Its line goes, with its line end.
            const qsizetype ending = lineEndAt(end);
            at = end + ending;
            if (last) {
                for (const QString& row : added)
                    out += row + lineEnd;
                // The text ended with this row and no line end: it ends so
                // again, without the line end before it.
                if (ending == 0) {
                    if (out.endsWith(u"\r\n"))
                        out.chop(2);
                    else if (out.endsWith(u'\n') || out.endsWith(u'\r'))
                        out.chop(1);
                }
            }
            continue;
        }
        const auto changes = byRow.constFind(number);
        if (changes == byRow.cend())
            out += QStringView(text.text).mid(begin, end - begin);
        else
            out += written(parsed.rows[i], *changes);
        at = end;
        if (last)
            for (const QString& row : added)
                out += lineEnd + row;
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

namespace {

// The number of the last row of the sheet's file as read (the header's when
// it has no other); 0 when it cannot be read.
int lastFileRow(const Sheet& form) {
    if (form.bytes.isEmpty()) return 0;
    if (!form.workbookSheet.isEmpty()) {
        const Outcome<XlsxSheet> read = readXlsx(form.bytes, form.workbookSheet);
        return read && !read->rowNumbers.isEmpty() ? read->rowNumbers.last() : 0;
    }
    const SheetText text = readSheetText(form.bytes);
    const CsvRows rows = parseCsv(text.text, text.separator, MaxSheetRows);
    return rows.sheetRows.isEmpty() ? 0 : rows.sheetRows.last();
}

} // namespace

int nextRowNumber(const CheckedSheet& sheet) {
    int last = lastFileRow(sheet.form);
    for (const CheckedRow& row : sheet.rows)
        if (row.added || last == 0) last = std::max(last, row.row);
    for (const CheckedRow& row : sheet.removed)
        last = std::max(last, row.row);
    return std::max(last, 1) + 1;
}

QString cellReadBackFault(const CheckedSheet& sheet, int rowIndex, int column,
                          const QString& text) {
    if (sheet.form.bytes.isEmpty() || rowIndex < 0 || rowIndex >= sheet.rows.size()) return {};
    // A row added is tried where the file would first have it (in a text,
    // rows after the last are written one after another).
    const int sheetRow = sheet.rows[rowIndex].added && sheet.form.workbookSheet.isEmpty()
                             ? lastFileRow(sheet.form) + 1
                             : sheet.rows[rowIndex].row;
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

Outcome<QStringList> cellsReadBackOtherwise(const CheckedSheet& sheet, const QByteArray& bytes,
                                            QList<int>* rowNumbers) {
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
    // A text's rows move up under a row taken out; a workbook's keep their places.
    const bool placesKept = !sheet.form.workbookSheet.isEmpty();
    for (qsizetype i = 0; i < std::max(sheet.rows.size(), again.rows.size()); ++i) {
        const CheckedRow* shown = i < sheet.rows.size() ? &sheet.rows[i] : nullptr;
        const CheckedRow* read = i < again.rows.size() ? &again.rows[i] : nullptr;
        if (!shown || !read || (placesKept && shown->row != read->row)) {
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
    if (rowNumbers) {
        rowNumbers->clear();
        for (const CheckedRow& row : again.rows)
            *rowNumbers << row.row;
    }
    return differ;
}

SheetSave saveSheet(CheckedSheet& sheet) {
    const auto refused = [&](const QString& why) {
        SheetSave refusal;
        refusal.reason = Site::tr("%1: %2").arg(sheet.path, why);
        return refusal;
    };
    // A row added and left empty is no row: not written, and gone once saved.
    const auto emptyAdded = [](const CheckedRow& row) {
        return row.added && std::all_of(row.cells.cbegin(), row.cells.cend(),
                                        [](const QString& c) { return c.isEmpty(); });
    };
    CheckedSheet written = sheet;
    written.rows.removeIf(emptyAdded);
    const bool textForm = sheet.form.workbookSheet.isEmpty();
    QList<CellEdit> edits;
    QList<int> removedRows;
    for (const CheckedRow& row : written.rows) {
        QList<int> columns(row.changed.cbegin(), row.changed.cend());
        // A row added: in a text every cell, as wide as the header's row
        // (as spreadsheets write one); in a workbook those that hold something.
        if (row.added)
            for (qsizetype c = 0; c < row.cells.size(); ++c)
                if ((textForm || !row.cells[c].isEmpty()) && !columns.contains(int(c)))
                    columns << int(c);
        std::sort(columns.begin(), columns.end());
        for (const int c : columns)
            edits << CellEdit{c, row.row, row.cells.value(c)};
    }
    for (const CheckedRow& row : sheet.removed) {
        if (textForm) {
            removedRows << row.row;
            continue;
        }
        // A workbook's row is emptied where it stands: every cell of the
        // sheet's columns that holds anything (a value, or a formula or a
        // date read as none), a cell under a merge being hidden already.
        for (qsizetype c = 0; c < row.cells.size(); ++c)
            if (!row.underMerge.contains(int(c)) &&
                (!row.cells[c].isEmpty() || row.cellFaults.contains(sheet.header.value(c))))
                edits << CellEdit{int(c), row.row, QString()};
    }
    const bool rowsChanged =
        !sheet.removed.isEmpty() || std::any_of(sheet.rows.cbegin(), sheet.rows.cend(),
                                                [](const CheckedRow& r) { return r.added; });
    if (edits.isEmpty() && removedRows.isEmpty()) {
        // Nothing to write: rows added and left empty simply go.
        const qsizetype before = sheet.rows.size();
        sheet.rows.removeIf(emptyAdded);
        return {true, {}, {}, false, {}, sheet.rows.size() != before};
    }
    const FileRead file = readRegularFile(sheet.path, MaxSheetBytes);
    if (!file.ok())
        return refused(file.status == FileRead::Status::Missing ? Site::tr("no such file")
                                                                : file.reason);
    if (QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256) != sheet.form.digest)
        return refused(Site::tr("the file was changed by another program since it was opened: "
                                "open it again and mend the cells there"));
    const Outcome<QByteArray> bytes =
        textForm ? editedSheetText(file.bytes, edits, removedRows)
                 : editWorkbook(file.bytes, sheet.form.workbookSheet, edits);
    if (!bytes) return refused(bytes.reason());
    if (bytes->size() > MaxSheetBytes)
        return refused(Site::tr("it would be larger than %1 KiB, more than a sheet is read")
                           .arg(MaxSheetBytes / 1024));
    // Read back before anything is written: every cell shown, as shown.
    QList<int> numbers;
    const Outcome<QStringList> differ = cellsReadBackOtherwise(written, *bytes, &numbers);
    if (!differ)
        return refused(
            Site::tr("it would read back refused (%1); nothing was written").arg(differ.reason()));
    if (!differ->isEmpty())
        return refused(Site::tr("it would not read back as the cells shown (%1); nothing was "
                                "written")
                           .arg(differ->join(Site::tr("; "))));
    const SheetFileWrite saved = replaceSheetFile(sheet.path, *bytes, sheet.form.digest);
    if (!saved.ok) {
        if (saved.changedMeanwhile)
            return refused(Site::tr("another program saved the file since it was opened (or at "
                                    "the moment of the save): its file is kept, nothing was "
                                    "written; open it again and mend the cells there"));
        return refused(saved.reason);
    }
    sheet.form.digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    sheet.form.bytes = *bytes;
    sheet.rows = written.rows;
    sheet.removed.clear();
    QHash<int, int> renumbered;
    for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
        CheckedRow& row = sheet.rows[i];
        row.changed.clear();
        row.readAs.clear();
        row.added = false;
        if (const int now = numbers.value(i, row.row); now != row.row) {
            renumbered.insert(row.row, now);
            row.row = now;
            if (row.screen) row.screen->row = now;
            if (row.ownScreen) row.ownScreen->row = now;
        }
    }
    return {true, {}, saved.backup, saved.inPlace, renumbered, rowsChanged};
}

} // namespace winscreen::site
