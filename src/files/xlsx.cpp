/*
 * Reads one sheet of an .xlsx workbook into rows of text, and packs rows of cells into a new
 * one-sheet workbook, both in memory. Reading goes from the workbook part to a relation id, from
 * there to the sheet's path, and loads the shared strings and styles before the cells, which refer
 * to both by index. A cell that cannot be taken as plain text stays empty and is listed with its
 * reason, while a broken structure fails the whole read. Writing collects the fill colours first,
 * since their order sets the style numbers used in two parts, then makes the XML parts and zips
 * them.
 */
#include "files/xlsx.h"

#include <QBuffer>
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
// A cell's row number decides how many rows are allocated before it, so without this limit one
// cell far down the sheet could demand a huge list.
constexpr int MaxRows = 10000;
constexpr int MaxColumns = 256;

// One part of the archive, whole, or the reason it cannot be had.
Outcome<QByteArray> partOf(QuaZip& zip, const QString& path) {
    if (!zip.setCurrentFile(path, QuaZip::csInsensitive))
        return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook has no %1").arg(path));
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(MaxPartBytes))
        return Outcome<QByteArray>::failure(XlsxWords::tr("%1 is larger than %2 MiB").arg(path).arg(MaxPartBytes / 1024 / 1024));
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<QByteArray>::failure(XlsxWords::tr("%1 cannot be unpacked").arg(path));
    // The size in the archive's directory is only a claim, so the read is capped too; the one
    // extra byte shows that a part unpacks to more than the limit.
    QByteArray bytes = file.read(MaxPartBytes + 1);
    // Closing comes before the error check because the checksum of the unpacked bytes is compared
    // at the close.
    file.close();
    if (bytes.size() > MaxPartBytes || file.getZipError() != 0)
        return Outcome<QByteArray>::failure(XlsxWords::tr("%1 cannot be unpacked").arg(path));
    return bytes;
}

// The text of the element the reader stands on, its own and its children's
// <t> texts, phonetic runs left out.
QString stringItem(QXmlStreamReader& xml) {
    QString text;
    int phonetic = 0;
    // The name is remembered because both the si elements of the shared strings and the is
    // elements of inline cells are read here. Formatted text is split into runs, so runs holding
    // "ab" and "c" give "abc". On return the reader stands on the closing tag of the item.
    const QString item = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
            --phonetic;
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && phonetic == 0)
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isEndElement() && xml.name() == item)
            break;
    }
    return text;
}

QStringList sharedStrings(const QByteArray& part) {
    QStringList strings;
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
        xml.readNext();
        // Cells name a string by its position, so an empty item is added as well; skipping it
        // would shift the ones after it.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << stringItem(xml);
    }
    return strings;
}

// The number formats of the cell styles that show a date or a time: the
// built-in ones (14-22, 45-47) and custom codes with day, month, year, hour
// or second letters outside quotes and brackets.
QList<bool> dateStyles(const QByteArray& part) {
    // Filled from the numFmt elements, which the format places ahead of cellXfs, so the custom
    // codes are known by the time the styles look them up.
    QHash<int, bool> customDate;
    QList<bool> styles;
    QXmlStreamReader xml(part);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            const QString code = xml.attributes().value(QLatin1String("formatCode")).toString();
            // Letters in quotes or brackets are not date fields: [Red]0.00 and 0 "days" stay
            // numbers, while yyyy-mm-dd is a date.
            bool quoted = false, bracket = false, date = false;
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
            customDate.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), date);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
            // The cellStyleXfs list holds xf elements too. Counting those would shift the
            // positions, and a cell's s attribute is a position in cellXfs alone.
            inCellXfs = true;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            styles << ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || customDate.value(id));
        }
    }
    return styles;
}

// "C7" as (column 2, row 6); (-1, -1) for anything else.
QPoint cellPlace(QStringView reference) {
    // Letters count in base 26 without a zero: AB is 1 * 26 + 2 = 28, so column 27 counted from 0.
    // IV gives 256 and is the last one accepted. Leaving the loop as soon as the limit is passed
    // also keeps a long run of letters from overflowing the int.
    int column = 0, i = 0;
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        if (column > MaxColumns)
            return {-1, -1};
        ++i;
    }
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    if (i == 0 || !ok || row < 1)
        return {-1, -1};
    return {column - 1, row - 1};
}

// A number as the cell shows a whole number: "1.0" and "1E+2" as 1 and 100.
QString numberText(const QString& stored) {
    // Text that is no finite number comes back as it is, and so does the empty value of an empty
    // cell.
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return stored;
    // Below 1e15 a double holds whole numbers exactly and the cast to qint64 is in range.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen digits drop the noise of binary fractions: 0.30000000000000004 becomes 0.3.
    return QString::number(value, 'g', 15);
}

} // namespace

// Only the zip signature is tested, so other zip-based files pass as well; readXlsx finds out
// whether there is a workbook inside.
bool looksLikeXlsx(const QByteArray& bytes) { return bytes.startsWith("PK\x03\x04"); }

// Undoes the column part of cellPlace. For column 27, n is 28: 27 % 26 = 1 gives B, then n becomes
// 1 and gives A, so the name is AB.
QString xlsxColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return name;
}

// An empty sheetName takes the first sheet that has a relation id. In the result, refused is keyed
// by column and by index into the rows kept, and rowNumbers leads from that index back to the
// number shown in the sheet.
Outcome<XlsxSheet> readXlsx(const QByteArray& bytes, const QString& sheetName) {
    using Failure = Outcome<XlsxSheet>;
    // QBuffer needs an array it may change and keeps a pointer to it. The copy is declared before
    // the buffer and the archive so that it is destroyed after them.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return Failure::failure(XlsxWords::tr("not a workbook (.xlsx): not a zip archive"));

    // The workbook's sheets, by name, and the part each stands in.
    const Outcome<QByteArray> workbook = partOf(zip, QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        return Failure::failure(workbook.reason());
    XlsxSheet sheet;
    QString relation;
    QStringList names;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                names << name;
                // Only the first match is taken, but the loop runs on, because the full list of
                // names is needed for the result and for the message about an unknown sheet.
                if (relation.isEmpty() && (sheetName.isEmpty() || name == sheetName)) {
                    sheet.name = name;
                    for (const QXmlStreamAttribute& a : xml.attributes())
                        if (a.name() == QLatin1String("id") && a.prefix() == QLatin1String("r"))
                            relation = a.value().toString();
                }
            }
        }
    }
    sheet.sheetNames = names;
    if (relation.isEmpty())
        return Failure::failure(sheetName.isEmpty() ? XlsxWords::tr("the workbook has no sheet")
                                                    : XlsxWords::tr("the workbook has no sheet '%1' (it has: %2)")
                                                          .arg(sheetName, names.join(QStringLiteral(", "))));
    const Outcome<QByteArray> relations = partOf(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!relations)
        return Failure::failure(relations.reason());
    QString target;
    {
        QXmlStreamReader xml(*relations);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relation)
                target = xml.attributes().value(QLatin1String("Target")).toString();
        }
    }
    if (target.isEmpty() || target.contains(QStringLiteral("..")))
        return Failure::failure(XlsxWords::tr("the workbook does not say where sheet '%1' is").arg(sheet.name));
    // A target with a leading slash counts from the root of the archive, others from xl/. Both
    // /xl/worksheets/sheet1.xml and worksheets/sheet1.xml become xl/worksheets/sheet1.xml.
    const QString sheetPath = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;

    QStringList strings;
    // The part is optional, as a workbook without shared texts need not have it. When it is there
    // but cannot be unpacked the read fails, since its cells could not be resolved.
    if (zip.setCurrentFile(QStringLiteral("xl/sharedStrings.xml"), QuaZip::csInsensitive)) {
        const Outcome<QByteArray> part = partOf(zip, QStringLiteral("xl/sharedStrings.xml"));
        if (!part)
            return Failure::failure(part.reason());
        strings = sharedStrings(*part);
    }
    // Stays empty for a workbook without styles; cells are then refused as dates only by their
    // type.
    QList<bool> dates;
    if (zip.setCurrentFile(QStringLiteral("xl/styles.xml"), QuaZip::csInsensitive)) {
        const Outcome<QByteArray> part = partOf(zip, QStringLiteral("xl/styles.xml"));
        if (!part)
            return Failure::failure(part.reason());
        dates = dateStyles(*part);
    }
    const Outcome<QByteArray> part = partOf(zip, sheetPath);
    if (!part)
        return Failure::failure(part.reason());

    QXmlStreamReader xml(*part);
    int nextRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // Row numbers in the file start at 1 and may be missing; a row without one follows the
            // row before it. After a row with r="5" the index is 4, the step at the end of the
            // loop makes it 5, and an unnumbered row is then row 6.
            nextRow = r > 0 ? r - 1 : nextRow;
            if (nextRow >= MaxRows)
                return Failure::failure(XlsxWords::tr("more than %1 rows").arg(MaxRows));
            int nextColumn = 0;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("row"))
                    break;
                if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
                    continue;
                const QXmlStreamAttributes a = xml.attributes();
                // A cell without a reference stands just right of the one before it.
                QPoint place = a.hasAttribute(QLatin1String("r")) ? cellPlace(a.value(QLatin1String("r")))
                                                                  : QPoint(nextColumn, nextRow);
                // Catches a malformed reference and also a cell that names another row than the
                // one around it, such as C7 inside row 6.
                if (place.x() < 0 || place.y() != nextRow)
                    return Failure::failure(XlsxWords::tr("a cell out of place (%1)").arg(a.value(QLatin1String("r"))));
                nextColumn = place.x() + 1;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).toInt();
                QString value, inlineText;
                bool hasInline = false, hasFormula = false;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                        break;
                    if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("f")) {
                        hasFormula = true;
                        // The formula's text is passed over whole, so the reader goes on at the
                        // element after it, often the stored result.
                        xml.skipCurrentElement();
                    }
                    else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                        inlineText = stringItem(xml);
                        hasInline = true;
                    }
                }
                // A cell gets either a text or a reason. The formula is tested first, so its
                // stored result is not passed off as typed in. True becomes "1" and false an empty
                // text. A date style matters only when there is a value, so a blank cell in a date
                // column is simply empty.
                QString text, why;
                if (hasFormula)
                    why = XlsxWords::tr("a formula, not a value: type the value itself");
                else if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    // Unlike a refused cell this ends the read: an index outside the list means
                    // the parts of the workbook do not fit together.
                    if (!ok || index < 0 || index >= strings.size())
                        return Failure::failure(XlsxWords::tr("cell %1%2 names a text the workbook does not have")
                                                    .arg(xlsxColumnName(place.x())).arg(place.y() + 1));
                    text = strings[index];
                } else if (type == QLatin1String("inlineStr"))
                    text = hasInline ? inlineText : value;
                else if (type == QLatin1String("str"))
                    text = value;
                else if (type == QLatin1String("b"))
                    text = value == QLatin1String("1") ? QStringLiteral("1") : QString();
                else if (type == QLatin1String("e"))
                    why = XlsxWords::tr("an error value (%1)").arg(value);
                else if (type == QLatin1String("d") || (!value.isEmpty() && style >= 0 && style < dates.size() && dates[style]))
                    why = XlsxWords::tr("a date or time, not a number or text: format the column as text");
                else
                    text = numberText(value);
                // A reference past the limit was already turned down by cellPlace, so this is met
                // by cells placed by counting.
                if (place.x() >= MaxColumns)
                    return Failure::failure(XlsxWords::tr("more than %1 columns").arg(MaxColumns));
                while (sheet.rows.size() <= place.y())
                    sheet.rows.append(QStringList());
                // The reference is taken after the list has grown, because appending may move the
                // rows in memory.
                QStringList& row = sheet.rows[place.y()];
                while (row.size() <= place.x())
                    row.append(QString());
                row[place.x()] = text;
                if (!why.isEmpty())
                    sheet.refused.insert(place, why);
            }
            ++nextRow;
        }
    }
    // A parse error also ends the loops above, so without this check a sheet cut off halfway would
    // pass for a shorter one.
    if (xml.hasError())
        return Failure::failure(XlsxWords::tr("%1 is not well-formed XML: %2").arg(sheetPath, xml.errorString()));
    // Rows without a cell are left out, as a CSV's empty lines are; each row
    // kept keeps its number in the sheet.
    QHash<int, int> keptAt; // a row of the sheet -> its place among the rows kept
    // A refused cell has no text, so its row could look empty and be dropped along with the
    // reason. The 0 only marks the row; the loop below puts its real place there.
    for (auto it = sheet.refused.cbegin(); it != sheet.refused.cend(); ++it)
        keptAt.insert(it.key().y(), 0);
    XlsxSheet kept;
    kept.name = sheet.name;
    kept.sheetNames = sheet.sheetNames;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const bool any = keptAt.contains(r) ||
                         std::any_of(sheet.rows[r].cbegin(), sheet.rows[r].cend(), [](const QString& cell) { return !cell.isEmpty(); });
        if (!any)
            continue;
        keptAt.insert(r, int(kept.rows.size()));
        kept.rows << sheet.rows[r];
        // With text in rows 1 and 3 only, two rows are kept, numbered 1 and 3.
        kept.rowNumbers << r + 1;
    }
    // Refused cells move with their rows: one in row 3 at (0, 2) goes to (0, 1) when row 2 was
    // left out.
    for (auto it = sheet.refused.cbegin(); it != sheet.refused.cend(); ++it)
        kept.refused.insert(QPoint(it.key().x(), keptAt.value(it.key().y())), it.value());
    return kept;
}

namespace {

// One part of a workbook being made, its XML written by write.
QByteArray xmlPart(const std::function<void(QXmlStreamWriter&)>& write) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    write(xml);
    xml.writeEndDocument();
    return bytes;
}

const QString MainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Serves as the namespace of r:id and also as the stem of the relation types, as in RelNs +
// "/styles".
const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString PackageRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// Sets no namespace itself, so it must be called inside a Relationships element that has already
// declared the default one.
void relationship(QXmlStreamWriter& xml, const QString& id, const QString& type, const QString& target) {
    xml.writeStartElement(QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), id);
    xml.writeAttribute(QStringLiteral("Type"), type);
    xml.writeAttribute(QStringLiteral("Target"), target);
    xml.writeEndElement();
}

} // namespace

Outcome<QByteArray> writeXlsx(const QString& sheetName, const QList<QList<XlsxCell>>& rows, const QList<double>& columnWidths) {
    // The fills asked for, each a cell style of its own (style 0 is plain).
    QList<quint32> fills;
    // The order in this list ties the parts together: the colour at index i is fill 2 + i in the
    // styles part and style 1 + i on the cells. The first colour found is therefore fill 2 and
    // s="1".
    for (const QList<XlsxCell>& row : rows)
        for (const XlsxCell& cell : row)
            if (cell.fill && !fills.contains(*cell.fill))
                fills << *cell.fill;

    QList<std::pair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"), xmlPart([](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Types"));
        xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        for (const auto& [extension, type] : {std::pair{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                                              std::pair{"xml", "application/xml"}}) {
            xml.writeStartElement(QStringLiteral("Default"));
            xml.writeAttribute(QStringLiteral("Extension"), QLatin1String(extension));
            xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
            xml.writeEndElement();
        }
        // These parts need a more exact type than the general one for the xml extension. The names
        // here start with a slash, unlike the names in the archive.
        for (const auto& [part, type] :
             {std::pair{"/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
              std::pair{"/xl/worksheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
              std::pair{"/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"}}) {
            xml.writeStartElement(QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), QLatin1String(part));
            xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    })});
    parts.append({QStringLiteral("_rels/.rels"), xmlPart([](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(PackageRelNs);
        relationship(xml, QStringLiteral("rId1"), RelNs + QStringLiteral("/officeDocument"), QStringLiteral("xl/workbook.xml"));
        xml.writeEndElement();
    })});
    parts.append({QStringLiteral("xl/workbook.xml"), xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("workbook"));
        xml.writeDefaultNamespace(MainNs);
        // Declares the prefix before r:id is written; otherwise the writer would make up a prefix,
        // and readXlsx looks for the id under r.
        xml.writeNamespace(RelNs, QStringLiteral("r"));
        xml.writeStartElement(QStringLiteral("sheets"));
        xml.writeStartElement(QStringLiteral("sheet"));
        // Excel allows 31 characters in a sheet name, so a longer one is cut without notice.
        xml.writeAttribute(QStringLiteral("name"), sheetName.left(31));
        xml.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
        // Must equal the Id of the worksheet relation in the workbook's relations part, which
        // leads on to the sheet's file.
        xml.writeAttribute(RelNs, QStringLiteral("id"), QStringLiteral("rId1"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    })});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), xmlPart([](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(PackageRelNs);
        relationship(xml, QStringLiteral("rId1"), RelNs + QStringLiteral("/worksheet"), QStringLiteral("worksheets/sheet1.xml"));
        relationship(xml, QStringLiteral("rId2"), RelNs + QStringLiteral("/styles"), QStringLiteral("styles.xml"));
        xml.writeEndElement();
    })});
    parts.append({QStringLiteral("xl/styles.xml"), xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("styleSheet"));
        xml.writeDefaultNamespace(MainNs);
        // The format fixes the order of these lists: fonts, fills, borders, cellStyleXfs, cellXfs.
        xml.writeStartElement(QStringLiteral("fonts"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeStartElement(QStringLiteral("font"));
        xml.writeEmptyElement(QStringLiteral("sz"));
        // Attributes written after writeEmptyElement still belong to that empty element, until
        // something else is written.
        xml.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
        xml.writeEndElement();
        xml.writeEndElement();
        // Fills 0 and 1 are the ones every workbook has; the colours follow.
        xml.writeStartElement(QStringLiteral("fills"));
        xml.writeAttribute(QStringLiteral("count"), QString::number(2 + fills.size()));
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
            xml.writeEmptyElement(QStringLiteral("fgColor"));
            // The colour is written as eight hex digits with FF for opaque in front: 0xCC00
            // becomes FF00CC00. A value above 0xFFFFFF would make the text longer than that.
            xml.writeAttribute(QStringLiteral("rgb"), QStringLiteral("FF%1").arg(colour, 6, 16, QChar(u'0')).toUpper());
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("borders"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("border"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("cellStyleXfs"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("xf"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("cellXfs"));
        // One more than the colours, for the plain style 0 that cells without a fill use.
        xml.writeAttribute(QStringLiteral("count"), QString::number(1 + fills.size()));
        xml.writeEmptyElement(QStringLiteral("xf"));
        for (qsizetype i = 0; i < fills.size(); ++i) {
            xml.writeEmptyElement(QStringLiteral("xf"));
            xml.writeAttribute(QStringLiteral("fillId"), QString::number(2 + i));
            xml.writeAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
        }
        xml.writeEndElement();
        xml.writeEndElement();
    })});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("worksheet"));
        xml.writeDefaultNamespace(MainNs);
        // The format does not allow an empty cols element, so it is left out when no widths are
        // given.
        if (!columnWidths.isEmpty()) {
            xml.writeStartElement(QStringLiteral("cols"));
            for (qsizetype c = 0; c < columnWidths.size(); ++c) {
                xml.writeEmptyElement(QStringLiteral("col"));
                // Columns count from 1 here, and each entry covers a range of just one column.
                xml.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
                xml.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
                xml.writeAttribute(QStringLiteral("width"), QString::number(columnWidths[c]));
                xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            }
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("sheetData"));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            xml.writeStartElement(QStringLiteral("row"));
            xml.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                const XlsxCell& cell = rows[r][c];
                xml.writeStartElement(QStringLiteral("c"));
                xml.writeAttribute(QStringLiteral("r"), xlsxColumnName(int(c)) + QString::number(r + 1));
                // The colour is sure to be found, since fills was gathered from these same rows.
                if (cell.fill)
                    xml.writeAttribute(QStringLiteral("s"), QString::number(1 + fills.indexOf(*cell.fill)));
                // A number wins over a text when a cell has both. It is written with 15 digits, as
                // many as numberText keeps when reading.
                if (cell.number) {
                    xml.writeTextElement(QStringLiteral("v"), QString::number(*cell.number, 'g', 15));
                } else {
                    // The text stands in the cell itself, so no shared strings part has to be
                    // made. The attribute must come before the child elements, as the writer can
                    // add it only to the tag just opened.
                    xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                    xml.writeStartElement(QStringLiteral("is"));
                    xml.writeStartElement(QStringLiteral("t"));
                    // Keeps spaces at the start and end of the text, which a reading program may
                    // otherwise drop.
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
        xml.writeEndElement();
    })});

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
    for (const auto& [name, content] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(content) != content.size())
            return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
        // An entry is completed in the archive only at its close, so the error is asked for
        // afterwards, and the next entry can be opened only then.
        file.close();
        if (file.getZipError() != 0)
            return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
    }
    // Closing writes the archive's central directory, without which the bytes cannot be opened as
    // a zip, so they are returned only after this has succeeded.
    zip.close();
    if (zip.getZipError() != 0)
        return Outcome<QByteArray>::failure(XlsxWords::tr("the workbook could not be packed"));
    return bytes;
}

} // namespace winscreen
