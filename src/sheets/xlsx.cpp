/*
 * Turns one sheet of an .xlsx or .ods archive into rows of texts, sets aside a reason for cells
 * that are no plain value, and packs new .xlsx workbooks from rows of cells. Reading starts in
 * readXlsx, which checks the archive and then hands an OpenDocument spreadsheet to readOds or
 * finds the sheet's part through the workbook's relations. The shared texts and date styles are
 * loaded before the rows, because cells refer to them by index. Writing starts in writeXlsx, where
 * one list of distinct styles, gathered first, gives the numbers that both the styles part and the
 * worksheets use. Failures travel back as an Outcome with a reason in words for the user.
 */
#include "sheets/xlsx.h"

#include "sheets/xlsxparts.h"

#include <QBuffer>
#include <QRect>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace winscreen {

namespace {

constexpr qint64 MaxPartBytes = 16 * 1024 * 1024; // one part of the workbook, unpacked
// A limit on the row's number in the sheet, not on rows with content: in an .xlsx, a row element
// with r="10001" is refused even when it is empty.
constexpr int MaxRows = 10000;
constexpr int MaxColumns = 256;
constexpr int MaxDepth = 64;             // elements within elements: a workbook needs about 6
constexpr qsizetype MaxTextChars = 4096; // one cell's text; a longer one is cut and refused
constexpr qsizetype MaxParts = 10000;    // entries of the archive

// One part of the archive, whole, or the reason it cannot be had.
Outcome<QByteArray> partOf(QuaZip& zip, const QString& path) {
    // Part names are matched without regard to case. The call also makes the entry current, and
    // both the size query and the QuaZipFile below work on the current entry.
    if (!zip.setCurrentFile(path, QuaZip::csInsensitive))
        return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook has no %1").arg(path));
    QuaZipFileInfo64 info;
    // The size the archive declares is checked first, so that an oversized part is turned away
    // before a byte of it is unpacked.
    if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(MaxPartBytes))
        return Outcome<QByteArray>::failure(
            XlsxWords::tr("%1 is larger than %2 MiB").arg(path).arg(MaxPartBytes / 1024 / 1024));
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<QByteArray>::failure(XlsxWords::tr("%1 cannot be unpacked").arg(path));
    // The declared size may be untrue, so the read itself is bounded too. Asking for one byte more
    // than the limit tells a part of exactly 16 MiB, which passes, from a longer one, which does
    // not.
    QByteArray bytes = file.read(MaxPartBytes + 1);
    // Closed before the error is looked at, because the entry's checksum is compared on closing; a
    // damaged part shows only then.
    file.close();
    if (bytes.size() > MaxPartBytes || file.getZipError() != 0)
        return Outcome<QByteArray>::failure(XlsxWords::tr("%1 cannot be unpacked").arg(path));
    return bytes;
}

// A part's XML read token by token, with what no workbook needs refused
// before it can cost anything: a DTD (and with it every entity that could
// expand), an entity reference, nesting deeper than MaxDepth. Texts are read
// without recursion and kept up to MaxTextChars; a longer one is cut there
// and said to be cut.
class PartXml {
public:
    // The path serves only to name the part in fault().
    PartXml(const QByteArray& bytes, QString path)
        : m_xml(bytes)
        , m_path(std::move(path)) {}
    bool atEnd() const { return m_xml.atEnd(); }
    // Moves one token on and keeps m_depth in step, so the loops of this file must go through here
    // and not through the reader itself. An error raised here makes atEnd() true: the callers'
    // loops simply run out, and each asks fault() afterwards whether the part was really read to
    // its end.
    void readNext() {
        m_xml.readNext();
        switch (m_xml.tokenType()) {
        case QXmlStreamReader::DTD:
            m_xml.raiseError(
                XlsxWords::tr("a document type declaration (DTD), which no workbook has"));
            break;
        case QXmlStreamReader::EntityReference:
            m_xml.raiseError(XlsxWords::tr("an entity reference (&%1;), which no workbook has")
                                 .arg(m_xml.name()));
            break;
        case QXmlStreamReader::StartElement:
            // The root element has depth 1, so 64 open elements are allowed and the 65th raises
            // the error.
            if (++m_depth > MaxDepth)
                m_xml.raiseError(XlsxWords::tr("elements nested deeper than %1").arg(MaxDepth));
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            break;
        default:
            break;
        }
    }
    // Compares the local name alone, without prefix or namespace: <x:row> and <row> are both
    // "row". Callers to whom the vocabulary matters ask namespaceUri() as well.
    bool isStartElement(const char* name) const {
        return m_xml.isStartElement() && m_xml.name() == QLatin1String(name);
    }
    bool isEndElement(const char* name) const {
        return m_xml.isEndElement() && m_xml.name() == QLatin1String(name);
    }
    bool isStartElement() const { return m_xml.isStartElement(); }
    QStringView namespaceUri() const { return m_xml.namespaceUri(); }
    bool isCharacters() const { return m_xml.isCharacters(); }
    QStringView text() const { return m_xml.text(); }
    bool isEndElement() const { return m_xml.isEndElement(); }
    QStringView name() const { return m_xml.name(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    // The text of the element the reader stands on, its children's included,
    // the reader left on its end.
    QString elementText() {
        QString text;
        // The depth with the element itself counted. On a <t> at depth 4, a child's end brings the
        // depth back to 4 and reading goes on; only </t> brings it to 3 and ends the loop.
        const qint64 depth = m_depth;
        while (!atEnd()) {
            readNext();
            if (m_xml.isCharacters())
                append(text, m_xml.text());
            else if (m_xml.isEndElement() && m_depth < depth)
                break;
        }
        return text;
    }
    void skipElement() {
        // The same depth test as in elementText, but the texts are dropped without going through
        // append, so a long text in a skipped element does not mark anything as cut.
        const qint64 depth = m_depth;
        while (!atEnd()) {
            readNext();
            if (m_xml.isEndElement() && m_depth < depth) break;
        }
    }
    // The limit holds for the text gathered so far, not for one piece: with 4000 characters in
    // text and 200 to come, 96 are taken and the cut is noted. Once the text is full, later pieces
    // add nothing. The note stays until takeCut() is called.
    void append(QString& text, QStringView more) {
        if (text.size() + more.size() > MaxTextChars) {
            m_cut = true;
            more = more.left(std::max<qsizetype>(MaxTextChars - text.size(), 0));
        }
        text += more;
    }
    // A text was cut at MaxTextChars since the last call.
    bool takeCut() { return std::exchange(m_cut, false); }
    // Why the part could not be read to its end, naming it; empty when it was.
    QString fault() const {
        // Empty as well while reading is still under way, so it tells of a complete part only
        // after a loop has run to atEnd().
        if (!m_xml.hasError()) return {};
        return XlsxWords::tr("%1 is not a workbook's XML: %2 (line %3)")
            .arg(m_path, m_xml.errorString())
            .arg(m_xml.lineNumber());
    }

private:
    QXmlStreamReader m_xml;
    QString m_path;
    qint64 m_depth = 0;
    bool m_cut = false;
};

// The text of a string item the reader stands on (<si> or <is>): its own and
// its runs' <t> texts, phonetic runs left out; the reader left on its end.
QString stringItem(PartXml& xml) {
    QString text;
    // A count rather than a flag, so that the texts stay left out until the outermost <rPh> has
    // ended.
    int phonetic = 0;
    // Copied, because name() is a view into the reader that does not outlast the next token.
    // Keeping it lets one loop end on </si> or </is>, whichever it began with.
    const QString item = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement("rPh"))
            ++phonetic;
        else if (xml.isEndElement("rPh"))
            --phonetic;
        else if (xml.isStartElement("t") && phonetic == 0)
            xml.append(text, xml.elementText());
        else if (xml.isEndElement() && xml.name() == item)
            break;
    }
    return text;
}

// Two lists of equal length, both indexed by the number a cell gives.
struct SharedStrings {
    QStringList texts;
    QList<bool> cut; // a text longer than MaxTextChars, cut there
};

Outcome<SharedStrings> sharedStrings(const QByteArray& part, const QString& path) {
    SharedStrings strings;
    PartXml xml(part, path);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement("si")) {
            // An item without text is added too: leaving it out would shift the index of each text
            // after it.
            strings.texts << stringItem(xml);
            // Taken after each item, which clears the note, so that one long text does not mark
            // the next item as cut.
            strings.cut << xml.takeCut();
        }
    }
    if (const QString fault = xml.fault(); !fault.isEmpty())
        return Outcome<SharedStrings>::failure(fault);
    return strings;
}

// The number formats of the cell styles that show a date or a time: the
// built-in ones (14-22, 45-47) and custom codes with day, month, year, hour
// or second letters outside quotes and brackets.
Outcome<QList<bool>> dateStyles(const QByteArray& part, const QString& path) {
    QHash<int, bool> customDate;
    QList<bool> styles;
    PartXml xml(part, path);
    // <xf> elements also stand in <cellStyleXfs>. A cell's style number counts only those in
    // <cellXfs>, so counting the others would shift the list.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement("numFmt")) {
            const QString code = xml.attributes().value(QLatin1String("formatCode")).toString();
            bool quoted = false, bracket = false, date = false;
            // Examples: yyyy-mm-dd is a date; 0" days" is not, its letters being quoted; [Red]0 is
            // not, its d standing in brackets; [h]:mm is one through the mm after the bracket.
            for (const QChar c : code) {
                if (c == u'"')
                    quoted = !quoted;
                else if (c == u'[')
                    bracket = true;
                else if (c == u']')
                    bracket = false;
                else if (!quoted && !bracket && QStringLiteral("dmyhsDMYHS").contains(c))
                    date = true;
            }
            // Custom formats stand before <cellXfs> in a styles part, so the map is filled by the
            // time the styles look their formats up.
            customDate.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), date);
        } else if (xml.isStartElement("cellXfs")) {
            inCellXfs = true;
        } else if (xml.isEndElement("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // One entry for each style, in order, whether a date or not. A number format that is
            // neither built-in date nor a known custom one gives false.
            styles << ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || customDate.value(id));
        }
    }
    if (const QString fault = xml.fault(); !fault.isEmpty())
        return Outcome<QList<bool>>::failure(fault);
    return styles;
}

// A reference such as "B12" as a zero-based point, x the column and y the row: (1, 11). (-1, -1)
// stands for what is no such reference, "$B$12" included, and for a column past the limit. The row
// has no upper bound here; callers check it.
QPoint placeOfCell(QStringView reference) {
    int column = 0, i = 0;
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        // Letters are digits from 1 to 26: AA is 1 * 26 + 1 = 27, returned as column 26. IV gives
        // 9 * 26 + 22 = 256, the last one allowed. Checking after each letter keeps a long run of
        // letters from overflowing the int.
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        if (column > MaxColumns) return {-1, -1};
        ++i;
    }
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    if (i == 0 || !ok || row < 1) return {-1, -1};
    return {column - 1, row - 1};
}

// A number as the cell shows a whole number: "1.0" and "1E+2" as 1 and 100.
QString numberText(const QString& stored) {
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // What is no finite number comes back as it was stored; an empty value thereby stays an empty
    // cell instead of becoming 0.
    if (!ok || !std::isfinite(value)) return stored;
    // Below 1e15 a double holds whole numbers exactly and the conversion to qint64 cannot
    // overflow. Larger ones take the line below, where 1e15 becomes "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits drop the rounding noise of binary storage: 0.30000000000000004 is
    // given as 0.3.
    return QString::number(value, 'g', 15);
}

// The archive's own faults, before any part is read: an encrypted entry
// (a workbook saved with a password in the old zip way), an entry twice
// (readers differ on which they take), more entries than a workbook has.
QString archiveFault(QuaZip& zip) {
    const QList<QuaZipFileInfo64> entries = zip.getFileInfoList64();
    if (zip.getZipError() != 0)
        return XlsxWords::tr("not a workbook (.xlsx): its zip directory cannot be read");
    if (entries.size() > MaxParts)
        return XlsxWords::tr("more than %1 parts in the archive").arg(MaxParts);
    QSet<QString> names;
    for (const QuaZipFileInfo64& entry : entries) {
        // Bit 0 of an entry's flags is the zip format's mark for encryption.
        if (entry.flags & 1)
            return XlsxWords::tr("an encrypted workbook: save it as .xlsx without a password");
        // Lowered because partOf finds parts without regard to case: xl/Workbook.xml beside
        // xl/workbook.xml would leave open which of them is read.
        const QString name = entry.name.toLower();
        if (names.contains(name))
            return XlsxWords::tr("the archive holds %1 twice").arg(entry.name.left(200));
        names.insert(name);
    }
    return {};
}

} // namespace

// Both readers give this reason, readRows for .xlsx and readOds for .ods, so the same case reads
// alike in either form.
QString underMergeWords() {
    return XlsxWords::tr("under a merged cell, hidden: change it in the spreadsheet");
}

// Looks at the signature of a zip's first entry only. An .ods, or another zip with entries, passes
// too; what it really holds is found out in readXlsx.
bool looksLikeXlsx(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

bool looksLikeLegacyWorkbook(const QByteArray& bytes) {
    // The compound document of Excel 97-2003, and of a workbook encrypted with
    // a password, whatever its name.
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// The column counts from 0. The letters are digits from 1 to 26 with no zero, hence the n - 1 in
// both places: column 27 gives n = 28, 27 % 26 = 1 is B, then n = 27 / 26 = 1 is A, so "AB".
// Column 25 gives "Z" and stops.
QString xlsxColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return name;
}

namespace {

// Where the sheet named (else the first) stands in the archive; its name and
// every sheet's name go into sheet.
Outcome<QString> sheetPartOf(QuaZip& zip, const QString& sheetName, XlsxSheet& sheet) {
    using Failure = Outcome<QString>;
    // The workbook's sheets, by name, and the relation each stands in.
    const QString workbookPath = QStringLiteral("xl/workbook.xml");
    const Outcome<QByteArray> workbook = partOf(zip, workbookPath);
    if (!workbook) return Failure::failure(workbook.reason());
    QString relation;
    {
        PartXml xml(*workbook, workbookPath);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement("sheet")) continue;
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            // The loop runs on after the sheet is found, so that the list of names is complete for
            // the caller and for the failure below.
            sheet.sheetNames << name;
            // The first match wins. The relation stays empty until a matching sheet with an r:id
            // has been seen.
            if (relation.isEmpty() && (sheetName.isEmpty() || name == sheetName)) {
                sheet.name = name;
                // The sheet's part is found through r:id; the attribute sheetId is a number of the
                // workbook's own and leads to no part.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id") && a.prefix() == QLatin1String("r"))
                        relation = a.value().toString();
            }
        }
        if (const QString fault = xml.fault(); !fault.isEmpty()) return Failure::failure(fault);
    }
    if (relation.isEmpty())
        return Failure::failure(
            sheetName.isEmpty() ? XlsxWords::tr("the workbook has no sheet")
                                : XlsxWords::tr("the workbook has no sheet '%1' (it has: %2)")
                                      .arg(sheetName, sheet.sheetNames.join(QStringLiteral(", "))));
    // The relation's target: the sheet's part.
    const QString relationsPath = QStringLiteral("xl/_rels/workbook.xml.rels");
    const Outcome<QByteArray> relations = partOf(zip, relationsPath);
    if (!relations) return Failure::failure(relations.reason());
    QString target;
    {
        PartXml xml(*relations, relationsPath);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relation)
                target = xml.attributes().value(QLatin1String("Target")).toString();
        }
        if (const QString fault = xml.fault(); !fault.isEmpty()) return Failure::failure(fault);
    }
    // The target is joined to a folder as plain text, without resolving steps upwards, so a target
    // with ".." in it is refused.
    if (target.isEmpty() || target.contains(QStringLiteral("..")))
        return Failure::failure(
            XlsxWords::tr("the workbook does not say where sheet '%1' is").arg(sheet.name));
    // A leading slash means from the archive's root: /xl/worksheets/sheet1.xml only loses its
    // slash. Otherwise the target is relative to the workbook's folder: worksheets/sheet1.xml
    // becomes xl/worksheets/sheet1.xml.
    return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
}

// A part the workbook may leave out, read by its reader; the reader's empty
// value when the part is not there.
template <class T>
Outcome<T> optionalPart(QuaZip& zip, const QString& path,
                        Outcome<T> (*read)(const QByteArray&, const QString&)) {
    // Asked first because partOf treats a missing part as a failure. A part that is there but
    // cannot be read remains one.
    if (!zip.setCurrentFile(path, QuaZip::csInsensitive)) return T{};
    const Outcome<QByteArray> part = partOf(zip, path);
    if (!part) return Outcome<T>::failure(part.reason());
    return read(*part, path);
}

// What the sheet needs of the workbook's other parts to read its cells.
struct CellContext {
    // Empty when the workbook has no shared texts; a cell that names one then fails the sheet.
    SharedStrings strings;
    QList<bool> dates; // by style: a date or time format
    // The reason given for a cut text, put into words once by readXlsx for the whole sheet.
    QString tooLong;
};

// One cell's value as the text it shows, or why it is no plain value (why);
// a cell naming a text the workbook does not have fails the whole sheet.
struct CellValue {
    // A non-empty why means the cell is refused. Text may be filled beside it, as with a shared
    // text that was cut.
    QString text, why;
};
// The reader stands on <c> and is left on its end. The attributes come as a copy taken by the
// caller, since the reader moves on to the cell's children here.
Outcome<CellValue> cellValueOf(PartXml& xml, const QXmlStreamAttributes& a, QPoint place,
                               const CellContext& context) {
    const QString type = a.value(QLatin1String("t")).toString();
    // A missing style reads as 0, the workbook's first. It matters only for a cell whose type is
    // not named by an earlier case below: a stored 45000 in a date style is refused as a date,
    // while an empty cell in that style stays a plain empty one. The style is checked against the
    // list's size because the list is empty without a styles part.
    const int style = a.value(QLatin1String("s")).toInt();
    QString value, inlineText;
    bool hasInline = false, hasFormula = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement("c")) break;
        if (xml.isStartElement("v")) {
            value = xml.elementText();
        } else if (xml.isStartElement("f")) {
            // Being there is enough: the formula's own text is skipped, and the result stored
            // beside it in <v> is not used.
            hasFormula = true;
            xml.skipElement();
        } else if (xml.isStartElement("is")) {
            inlineText = stringItem(xml);
            hasInline = true;
        }
    }
    CellValue cell;
    // Asked for each cell, formulas too, since the note would otherwise fall on the next cell. The
    // cases below may replace this reason with their own.
    if (xml.takeCut()) cell.why = context.tooLong;
    // The formula case comes before the types, because a cell with a formula also carries the type
    // of its last result and would pass for a plain value.
    if (hasFormula)
        cell.why = XlsxWords::tr("a formula, not a value: type the value itself");
    else if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An empty or unreadable index counts as outside the list as well. The position in the
        // message counts from 1, as the spreadsheet shows it.
        if (!ok || index < 0 || index >= context.strings.texts.size())
            return Outcome<CellValue>::failure(
                XlsxWords::tr("cell %1%2 names a text the workbook does not have")
                    .arg(xlsxColumnName(place.x()))
                    .arg(place.y() + 1));
        cell.text = context.strings.texts[index];
        // A shared text was cut while its part was read, long before this cell, so its mark comes
        // from the list and not from takeCut().
        if (context.strings.cut[index]) cell.why = context.tooLong;
    } else if (type == QLatin1String("inlineStr"))
        cell.text = hasInline ? inlineText : value;
    else if (type == QLatin1String("str"))
        cell.text = value;
    else if (type == QLatin1String("b"))
        cell.why = XlsxWords::tr("TRUE or FALSE, not a number or text: type the value itself");
    else if (type == QLatin1String("e"))
        cell.why = XlsxWords::tr("an error value (%1)").arg(value.left(20));
    else if (type == QLatin1String("d") || (!value.isEmpty() && style >= 0 &&
                                            style < context.dates.size() && context.dates[style]))
        cell.why = XlsxWords::tr("a date or time, not a number or text: format the column as text");
    else
        cell.text = numberText(value);
    return cell;
}

// The sheet part's rows into sheet: every cell in its place, each in order
// and once, within MaxRows and MaxColumns.
Outcome<void> readRows(const QByteArray& part, const QString& path, const CellContext& context,
                       XlsxSheet& sheet) {
    using Failure = Outcome<void>;
    PartXml xml(part, path);
    // The lowest row, from 0, that may come next. It is also the place of a row that does not give
    // its number.
    int nextRow = 0;
    QList<QRect> merges;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement("mergeCell")) {
            // "B2:C3": every cell of it but its first is covered.
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            const QPoint from = placeOfCell(ref.section(u':', 0, 0));
            const QPoint to = placeOfCell(ref.section(u':', 1, 1));
            // A reference without a colon has an empty second half, which gives x = -1, so it is
            // passed over. The cap on the number of merges and the clipping to the sheet's limits
            // bound the work of the loops at the end.
            if (from.x() >= 0 && to.x() >= 0 && merges.size() < 10000)
                merges << QRect(from, to).normalized().intersected(
                    QRect(0, 0, MaxColumns, MaxRows));
            continue;
        }
        if (!xml.isStartElement("row")) continue;
        const int r = xml.attributes().value(QLatin1String("r")).toInt();
        // After row 3, nextRow is 3: another r="3" gives 2 < 3 and is refused, while r="5" is fine
        // and moves nextRow to 4, leaving row 4 empty.
        if (r > 0 && r - 1 < nextRow)
            return Failure::failure(XlsxWords::tr("row %1 comes twice, or out of order").arg(r));
        nextRow = r > 0 ? r - 1 : nextRow;
        if (nextRow >= MaxRows)
            return Failure::failure(XlsxWords::tr("more than %1 rows").arg(MaxRows));
        int nextColumn = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement("row")) break;
            if (!xml.isStartElement("c")) continue;
            const QXmlStreamAttributes a = xml.attributes();
            // A cell may leave out its reference; it then stands right after the cell before it,
            // or in column A at the start of the row.
            const QPoint place = a.hasAttribute(QLatin1String("r"))
                                     ? placeOfCell(a.value(QLatin1String("r")))
                                     : QPoint(nextColumn, nextRow);
            // Catches a reference that cannot be read or lies past the last column (x = -1), and
            // one whose row is not the row it stands in, such as B7 within row 5.
            if (place.x() < 0 || place.y() != nextRow)
                return Failure::failure(XlsxWords::tr("a cell out of place (%1)")
                                            .arg(a.value(QLatin1String("r")).left(20)));
            // Accepting a cell a second time would silently replace the first one's value.
            if (place.x() < nextColumn)
                return Failure::failure(XlsxWords::tr("cell %1%2 comes twice, or out of order")
                                            .arg(xlsxColumnName(place.x()))
                                            .arg(place.y() + 1));
            nextColumn = place.x() + 1;
            const Outcome<CellValue> cell = cellValueOf(xml, a, place, context);
            if (!cell) return Failure::failure(cell.reason());
            // placeOfCell has already held references within the limit, so only a counted place
            // can reach column 256 here. The check must stay ahead of the loops below, which make
            // the lists grow.
            if (place.x() >= MaxColumns)
                return Failure::failure(XlsxWords::tr("more than %1 columns").arg(MaxColumns));
            // Rows passed over are added empty, so that until withoutEmptyRows the index in
            // sheet.rows is the row's number less one. The columns of a row are filled up in the
            // same way.
            while (sheet.rows.size() <= place.y())
                sheet.rows.append(QStringList());
            QStringList& row = sheet.rows[place.y()];
            while (row.size() <= place.x())
                row.append(QString());
            row[place.x()] = cell->text;
            // Keyed by the place in the full sheet, x the column and y the row from 0.
            // withoutEmptyRows later moves the keys to the rows it keeps.
            if (!cell->why.isEmpty()) sheet.refused.insert(place, cell->why);
        }
        ++nextRow;
    }
    if (const QString fault = xml.fault(); !fault.isEmpty()) return Failure::failure(fault);
    // Merges stand after the rows in a sheet's part, so they can be applied only once the cells
    // are in.
    for (const QRect& merge : merges)
        for (int y = merge.top(); y <= merge.bottom() && y < sheet.rows.size(); ++y)
            for (int x = merge.left(); x <= merge.right(); ++x) {
                // The first cell is the one that shows the merge's value, so it stays an ordinary
                // cell.
                if (x == merge.left() && y == merge.top()) continue;
                // Noted for empty covered cells too, though only within the rows that were read.
                sheet.underMerge.insert(QPoint(x, y));
                // A row may be shorter than the merge; value(x) then gives an empty text. A
                // covered cell with a text gets this reason in place of an earlier one, while a
                // covered formula, whose text is empty, keeps its own.
                if (!sheet.rows[y].value(x).isEmpty())
                    sheet.refused.insert(QPoint(x, y), underMergeWords());
            }
    return {};
}

// Rows without a cell left out, as a CSV's empty lines are; each row kept
// keeps its number in the sheet.
XlsxSheet withoutEmptyRows(const XlsxSheet& sheet) {
    QHash<int, int> keptAt; // a row of the sheet -> its place among the rows kept
    // The 0 is a placeholder: the key alone keeps a row alive whose only content was refused, such
    // as one of formulas, whose texts are empty. The real place is put in when the row is copied
    // below.
    for (auto it = sheet.refused.cbegin(); it != sheet.refused.cend(); ++it)
        keptAt.insert(it.key().y(), 0);
    XlsxSheet kept;
    kept.name = sheet.name;
    kept.sheetNames = sheet.sheetNames;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const bool any =
            keptAt.contains(r) || std::any_of(sheet.rows[r].cbegin(), sheet.rows[r].cend(),
                                              [](const QString& cell) { return !cell.isEmpty(); });
        if (!any) continue;
        // With content in rows 1 and 4 only, the fourth row becomes index 1 and its number stays
        // 4; a refusal at (0, 3) moves to (0, 1).
        keptAt.insert(r, int(kept.rows.size()));
        kept.rows << sheet.rows[r];
        kept.rowNumbers << r + 1;
    }
    // Each row with a refusal was kept, so the lookup finds its true place here and not the
    // placeholder.
    for (auto it = sheet.refused.cbegin(); it != sheet.refused.cend(); ++it)
        kept.refused.insert(QPoint(it.key().x(), keptAt.value(it.key().y())), it.value());
    // Lying under a merge does not keep a row: where the row was dropped, its covered cells are
    // dropped with it.
    for (const QPoint& at : sheet.underMerge)
        if (const auto row = keptAt.constFind(at.y()); row != keptAt.cend())
            kept.underMerge.insert(QPoint(at.x(), *row));
    return kept;
}

using xlsxparts::OdsOffice;
using xlsxparts::OdsTable;
using xlsxparts::OdsText;

// An OpenDocument cell's text: its paragraphs on lines of their own, runs
// and links within them as they stand, <text:s text:c="N"/> N blanks, a tab
// and a line break as such; the reader left on the cell's end.
QString odsCellText(PartXml& xml) {
    QString text;
    int paragraphs = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // The end is told by name, so the function serves both kinds of cell and must be called
        // with the reader on the start of one.
        if (xml.isEndElement() && (xml.name() == QLatin1String("table-cell") ||
                                   xml.name() == QLatin1String("covered-table-cell")))
            break;
        if (xml.isStartElement("p") || xml.isStartElement("h")) {
            // The break goes before the second and each later paragraph, so "a" and "b" give two
            // lines and a single paragraph gets no line end.
            if (paragraphs++ > 0) xml.append(text, u"\n");
        } else if (xml.isStartElement("s")) {
            // Without a count toInt gives 0, which the clamp turns into the one blank meant. The
            // upper bound keeps a huge count from building a huge text before append cuts it.
            const int count =
                std::clamp(xml.attributes().value(OdsText, QStringLiteral("c")).toInt(), 1, 1000);
            xml.append(text, QString(count, u' '));
        } else if (xml.isStartElement("tab")) {
            xml.append(text, u"\t");
        } else if (xml.isStartElement("line-break")) {
            xml.append(text, u"\n");
        } else if (xml.isStartElement("annotation")) {
            xml.skipElement(); // a comment on the cell, not its value
        } else if (xml.isCharacters()) {
            xml.append(text, xml.text());
        }
    }
    return text;
}

// LibreOffice's own form (.ods): content.xml holds every sheet as a
// <table:table>, rows and cells that repeat told by a count rather than
// written again. Empty repeats only move on (a sheet's trailing million empty
// rows cost nothing); a repeated row or cell with a value is taken as often
// as it repeats, within MaxRows and MaxColumns.
Outcome<XlsxSheet> readOds(QuaZip& zip, const QString& sheetName) {
    using Failure = Outcome<XlsxSheet>;
    const QString path = QStringLiteral("content.xml");
    const Outcome<QByteArray> part = partOf(zip, path);
    if (!part) return Failure::failure(part.reason());
    const QString tooLong = XlsxWords::tr("longer than %1 characters").arg(MaxTextChars);
    XlsxSheet sheet;
    // Set here alone in this reader; the .xlsx way leaves the field at its default.
    sheet.form = XlsxSheet::Form::Ods;
    bool found = false;
    PartXml xml(*part, path);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement("table")) continue;
        const QString name = xml.attributes().value(OdsTable, QStringLiteral("name")).toString();
        sheet.sheetNames << name;
        // Sheets not asked for are passed over whole, and so is a later one of the same name, but
        // their names have been noted for the caller and for the failure below.
        if (found || (!sheetName.isEmpty() && name != sheetName)) {
            xml.skipElement();
            continue;
        }
        found = true;
        sheet.name = name;
        // 64 bits wide, because repeat counts are added up without a check as long as the rows are
        // empty.
        qint64 nextRow = 0;
        // The cells an array formula's result covers (LibreOffice shows the
        // formula's value there, whatever the cell holds): rows and columns.
        struct Matrix {
            // Both ends belong to the range, and all four count from 0.
            qint64 top, bottom, left, right;
        };
        QList<Matrix> matrices;
        // Rows and columns are the sheet's own here, not the index among the rows kept.
        const auto inMatrix = [&](qint64 row, qint64 column) {
            return std::any_of(matrices.cbegin(), matrices.cend(), [&](const Matrix& m) {
                return row >= m.top && row <= m.bottom && column >= m.left && column <= m.right;
            });
        };
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement("table")) break;
            // Rows are taken wherever they stand within the table, so those inside header or group
            // elements are found without following those elements.
            if (!xml.isStartElement("table-row")) continue;
            // A row of another vocabulary is none of the sheet's: LibreOffice
            // does not show it.
            if (xml.namespaceUri() != OdsTable) {
                xml.skipElement();
                continue;
            }
            // A missing or unreadable count gives 0 and is raised to 1: the row stands once.
            const qint64 rowRepeats = std::max(
                1,
                xml.attributes().value(OdsTable, QStringLiteral("number-rows-repeated")).toInt());
            // A row is gathered once in these three and then added as often as it repeats.
            QStringList cells;
            QHash<int, QString> why;
            QSet<int> coveredColumns;
            qint64 nextColumn = 0;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement("table-row")) break;
                if (!xml.isStartElement("table-cell") && !xml.isStartElement("covered-table-cell"))
                    continue;
                if (xml.namespaceUri() != OdsTable) {
                    xml.skipElement();
                    continue;
                }
                const QXmlStreamAttributes a = xml.attributes();
                const qint64 repeats = std::max(
                    1, a.value(OdsTable, QStringLiteral("number-columns-repeated")).toInt());
                const QString type = a.value(OdsOffice, QStringLiteral("value-type")).toString();
                const bool formula = a.hasAttribute(OdsTable, QStringLiteral("formula"));
                // Clamping both spans keeps the sums for the range small, whatever number the file
                // gives.
                const qint64 matrixColumns = std::clamp<qint64>(
                    a.value(OdsTable, QStringLiteral("number-matrix-columns-spanned")).toLongLong(),
                    0, MaxColumns);
                const qint64 matrixRows = std::clamp<qint64>(
                    a.value(OdsTable, QStringLiteral("number-matrix-rows-spanned")).toLongLong(), 0,
                    MaxRows);
                // A formula at row 2, column 1 that spans 3 rows and 2 columns covers rows 2 to 4
                // and columns 1 to 2. Later cells are held against these ranges, so the number of
                // ranges is capped too.
                if (formula && matrixColumns > 0 && matrixRows > 0 && matrices.size() < 1000)
                    matrices.append({nextRow, nextRow + matrixRows - 1, nextColumn,
                                     nextColumn + matrixColumns - 1});
                // The cell with the formula lies in its own range but has a reason of its own, so
                // it is left out here.
                const bool memberOfMatrix = !formula && inMatrix(nextRow, nextColumn);
                // Taken now, because odsCellText moves the reader on and name() would then tell of
                // the cell's end.
                const bool covered = xml.name() == QLatin1String("covered-table-cell");
                if (covered)
                    for (qint64 r = 0; r < std::min<qint64>(repeats, MaxColumns); ++r)
                        coveredColumns.insert(int(nextColumn + r));
                // Read for each cell, whatever its type, since this is also what brings the reader
                // to the cell's end.
                const QString shown = odsCellText(xml);
                QString text, reason;
                if (xml.takeCut()) reason = tooLong;
                // The order decides which reason is given: formula, covered text, array result,
                // then the type. A number is taken from the value attribute and not from the text
                // shown, which carries the cell's formatting: a cell shown as 12.50 with the value
                // 12.5 gives "12.5".
                if (formula)
                    reason = XlsxWords::tr("a formula, not a value: type the value itself");
                else if (covered && !shown.isEmpty())
                    reason = underMergeWords();
                else if (memberOfMatrix)
                    reason = XlsxWords::tr("part of an array formula's result, not a value: type "
                                           "the values themselves");
                else if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
                         type == QLatin1String("currency"))
                    text = numberText(a.value(OdsOffice, QStringLiteral("value")).toString());
                else if (type == QLatin1String("boolean"))
                    reason =
                        XlsxWords::tr("TRUE or FALSE, not a number or text: type the value itself");
                else if (type == QLatin1String("date") || type == QLatin1String("time"))
                    reason = XlsxWords::tr(
                        "a date or time, not a number or text: format the column as text");
                else
                    text = shown; // a string, or no value at all
                // Tested before the column limit, so that the long empty repeat that fills a row
                // up to the sheet's edge is not counted as too many columns. A cell with a reason
                // is not empty, even without a text.
                if (text.isEmpty() && reason.isEmpty()) {
                    nextColumn += repeats; // empty cells only move on
                    continue;
                }
                if (nextColumn + repeats > MaxColumns)
                    return Failure::failure(XlsxWords::tr("more than %1 columns").arg(MaxColumns));
                for (qint64 r = 0; r < repeats; ++r, ++nextColumn) {
                    // Fills the gap that empty cells left: with 2 cells so far and nextColumn at
                    // 5, three empty ones are added and the value lands at index 5.
                    while (cells.size() < nextColumn)
                        cells.append(QString());
                    cells.append(text);
                    if (!reason.isEmpty()) why.insert(int(nextColumn), reason);
                }
            }
            // Such a row is not stored at all, so the result needs no pass through
            // withoutEmptyRows. It may lie beyond MaxRows without harm.
            if (cells.isEmpty()) {
                nextRow += rowRepeats; // empty rows only move on
                continue;
            }
            // Checked for the whole repeat before the first copy is made: at nextRow 9999 a single
            // row still fits, a repeat of 2 does not.
            if (nextRow + rowRepeats > MaxRows)
                return Failure::failure(XlsxWords::tr("more than %1 rows").arg(MaxRows));
            for (qint64 r = 0; r < rowRepeats; ++r, ++nextRow) {
                // The refusals and covered cells must be entered before the row is added, since
                // the size of sheet.rows is the index the row is about to get.
                for (auto it = why.cbegin(); it != why.cend(); ++it)
                    sheet.refused.insert(QPoint(it.key(), int(sheet.rows.size())), it.value());
                for (const int c : coveredColumns)
                    sheet.underMerge.insert(QPoint(c, int(sheet.rows.size())));
                sheet.rows << cells;
                // The number in the sheet, not among the rows kept: after 3 empty rows, a row
                // repeated twice is kept at 0 and 1 with the numbers 4 and 5.
                sheet.rowNumbers << int(nextRow) + 1;
            }
        }
    }
    // Asked before found, because broken XML may be the very reason the sheet was not reached; its
    // message tells more.
    if (const QString fault = xml.fault(); !fault.isEmpty()) return Failure::failure(fault);
    if (!found)
        return Failure::failure(
            sheetName.isEmpty() ? XlsxWords::tr("the workbook has no sheet")
                                : XlsxWords::tr("the workbook has no sheet '%1' (it has: %2)")
                                      .arg(sheetName, sheet.sheetNames.join(QStringLiteral(", "))));
    return sheet;
}

} // namespace

Outcome<XlsxSheet> readXlsx(const QByteArray& bytes, const QString& sheetName) {
    using Failure = Outcome<XlsxSheet>;
    // QBuffer works on an array it could change, so it gets one of its own instead of the
    // caller's.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    // Declared after the buffer it reads from, and so destroyed before it.
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return Failure::failure(XlsxWords::tr("not a workbook (.xlsx): not a zip archive"));
    // Must come before the first partOf, since a lookup by name is clear only once no name stands
    // twice.
    if (const QString fault = archiveFault(zip); !fault.isEmpty()) return Failure::failure(fault);

    // LibreOffice's own form is a zip archive too, told by its first entry.
    if (zip.setCurrentFile(QStringLiteral("mimetype"))) {
        const Outcome<QByteArray> type = partOf(zip, QStringLiteral("mimetype"));
        // Trimmed, so that a line end after the type does no harm.
        if (type && type->trimmed() == "application/vnd.oasis.opendocument.spreadsheet")
            return readOds(zip, sheetName);
        // Reached by the other OpenDocument types: texts, drawings, and also a spreadsheet
        // template, whose type goes on after "spreadsheet". A mimetype of another kind is ignored
        // and the archive is read as an .xlsx.
        if (type && type->startsWith("application/vnd.oasis.opendocument"))
            return Failure::failure(XlsxWords::tr(
                "an OpenDocument file that is no spreadsheet: save the sheet as .xlsx or CSV"));
    }
    XlsxSheet sheet;
    // Fills in the sheet's name and the list of names on the way.
    const Outcome<QString> sheetPath = sheetPartOf(zip, sheetName, sheet);
    if (!sheetPath) return Failure::failure(sheetPath.reason());
    CellContext context;
    context.tooLong = XlsxWords::tr("longer than %1 characters").arg(MaxTextChars);
    // Not const, so that the lists can be moved into the context below instead of copied.
    Outcome<SharedStrings> strings =
        optionalPart(zip, QStringLiteral("xl/sharedStrings.xml"), &sharedStrings);
    if (!strings) return Failure::failure(strings.reason());
    context.strings = std::move(*strings);
    Outcome<QList<bool>> dates = optionalPart(zip, QStringLiteral("xl/styles.xml"), &dateStyles);
    if (!dates) return Failure::failure(dates.reason());
    context.dates = std::move(*dates);
    const Outcome<QByteArray> part = partOf(zip, *sheetPath);
    if (!part) return Failure::failure(part.reason());
    // Rows may be half filled in when this fails; the sheet is then dropped and only the reason
    // goes back.
    if (const Outcome<void> read = readRows(*part, *sheetPath, context, sheet); !read)
        return Failure::failure(read.reason());
    return withoutEmptyRows(sheet);
}

namespace {

// One part of a workbook being made, its XML written by write.
QByteArray xmlPart(const std::function<void(QXmlStreamWriter&)>& write) {
    // The writer appends straight to this array, which is complete only after writeEndDocument;
    // that call also closes elements still open.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    write(xml);
    xml.writeEndDocument();
    return bytes;
}

const QString MainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Serves twice: as the namespace behind the prefix r, and as the stem of the relation types, as in
// RelNs + "/worksheet".
const QString RelNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString PackageRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// Writes one entry into a <Relationships> element that the caller has opened.
void relationship(QXmlStreamWriter& xml, const QString& id, const QString& type,
                  const QString& target) {
    xml.writeStartElement(QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), id);
    xml.writeAttribute(QStringLiteral("Type"), type);
    xml.writeAttribute(QStringLiteral("Target"), target);
    xml.writeEndElement();
}

// The sheet's validations: each range's note, and what its cells take.
void writeValidations(QXmlStreamWriter& xml, const QList<XlsxValidation>& validations) {
    // The caller leaves the element out when there are no validations, so the count is at least 1
    // here.
    xml.writeStartElement(QStringLiteral("dataValidations"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(validations.size()));
    for (const XlsxValidation& v : validations) {
        xml.writeStartElement(QStringLiteral("dataValidation"));
        // Held back until the attributes are done: formula1 and formula2 are child elements, and
        // the writer can add no attribute once a child has begun.
        QString first, second;
        // A note gets no type, so its cells take what is typed and merely show the prompt. The
        // other kinds also stop a wrong entry with an error message.
        switch (v.kind) {
        case XlsxValidation::Kind::Note:
            break;
        case XlsxValidation::Kind::Whole:
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("whole"));
            xml.writeAttribute(QStringLiteral("operator"), QStringLiteral("between"));
            first = QString::number(v.low);
            second = QString::number(v.high);
            break;
        case XlsxValidation::Kind::List:
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("list"));
            // The choices are one quoted text with commas between them: Yes and No become
            // "Yes,No".
            first = u'"' + v.items.join(u',') + u'"';
            break;
        case XlsxValidation::Kind::TextLength:
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("textLength"));
            xml.writeAttribute(QStringLiteral("operator"), QStringLiteral("between"));
            first = QString::number(v.low);
            second = QString::number(v.high);
            break;
        }
        xml.writeAttribute(QStringLiteral("allowBlank"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("showInputMessage"), QStringLiteral("1"));
        if (v.kind != XlsxValidation::Kind::Note) {
            xml.writeAttribute(QStringLiteral("showErrorMessage"), QStringLiteral("1"));
            // The format allows 32 characters for a title and 255 for a message; the texts are cut
            // to that here and again for the prompt.
            xml.writeAttribute(QStringLiteral("errorTitle"), v.title.left(32));
            xml.writeAttribute(QStringLiteral("error"), v.note.left(255));
        }
        xml.writeAttribute(QStringLiteral("promptTitle"), v.title.left(32));
        xml.writeAttribute(QStringLiteral("prompt"), v.note.left(255));
        xml.writeAttribute(QStringLiteral("sqref"), v.range);
        // An empty one is not written: a list has only the first formula, a note neither.
        if (!first.isEmpty()) xml.writeTextElement(QStringLiteral("formula1"), first);
        if (!second.isEmpty()) xml.writeTextElement(QStringLiteral("formula2"), second);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

// The workbook's parts, a function each: the package's content types and
// relationships, the workbook, its relationships, the styles (each mix of
// fill, weight and wrapping a cell asks for) and the worksheets.
namespace {

// A cell's look: its fill, whether bold, whether wrapped.
struct CellStyle {
    // Red, green and blue in the low 24 bits; no value means no fill, which is not the same as
    // black, 0.
    std::optional<quint32> fill;
    bool bold = false, wrap = false;
    // contains() and indexOf() on the list of styles rest on this comparison.
    bool operator==(const CellStyle&) const = default;
};
// Used both when the styles are gathered and when the cells are written. The two must agree, or a
// cell would look for a style that is not in the list.
CellStyle styleOf(const XlsxCell& cell) {
    return {cell.fill, cell.bold, cell.wrap};
}
bool plain(const CellStyle& style) {
    return !style.fill && !style.bold && !style.wrap;
}

// [Content_Types].xml
QByteArray contentTypesPart(qsizetype sheets) {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Types"));
        xml.writeDefaultNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        // The types by file ending. Parts that need a more exact type than plain XML are named one
        // by one further down.
        for (const auto& [extension, type] :
             {std::pair{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
              std::pair{"xml", "application/xml"}}) {
            xml.writeStartElement(QStringLiteral("Default"));
            xml.writeAttribute(QStringLiteral("Extension"), QLatin1String(extension));
            xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
            xml.writeEndElement();
        }
        QList<std::pair<QString, QString>> overrides{
            {QStringLiteral("/xl/workbook.xml"),
             QStringLiteral(
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
            {QStringLiteral("/xl/styles.xml"),
             QStringLiteral(
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml")}};
        // Sheets are numbered from 1. The same names are built in workbookRelationshipsPart and in
        // writeXlsx, and the three have to stay alike.
        for (qsizetype i = 0; i < sheets; ++i)
            overrides.append(
                {QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i + 1),
                 QStringLiteral("application/"
                                "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml")});
        for (const auto& [part, type] : overrides) {
            xml.writeStartElement(QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), part);
            xml.writeAttribute(QStringLiteral("ContentType"), type);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
}

// _rels/.rels
QByteArray packageRelationshipsPart() {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(PackageRelNs);
        // The way in for a program that opens the file: from here to the workbook, and from its
        // relations to the sheets and styles.
        relationship(xml, QStringLiteral("rId1"), RelNs + QStringLiteral("/officeDocument"),
                     QStringLiteral("xl/workbook.xml"));
        xml.writeEndElement();
    });
}

// A sheet's name as a workbook takes it: at most 31 characters, none of
// []:*?/\ and unlike the sheets before it.
QStringList sheetNamesOf(const QList<XlsxSheetOut>& sheets) {
    QStringList names;
    for (const XlsxSheetOut& sheet : sheets) {
        QString name = sheet.name;
        for (const QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
            name.replace(c, u'_');
        name = name.left(31);
        // Numbered by position: an unnamed third sheet becomes Sheet3.
        if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(names.size() + 1);
        // Leaves room for the four characters of " (2)": 27 + 4 = 31.
        const QString stem = name.left(27);
        // Compared without case, as spreadsheets do: "Sales" and "sales" become "Sales" and "sales
        // (2)". Counting goes on until the name is free, since a sheet before it may already be
        // called that.
        for (int n = 2; names.contains(name, Qt::CaseInsensitive); ++n)
            name = QStringLiteral("%1 (%2)").arg(stem).arg(n);
        names << name;
    }
    return names;
}

// xl/workbook.xml
QByteArray workbookPart(const QStringList& sheetNames) {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("workbook"));
        xml.writeDefaultNamespace(MainNs);
        // Binds the prefix r, so that the id attribute below is written as r:id, the form
        // sheetPartOf looks for when reading.
        xml.writeNamespace(RelNs, QStringLiteral("r"));
        xml.writeStartElement(QStringLiteral("sheets"));
        for (qsizetype i = 0; i < sheetNames.size(); ++i) {
            xml.writeStartElement(QStringLiteral("sheet"));
            xml.writeAttribute(QStringLiteral("name"), sheetNames[i]);
            xml.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
            // Must match the id that workbookRelationshipsPart gives the same sheet: sheet i + 1
            // is rId(i + 1) in both.
            xml.writeAttribute(RelNs, QStringLiteral("id"), QStringLiteral("rId%1").arg(i + 1));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// xl/_rels/workbook.xml.rels: the sheets rId1 ... rIdN, the styles after them.
QByteArray workbookRelationshipsPart(qsizetype sheets) {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(PackageRelNs);
        for (qsizetype i = 0; i < sheets; ++i)
            relationship(xml, QStringLiteral("rId%1").arg(i + 1),
                         RelNs + QStringLiteral("/worksheet"),
                         QStringLiteral("worksheets/sheet%1.xml").arg(i + 1));
        // Numbered after the sheets, so that with 3 sheets it is rId4 and the sheets' own numbers
        // stay undisturbed.
        relationship(xml, QStringLiteral("rId%1").arg(sheets + 1),
                     RelNs + QStringLiteral("/styles"), QStringLiteral("styles.xml"));
        xml.writeEndElement();
    });
}

// xl/styles.xml: font 0 plain, 1 bold; fills 0 and 1 the ones every workbook
// has, the colours after them; cell style 0 plain, then one a style asked for.
QByteArray stylesPart(const QList<CellStyle>& styles) {
    // Each colour once, however many styles use it; its place here plus 2 is its fill number.
    QList<quint32> fills;
    for (const CellStyle& style : styles)
        if (style.fill && !fills.contains(*style.fill)) fills << *style.fill;
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("styleSheet"));
        xml.writeDefaultNamespace(MainNs);
        xml.writeStartElement(QStringLiteral("fonts"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (const bool bold : {false, true}) {
            xml.writeStartElement(QStringLiteral("font"));
            if (bold) xml.writeEmptyElement(QStringLiteral("b"));
            xml.writeEmptyElement(QStringLiteral("sz"));
            xml.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("fills"));
        xml.writeAttribute(QStringLiteral("count"), QString::number(2 + fills.size()));
        // Programs take the first two fills to be these whatever is written there, so a colour of
        // our own can start only at number 2.
        for (const char* pattern : {"none", "gray125"}) {
            xml.writeStartElement(QStringLiteral("fill"));
            xml.writeEmptyElement(QStringLiteral("patternFill"));
            xml.writeAttribute(QStringLiteral("patternType"), QLatin1String(pattern));
            xml.writeEndElement();
        }
        for (const quint32 colour : fills) {
            xml.writeStartElement(QStringLiteral("fill"));
            xml.writeStartElement(QStringLiteral("patternFill"));
            xml.writeAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
            // In a solid pattern the foreground colour is the one that fills the cell.
            xml.writeEmptyElement(QStringLiteral("fgColor"));
            // Six hex digits with zeros in front, after an FF for opaque: 0x00FF7F becomes
            // FF00FF7F.
            xml.writeAttribute(QStringLiteral("rgb"),
                               QStringLiteral("FF%1").arg(colour, 6, 16, QChar(u'0')).toUpper());
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
        // An empty border for the styles to refer to: they name none and so get number 0.
        xml.writeStartElement(QStringLiteral("borders"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("border"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("cellStyleXfs"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("xf"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("cellXfs"));
        xml.writeAttribute(QStringLiteral("count"), QString::number(1 + styles.size()));
        // Style 0, which a cell without a style attribute has.
        xml.writeEmptyElement(QStringLiteral("xf"));
        // Written in the list's order, since worksheetPart numbers a style as its place in the
        // list plus 1.
        for (const CellStyle& style : styles) {
            xml.writeStartElement(QStringLiteral("xf"));
            if (style.bold) {
                xml.writeAttribute(QStringLiteral("fontId"), QStringLiteral("1"));
                xml.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
            }
            if (style.fill) {
                // The first colour of the list is fill 2, the second fill 3.
                xml.writeAttribute(QStringLiteral("fillId"),
                                   QString::number(2 + fills.indexOf(*style.fill)));
                xml.writeAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
            }
            if (style.wrap) {
                // Written before the alignment element for the same reason as elsewhere:
                // attributes cannot follow a child.
                xml.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
                xml.writeEmptyElement(QStringLiteral("alignment"));
                xml.writeAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
                xml.writeAttribute(QStringLiteral("vertical"), QStringLiteral("top"));
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        // The one named style every cell is of: "Normal".
        xml.writeStartElement(QStringLiteral("cellStyles"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("cellStyle"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
        xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// xl/worksheets/sheetN.xml
QByteArray worksheetPart(const QList<QList<XlsxCell>>& rows, const XlsxLayout& layout,
                         const QList<CellStyle>& styles) {
    const QList<double>& columnWidths = layout.columnWidths;
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("worksheet"));
        xml.writeDefaultNamespace(MainNs);
        // The order of the blocks from here on is fixed by the format: views, columns, rows,
        // validations. A spreadsheet may refuse a sheet that has them otherwise.
        if (layout.frozenHeader) {
            xml.writeStartElement(QStringLiteral("sheetViews"));
            xml.writeStartElement(QStringLiteral("sheetView"));
            xml.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
            xml.writeEmptyElement(QStringLiteral("pane"));
            // One row stays in place above the split, and A2 is the first cell of the part that
            // scrolls.
            xml.writeAttribute(QStringLiteral("ySplit"), QStringLiteral("1"));
            xml.writeAttribute(QStringLiteral("topLeftCell"), QStringLiteral("A2"));
            xml.writeAttribute(QStringLiteral("activePane"), QStringLiteral("bottomLeft"));
            xml.writeAttribute(QStringLiteral("state"), QStringLiteral("frozen"));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        if (!columnWidths.isEmpty()) {
            xml.writeStartElement(QStringLiteral("cols"));
            for (qsizetype c = 0; c < columnWidths.size(); ++c) {
                xml.writeEmptyElement(QStringLiteral("col"));
                // First and last column of the range, counted from 1; both alike, because each
                // column has a width of its own.
                xml.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
                xml.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
                xml.writeAttribute(QStringLiteral("width"), QString::number(columnWidths[c]));
                xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            }
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("sheetData"));
        // Rows and cells are written even when empty, so a cell's place is simply its index in the
        // lists.
        for (qsizetype r = 0; r < rows.size(); ++r) {
            xml.writeStartElement(QStringLiteral("row"));
            xml.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                const XlsxCell& cell = rows[r][c];
                xml.writeStartElement(QStringLiteral("c"));
                xml.writeAttribute(QStringLiteral("r"),
                                   xlsxColumnName(int(c)) + QString::number(r + 1));
                // A plain cell gets no attribute and so style 0. For the others indexOf finds an
                // entry, because writeXlsx gathered the list from these same cells.
                if (const CellStyle style = styleOf(cell); !plain(style))
                    xml.writeAttribute(QStringLiteral("s"),
                                       QString::number(1 + styles.indexOf(style)));
                // The number wins over the text when a cell has one. No type is written, as a
                // number is what a cell holds by default.
                if (cell.number) {
                    xml.writeTextElement(QStringLiteral("v"),
                                         QString::number(*cell.number, 'g', 15));
                } else {
                    // The text stands in the cell itself, so a workbook written here needs no part
                    // of shared texts.
                    xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                    xml.writeStartElement(QStringLiteral("is"));
                    xml.writeStartElement(QStringLiteral("t"));
                    // Without it, blanks at the start or end of the text could be lost on opening.
                    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                    xml.writeCharacters(cell.text);
                    xml.writeEndElement();
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        if (!layout.validations.isEmpty()) writeValidations(xml, layout.validations);
        xml.writeEndElement();
    });
}

} // namespace

Outcome<QByteArray> writeXlsx(const QList<XlsxSheetOut>& sheets) {
    // Each look asked for is a cell style of its own (style 0 is plain).
    QList<CellStyle> styles;
    // Styles are listed in the order they first appear, across the sheets: if a bold cell comes
    // first and a wrapped one next, they are styles 1 and 2. The list must be complete before
    // stylesPart and worksheetPart run, as both number from it.
    for (const XlsxSheetOut& sheet : sheets)
        for (const QList<XlsxCell>& row : sheet.rows)
            for (const XlsxCell& cell : row)
                if (const CellStyle style = styleOf(cell); !plain(style) && !styles.contains(style))
                    styles << style;

    QList<std::pair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"), contentTypesPart(sheets.size())});
    parts.append({QStringLiteral("_rels/.rels"), packageRelationshipsPart()});
    parts.append({QStringLiteral("xl/workbook.xml"), workbookPart(sheetNamesOf(sheets))});
    parts.append(
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsPart(sheets.size())});
    parts.append({QStringLiteral("xl/styles.xml"), stylesPart(styles)});
    // The same list of styles goes to each sheet, since they share the one styles part.
    for (qsizetype i = 0; i < sheets.size(); ++i)
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                      worksheetPart(sheets[i].rows, sheets[i].layout, styles)});

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
    for (const auto& [name, content] : parts) {
        QuaZipFile file(&zip);
        // A short write counts as a failure too, so a part is never packed in half without notice.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) ||
            file.write(content) != content.size())
            return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
        file.close();
        // Asked again after closing, because the last of the packed data is written out only then.
        if (file.getZipError() != 0)
            return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
    }
    // Writes the zip's directory at the end. Until then the bytes are no readable archive, so
    // closing and its error check come before they are returned.
    zip.close();
    if (zip.getZipError() != 0)
        return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
    return bytes;
}

} // namespace winscreen

namespace winscreen::xlsxparts {

// These three let other code find parts, sheets and cells by the very rules readXlsx follows, with
// the same limits and the same reasons on failure.
Outcome<QByteArray> part(QuaZip& zip, const QString& path) {
    return partOf(zip, path);
}

Outcome<QString> sheetPart(QuaZip& zip, const QString& sheetName) {
    // Takes the names sheetPartOf collects along the way; only the path is wanted here, so it is
    // dropped.
    XlsxSheet sheet;
    return sheetPartOf(zip, sheetName, sheet);
}

// Counts from 0 and gives (-1, -1) for what is no reference within the column limit.
QPoint cellPlace(QStringView reference) {
    return placeOfCell(reference);
}

} // namespace winscreen::xlsxparts
