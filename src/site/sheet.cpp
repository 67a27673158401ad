#include "site/sheet.h"

#include <QSet>

#include <algorithm>

#include "site/columns.h"
#include "site/rowresult.h"
#include "site/sheetedit.h"

#include "files/safefile.h"
#include "link/fields.h"
#include "link/portwords.h"
#include "rules/requests.h"
#include "serial/hostlookup.h"
#include "serial/portopen.h"
#include "serial/transport.h"
#include "sheets/csv.h"
#include "sheets/xlsx.h"
#include "text/escape.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QThread>

namespace winscreen::site {

namespace {

// Why a cell longer than a frame can hold is refused.
QString tooLongWords() {
    return Site::tr("longer than %1 characters").arg(MaxCellChars);
}

} // namespace

Refusal cellRefusal(const QString& sheet, int row, const QString& column, const QString& why) {
    return Refusal{Site::tr("%1, row %2, column %3: %4")
                       .arg(sheet)
                       .arg(row)
                       .arg(columnWithoutColon(column), why)};
}

namespace {

// A row of the sheet as a screen to set up; every refused cell in faults
// (then the screen is of no use).
Screen screenOf(int rowNumber, const QHash<QString, QString>& cells, const QStringList& folders,
                FieldFaults& faults) {
    const auto cell = [&](const QString& name) { return cells.value(name).trimmed(); };
    Screen s;
    s.row = rowNumber;
    for (const SheetColumn& column : sheetColumns())
        if (const auto c = cells.constFind(column.name); c != cells.cend())
            s.cells.append({column.name, *c});
    s.port = cell(QStringLiteral("port"));
    if (isNetworkPort(s.port) && !networkAddressOf(s.port))
        faults.add({QStringLiteral("port"),
                    Site::tr("'%1' is not a server: tcp://HOST:PORT or rfc2217://HOST:PORT, the "
                             "port 1-65535 in plain digits")
                        .arg(s.port)});
    const auto integer = [&](const char* column, const QString& text, FieldRange range) {
        return checkedOr(&faults, range.low,
                         [&] { return checkedInteger(QLatin1String(column), text, range); });
    };
    s.address = cell(QStringLiteral("address"));
    if (s.address.isEmpty())
        faults.add({QStringLiteral("address"), QStringLiteral("empty")});
    else
        s.addressValue = integer("address", s.address, AddressRange);
    s.newAddress = cell(QStringLiteral("new-address"));
    const bool newAddressGiven = !s.newAddress.isEmpty();
    // Where the glyph and the texts go: the new address, else the screen's own.
    if (newAddressGiven) {
        s.targetValue = integer("new-address", s.newAddress, AddressRange);
    } else {
        s.newAddress = s.address;
        s.targetValue = s.addressValue;
    }
    // An empty cell gives the rule's default.
    const auto given = [&](const QString& name) -> std::optional<QString> {
        const QString value = cell(name);
        return value.isEmpty() ? std::nullopt : std::optional(value);
    };
    if (newAddressGiven) s.parameters = checkedParameters(given, &faults);

    const QString window = cell(QStringLiteral("window"));
    const QString glyphKind = cell(QStringLiteral("glyph-kind"));
    WindowNumberSize uploaded = WindowNumberSize::None;
    if (!glyphKind.isEmpty() && !window.isEmpty() && window != QLatin1String("0")) {
        const int kind = checkedOr(&faults, -1, [&] {
            return checkedCode(QStringLiteral("glyph-kind"), glyphKind, GlyphKindRange);
        });
        const int number = integer("window", window, {1, WindowNumberRange.high});
        if (kind >= 0) {
            s.glyph = checkedGlyphFile(folders, kind, window, &faults);
            uploaded = windowNumberSizeOf(GlyphSize(kind));
        }
        s.glyphAddress = quint8(s.targetValue);
        s.glyphWindow = quint8(number);
        const QString colour = cell(QStringLiteral("window-colour"));
        s.glyphColour = quint8(checkedOr(&faults, ColourRange.low, [&] {
            return checkedCode(QStringLiteral("window-colour"),
                               colour.isEmpty() ? QStringLiteral("1") : colour, ColourRange);
        }));
    }
    for (const TextLine& column : TextLines) {
        const QString text = cells.value(QLatin1String(column.name));
        if (text.isEmpty()) continue;
        // The texts go to the new address; after a glyph upload the window
        // keeps room for it, as the window does.
        const GivenValues textGiven = [&](const QString& name) -> std::optional<QString> {
            if (name == QLatin1String("address")) return QString::number(s.targetValue);
            if (name == QLatin1String("window-kind") && cell(name).isEmpty())
                return QString::number(boxIndexOf(uploaded));
            return given(name);
        };
        s.texts << checkedMessage(TextToSend{column.command, QLatin1String(column.name), text},
                                  textGiven, &faults);
    }
    return s;
}

} // namespace

QList<RowFault> repeatedScreens(const QString& sheet, const QList<const Screen*>& screens) {
    // Each address a row claims (its screen's, and the new one it gives),
    // by the first row that claims it: one look-up a row, however long the sheet.
    struct Claim {
        int value, row;
        const char* what;
        qsizetype order;
    };
    QHash<int, Claim> claims;
    QList<RowFault> faults;
    for (const Screen* screen : screens) {
        const Screen& s = *screen;
        const int address = s.addressValue, target = s.targetValue;
        const auto byAddress = claims.constFind(address);
        const auto byTarget = target != address ? claims.constFind(target) : claims.cend();
        const Claim* c = nullptr;
        if (byAddress != claims.cend()) c = &*byAddress;
        if (byTarget != claims.cend() && (!c || byTarget->order < c->order)) c = &*byTarget;
        if (c) {
            // Its claims would repeat the fault in the rows after it: none are made.
            const QString column =
                c->value == address ? QStringLiteral("address") : QStringLiteral("new-address");
            faults << RowFault{
                s.row, column,
                Site::tr("row %1 names the screen at %2 too").arg(c->row).arg(c->value),
                Site::tr(
                    "%1: rows %2 and %3 both name the screen at %4 (%5 in row %2, %6 in row %3)")
                    .arg(sheet)
                    .arg(c->row)
                    .arg(s.row)
                    .arg(c->value)
                    .arg(QLatin1String(c->what), column)};
            continue;
        }
        claims.insert(address, Claim{address, s.row, "address", claims.size()});
        if (target != address)
            claims.insert(target, Claim{target, s.row, "new-address", claims.size()});
    }
    return faults;
}

Language Sheet::language() const {
    for (const QString& name : columnNames)
        for (const QChar c : name)
            if (c.unicode() >= 0x2E80) return Language::Chinese;
    return Language::English;
}

QString Sheet::formWords(std::optional<Language> language) const {
    // In the program's language, or the one asked for (the hall window's Chinese).
    const auto say = [language](const char* source) {
        return language ? siteWords(*language, source) : Site::tr(source);
    };
    if (!workbookSheet.isEmpty())
        return opendocument ? say(QT_TRANSLATE_NOOP("winscreen::site::Site",
                                                    "an .ods spreadsheet, sheet '%1'"))
                                  .arg(workbookSheet)
                            : say(QT_TRANSLATE_NOOP("winscreen::site::Site",
                                                    "an .xlsx workbook, sheet '%1'"))
                                  .arg(workbookSheet);
    QString encodingWords;
    switch (encoding) {
    case SheetText::Encoding::Utf8:
        encodingWords = say(QT_TRANSLATE_NOOP("winscreen::site::Site", "UTF-8"));
        break;
    case SheetText::Encoding::Utf8WithMark:
        encodingWords =
            say(QT_TRANSLATE_NOOP("winscreen::site::Site", "UTF-8 with a byte-order mark"));
        break;
    case SheetText::Encoding::Utf16LeWithMark:
        encodingWords = say(QT_TRANSLATE_NOOP("winscreen::site::Site",
                                              "UTF-16 (little-endian, with a byte-order mark)"));
        break;
    case SheetText::Encoding::Utf16BeWithMark:
        encodingWords = say(QT_TRANSLATE_NOOP("winscreen::site::Site",
                                              "UTF-16 (big-endian, with a byte-order mark)"));
        break;
    case SheetText::Encoding::Gb18030:
        encodingWords = say(
            QT_TRANSLATE_NOOP("winscreen::site::Site", "GB18030 (not UTF-8, no byte-order mark)"));
        break;
    }
    return separator == u'\t'
               ? say(QT_TRANSLATE_NOOP("winscreen::site::Site", "%1, cells separated by tabs"))
                     .arg(encodingWords)
               : say(QT_TRANSLATE_NOOP("winscreen::site::Site", "%1, cells separated by commas"))
                     .arg(encodingWords);
}

namespace {

// A sheet's cells as read, before any row is checked; the whole sheet refused
// (the file, its form, its header) throws.
struct SheetCells {
    Sheet form;
    QStringList header;                // lower case, trimmed
    QList<QStringList> rows;           // after the header
    QList<int> rowNumbers;             // each row's number in the sheet
    QHash<QPoint, QString> cellFaults; // a workbook's cells that are no plain value (y: 0 the first
                                       // row after the header)
    QSet<QPoint> underMerge;           // the cells merged cells cover (y as above)

    QHash<QString, QString> cellsOf(int i) const {
        QHash<QString, QString> cells;
        for (int c = 0; c < header.size(); ++c)
            cells.insert(header[c], rows[i].value(c));
        return cells;
    }
};

// Why a text breaks the quoting rules, where the cell at fault begins.
QString csvFaultWords(CsvFault::Kind kind) {
    switch (kind) {
    case CsvFault::Kind::QuoteInside:
        return Site::tr("a quote inside a cell that does not begin with one: quote the whole cell "
                        "(\"...\") or take the quote out");
    case CsvFault::Kind::TextAfterQuote:
        return Site::tr("more text after the closing quote of a quoted cell");
    case CsvFault::Kind::Unclosed:
        return Site::tr("a quote opens this cell and nothing closes it: the rest of the file would "
                        "be one cell");
    }
    return {};
}

// A column's name as the sheet has it, for a message: its header cell
// (control characters escaped, at most 40 characters), or its letter.
QString columnWords(const QStringList& header, int column) {
    const QString name = escapedControls(header.value(column).trimmed());
    if (name.isEmpty()) return xlsxColumnName(column);
    return name.size() > 40 ? name.left(40) + QStringLiteral("…") : name;
}

SheetCells readCells(const QString& sheet, const QString& workbookSheet) {
    const FileRead file = readRegularFile(sheet, MaxSheetBytes);
    if (!file.ok())
        throw Refusal{QStringLiteral("%1: %2").arg(sheet, file.status == FileRead::Status::Missing
                                                              ? Site::tr("no such file")
                                                              : file.reason)};
    if (looksLikeLegacyWorkbook(file.bytes))
        throw Refusal{Site::tr("%1: an Excel 97-2003 .xls or an encrypted workbook: save it as "
                               ".xlsx without a password")
                          .arg(sheet)};
    SheetCells read;
    read.form.digest = QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256);
    read.form.bytes = file.bytes;
    QList<QStringList>& rows = read.rows;
    QHash<QPoint, QString> cellFaults; // as the workbook numbers them: y 0 the header
    if (looksLikeXlsx(file.bytes)) {
        Outcome<XlsxSheet> workbook = readXlsx(file.bytes, workbookSheet);
        if (!workbook) throw Refusal{QStringLiteral("%1: %2").arg(sheet, workbook.reason())};
        read.form.workbookSheet = workbook->name;
        read.form.opendocument = workbook->form == XlsxSheet::Form::Ods;
        read.form.workbookSheets = workbook->sheetNames;
        rows = workbook->rows;
        read.rowNumbers = workbook->rowNumbers;
        cellFaults = workbook->refused;
        for (const QPoint& at : workbook->underMerge)
            if (at.y() > 0) read.underMerge.insert(QPoint(at.x(), at.y() - 1));
    } else {
        if (!workbookSheet.isEmpty())
            throw Refusal{
                Site::tr("%1: --sheet names a workbook's sheet, and this is no .xlsx workbook")
                    .arg(sheet)};
        const SheetText text = readSheetText(file.bytes);
        // No text form of a sheet holds a NUL: these are some program's bytes.
        if (text.text.contains(QChar(u'\0')))
            throw Refusal{Site::tr("%1: not a sheet (a CSV or tab-separated text, or an .xlsx "
                                   "workbook): it holds binary bytes")
                              .arg(sheet)};
        read.form.encoding = text.encoding;
        read.form.separator = text.separator;
        // At most MaxSheetRows rows, the header counted, as a workbook's.
        CsvRows parsed = parseCsv(text.text, text.separator, MaxSheetRows);
        if (parsed.fault) {
            const CsvFault& f = *parsed.fault;
            const QString column =
                f.row > 1 ? columnWords(parsed.rows.value(0), f.column) : xlsxColumnName(f.column);
            throw cellRefusal(sheet, f.row, column, csvFaultWords(f.kind));
        }
        rows = std::move(parsed.rows);
        if (parsed.moreRows)
            throw Refusal{Site::tr("%1: more than %2 rows").arg(sheet).arg(MaxSheetRows)};
        // Numbered as the spreadsheet shows them, empty lines counted.
        read.rowNumbers = parsed.sheetRows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].size() > MaxSheetColumns)
                throw Refusal{Site::tr("%1, row %2: more than %3 columns")
                                  .arg(sheet)
                                  .arg(read.rowNumbers[i])
                                  .arg(MaxSheetColumns)};
        }
    }
    if (rows.isEmpty()) throw Refusal{Site::tr("%1: empty").arg(sheet)};
    // A cell longer than any frame can hold is refused as a cell, and cut
    // before any work is done on its characters.
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c)
            if (rows[i][c].size() > MaxCellChars) {
                rows[i][c].truncate(MaxCellChars);
                cellFaults.insert(QPoint(c, i), tooLongWords());
            }
    // Empty header cells at the end, over columns with nothing in them, are
    // no columns: a spreadsheet that formats cells past the last name, or a
    // text whose lines end with a separator, writes them.
    qsizetype columns = rows.front().size();
    const auto emptyColumn = [&](qsizetype c) {
        return std::all_of(rows.cbegin(), rows.cend(),
                           [c](const QStringList& r) { return r.value(c).trimmed().isEmpty(); });
    };
    const auto faultIn = [&](qsizetype c) {
        return std::any_of(cellFaults.keyBegin(), cellFaults.keyEnd(),
                           [c](const QPoint& at) { return at.x() == c; });
    };
    while (columns > 0 && emptyColumn(columns - 1) && !faultIn(columns - 1))
        --columns;
    for (QStringList& r : rows)
        if (r.size() > columns) r = r.mid(0, columns);
    // Each column by its option name, however the sheet names it.
    const QStringList headerCells = rows.takeFirst();
    for (const QString& h : headerCells)
        read.header << columnNamed(h).value_or(h.trimmed().toLower());
    for (auto it = cellFaults.cbegin(); it != cellFaults.cend(); ++it) {
        if (it.key().y() == 0)
            throw cellRefusal(sheet, read.rowNumbers[0], xlsxColumnName(it.key().x()), it.value());
        if (it.key().x() < read.header.size() && !read.header[it.key().x()].isEmpty())
            read.cellFaults.insert(QPoint(it.key().x(), it.key().y() - 1), it.value());
    }
    for (int c = 0; c < read.header.size(); ++c) {
        if (!columnNamed(headerCells[c])) {
            QStringList names;
            for (const SheetColumn& column : sheetColumns())
                names << columnNamesWords(column);
            throw Refusal{
                Site::tr("%1, row 1: no column '%2' (a column is named as the command line "
                         "names its value or as the window captions it: %3)")
                    .arg(sheet, columnWords(headerCells, c), names.join(QStringLiteral(", ")))};
        }
        if (const qsizetype first = read.header.indexOf(read.header[c]); first < c)
            throw Refusal{
                Site::tr("%1, row 1: columns %2 and %3 are both '%4': a value has one column")
                    .arg(sheet, xlsxColumnName(int(first)), xlsxColumnName(c), read.header[c])};
        read.form.columnNames.insert(read.header[c], headerCells[c].trimmed());
    }
    if (!read.header.contains(QStringLiteral("address")))
        throw Refusal{Site::tr("%1, row 1: the column 'address' is needed").arg(sheet)};
    read.rowNumbers.removeFirst();
    return read;
}

// A value that lets the rest of a row be checked in place of a refused cell:
// an address stands for any, every other cell is left empty (its default).
QString standIn(const QString& column) {
    return column == QLatin1String("address") || column == QLatin1String("new-address")
               ? QStringLiteral("1")
               : QString();
}

} // namespace

Sheet readSheet(const QString& sheet, const QStringList& folders, const QString& workbookSheet) {
    const SheetCells cells = readCells(sheet, workbookSheet);
    Sheet read = cells.form;
    // Every row is checked before anything is sent, and every refused cell
    // named at once (the first MaxRefusalsSaid of them, and how many more):
    // a sheet is mended in one go, not a cell a run.
    QStringList refusals;
    qsizetype more = 0;
    const auto refuse = [&](int rowNumber, const QString& column, const QString& why) {
        if (refusals.size() < MaxRefusalsSaid)
            refusals << cellRefusal(sheet, rowNumber, column, why).message;
        else
            ++more;
    };
    for (int i = 0; i < cells.rows.size(); ++i) {
        const int rowNumber = cells.rowNumbers[i];
        QSet<QString> faulty; // cells the file itself refused: their stand-ins say nothing
        for (int c = 0; c < cells.header.size(); ++c)
            if (const auto fault = cells.cellFaults.constFind(QPoint(c, i));
                fault != cells.cellFaults.cend()) {
                refuse(rowNumber, cells.form.columnWords(cells.header[c]), *fault);
                faulty.insert(cells.header[c]);
            }
        FieldFaults faults;
        const Screen screen = screenOf(rowNumber, cells.cellsOf(i), folders, faults);
        for (const FieldRefusal& r : faults.refused())
            if (!faulty.contains(r.field))
                refuse(rowNumber, cells.form.columnWords(r.field), r.message);
        read.screens << screen;
    }
    if (!refusals.isEmpty()) {
        if (more > 0) refusals << Site::tr("… and %1 more refused cells").arg(more);
        throw Refusal{refusals.first(), refusals.mid(1)};
    }
    return read;
}

QStringList workbookSheetsOf(const QString& path) {
    const FileRead file = readRegularFile(path, MaxSheetBytes);
    if (!file.ok() || !looksLikeXlsx(file.bytes)) return {};
    const Outcome<XlsxSheet> workbook = readXlsx(file.bytes);
    return workbook ? workbook->sheetNames : QStringList();
}

namespace {

// The row by itself: a cell the workbook refused stands in with a harmless
// value, so that the rest of the row is checked (an address stands for any,
// every other cell is left empty, its default).
void checkRowAlone(CheckedRow& row, const QStringList& header, const QStringList& folders) {
    QHash<QString, QString> values;
    for (int c = 0; c < header.size(); ++c)
        values.insert(header[c], row.cells.value(c));
    row.ownRefused = row.cellFaults;
    for (auto fault = row.cellFaults.cbegin(); fault != row.cellFaults.cend(); ++fault)
        values[fault.key()] = standIn(fault.key());
    FieldFaults faults;
    Screen screen = screenOf(row.row, values, folders, faults);
    for (const FieldRefusal& r : faults.refused())
        if (!row.ownRefused.contains(r.field)) row.ownRefused.insert(r.field, r.message);
    row.ownScreen.reset();
    if (row.ownRefused.isEmpty()) row.ownScreen = std::move(screen);
}

// Every row as it stands by itself, then rows on one port that name one
// screen: the later one is refused.
void checkRepeats(CheckedSheet& checked) {
    for (CheckedRow& row : checked.rows) {
        row.refused = row.ownRefused;
        row.screen = row.ownScreen;
    }
    QHash<QString, QList<const Screen*>> byPort;
    QStringList ports;
    for (CheckedRow& row : checked.rows)
        if (row.screen) {
            if (!byPort.contains(row.screen->port)) ports << row.screen->port;
            byPort[row.screen->port] << &*row.screen;
        }
    QHash<int, qsizetype> indexOfRow; // a sheet row -> its place among the rows
    for (qsizetype i = 0; i < checked.rows.size(); ++i)
        indexOfRow.insert(checked.rows[i].row, i);
    QList<RowFault> faults;
    for (const QString& port : ports)
        faults << repeatedScreens(checked.path, byPort.value(port));
    for (const RowFault& fault : faults) {
        CheckedRow& row = checked.rows[indexOfRow.value(fault.row)];
        row.refused.insert(fault.column, fault.reason);
        row.screen.reset();
    }
}

} // namespace

bool CheckedSheet::changed() const {
    return !removed.isEmpty() || std::any_of(rows.cbegin(), rows.cend(), [](const CheckedRow& row) {
        return row.added || !row.changed.isEmpty();
    });
}

int addRow(CheckedSheet& sheet) {
    CheckedRow row;
    row.row = nextRowNumber(sheet);
    row.added = true;
    for (qsizetype c = 0; c < sheet.header.size(); ++c)
        row.cells << QString();
    checkRowAlone(row, sheet.header, sheet.glyphFolders);
    sheet.rows << row;
    checkRepeats(sheet);
    return int(sheet.rows.size() - 1);
}

CheckedRow removeRow(CheckedSheet& sheet, int rowIndex) {
    CheckedRow row = sheet.rows.takeAt(rowIndex);
    if (!row.added) {
        // Kept as it was read: what the save empties, and what an undo
        // finds when it puts the row back.
        CheckedRow asRead = row;
        for (auto it = row.readAs.cbegin(); it != row.readAs.cend(); ++it)
            asRead.cells[it.key()] = it.value();
        asRead.changed.clear();
        asRead.readAs.clear();
        sheet.removed << asRead;
    }
    checkRepeats(sheet);
    return row;
}

void restoreRow(CheckedSheet& sheet, int rowIndex, const CheckedRow& row) {
    sheet.removed.removeIf([&](const CheckedRow& r) { return r.row == row.row; });
    sheet.rows.insert(std::clamp<qsizetype>(rowIndex, 0, sheet.rows.size()), row);
    checkRepeats(sheet);
}

CheckedSheet checkSheet(const QString& sheet, const QStringList& folders,
                        const QString& workbookSheet) {
    const SheetCells cells = readCells(sheet, workbookSheet);
    CheckedSheet checked;
    checked.path = sheet;
    checked.glyphFolders = folders;
    checked.form = cells.form;
    checked.header = cells.header;
    for (int i = 0; i < cells.rows.size(); ++i) {
        CheckedRow row;
        row.row = cells.rowNumbers[i];
        const QHash<QString, QString> values = cells.cellsOf(i);
        for (const QString& column : cells.header)
            row.cells << values.value(column);
        for (int c = 0; c < cells.header.size(); ++c)
            if (const auto fault = cells.cellFaults.constFind(QPoint(c, i));
                fault != cells.cellFaults.cend())
                row.cellFaults.insert(cells.header[c], *fault);
        for (int c = 0; c < cells.header.size(); ++c)
            if (cells.underMerge.contains(QPoint(c, i))) row.underMerge.insert(c);
        checkRowAlone(row, checked.header, folders);
        checked.rows << row;
    }
    checkRepeats(checked);
    return checked;
}

bool setCell(CheckedSheet& sheet, int rowIndex, int column, const QString& text, QString* refusal) {
    if (rowIndex < 0 || rowIndex >= sheet.rows.size() || column < 0 ||
        column >= sheet.header.size())
        return false;
    CheckedRow& row = sheet.rows[rowIndex];
    // A cell a merged cell covers is hidden in the spreadsheet: a text given
    // to it would be seen by no one but the screens.
    if (row.underMerge.contains(column)) {
        if (refusal) *refusal = underMergeWords();
        return false;
    }
    // Tried in the file as it would be written: taken only when it reads back
    // as typed.
    if (const QString fault = cellReadBackFault(sheet, rowIndex, column, text.left(MaxCellChars));
        !fault.isEmpty()) {
        if (refusal) *refusal = fault;
        return false;
    }
    // Cut as the reader cuts a cell, and refused as it refuses one.
    const QString cell = text.left(MaxCellChars);
    // A cell given back the text it was read with is no change.
    if (!row.readAs.contains(column)) row.readAs.insert(column, row.cells.value(column));
    row.cells[column] = cell;
    if (cell == row.readAs.value(column) && text.size() <= MaxCellChars) {
        row.changed.remove(column);
        row.readAs.remove(column);
    } else {
        row.changed.insert(column);
    }
    row.cellFaults.remove(sheet.header[column]);
    if (text.size() > MaxCellChars) row.cellFaults.insert(sheet.header[column], tooLongWords());
    checkRowAlone(row, sheet.header, sheet.glyphFolders);
    checkRepeats(sheet);
    return true;
}

} // namespace winscreen::site
