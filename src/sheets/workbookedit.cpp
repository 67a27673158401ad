#include "sheets/workbookedit.h"

#include "sheets/xlsx.h"
#include "sheets/xlsxparts.h"

#include <QBuffer>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace winscreen {

// Apart from the reader's own helpers, which stand beside these in one unit
// when the library is built as one.
namespace workbookedit {

// The edits of a sheet by row (1 the first) and column (0 the first).
using EditsByRow = QMap<int, QMap<int, QString>>;

QString cannotEdit(const QString& why) {
    return WorkbookEditWords::tr("the sheet cannot be written again: %1").arg(why);
}

// A stretch of the part's text given a new one (an insertion where begin is end).
struct Replacement {
    qsizetype begin = 0, end = 0;
    QString text;
};

// The text with the replacements made; those at one place in the order given.
Outcome<QString> applied(const QString& text, QList<Replacement> replacements) {
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    QString out;
    qsizetype at = 0;
    for (const Replacement& r : replacements) {
        if (r.begin < at || r.end < r.begin || r.end > text.size())
            return Outcome<QString>::failure(cannotEdit(QStringLiteral("overlapping changes")));
        out += QStringView(text).mid(at, r.begin - at);
        out += r.text;
        at = r.end;
    }
    out += QStringView(text).mid(at);
    return out;
}

// Whether XML 1.0 can hold every character of the text.
bool xmlCanHold(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF)) return false;
        if (c < QChar(0x20) && c != u'\t' && c != u'\n' && c != u'\r') return false;
    }
    return true;
}

// The text escaped for an element's text or an attribute's value (quoted
// with "); line ends and tabs kept as character references where the XML
// would change them.
QString escaped(const QString& text, bool attribute = false) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\"");
            break;
        case u'\r':
            out += QStringLiteral("&#13;");
            break;
        case u'\n':
            out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n");
            break;
        case u'\t':
            out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A whole number as a spreadsheet writes one: no leading zero, no sign but
// a minus, at most 15 digits (all a spreadsheet keeps exactly).
bool plainWholeNumber(const QString& text) {
    // "-0" is a text: as a number it would read back as 0.
    static const QRegularExpression number(QStringLiteral("^(0|-?[1-9][0-9]{0,14})$"));
    return number.match(text).hasMatch();
}

// An element as the reader met it, by where it stands in the part's text.
struct Element {
    qsizetype begin = 0;     // its '<'
    qsizetype bodyBegin = 0; // after its start tag
    qsizetype bodyEnd = 0;   // its end tag's '<'; bodyBegin when it closes itself
    qsizetype end = 0;       // after its end tag
    bool closesItself = false;
    QString name; // qualified, as written
    QXmlStreamAttributes attributes;
    QXmlStreamNamespaceDeclarations namespaces;

    QString prefix() const {
        const qsizetype colon = name.indexOf(u':');
        return colon < 0 ? QString() : name.left(colon + 1);
    }
    QString endTag() const { return QStringLiteral("</%1>").arg(name); }
};

// The part's XML token by token, each element with its place in the text.
class ElementReader {
public:
    explicit ElementReader(const QString& text)
        : m_text(text)
        , m_xml(text) {}
    bool readNext() {
        qsizetype before = qsizetype(m_xml.characterOffset());
        m_xml.readNext();

        // The reader may have taken a tag's first characters with the token
        // before it (the '<' after a text, the root's name after the
        // declaration): a tag begins at the one '<' it holds, the last before
        // where the reader stands after it.
        if (m_xml.isStartElement() ||
            (m_xml.isEndElement() && !m_open.isEmpty() && !m_open.last().closesItself))
            before = m_text.lastIndexOf(u'<', qsizetype(m_xml.characterOffset()) - 1);
        if (m_xml.isStartElement()) {
            Element e;
            e.begin = before;
            e.bodyBegin = qsizetype(m_xml.characterOffset());
            e.name = m_xml.qualifiedName().toString();
            e.attributes = m_xml.attributes();
            e.namespaces = m_xml.namespaceDeclarations();
            e.closesItself =
                QStringView(m_text).mid(e.begin, e.bodyBegin - e.begin).endsWith(u"/>");
            m_open << e;
        } else if (m_xml.isEndElement() && !m_open.isEmpty()) {
            Element e = m_open.takeLast();
            e.bodyEnd = e.closesItself ? e.bodyBegin : before;
            e.end = qsizetype(m_xml.characterOffset());
            // Where the reader's places do not fall on the element's own
            // marks, nothing is changed rather than something broken.
            if (!QStringView(m_text).mid(e.begin).startsWith(QString(QLatin1Char('<') + e.name)) ||
                (!e.closesItself && !QStringView(m_text).mid(e.bodyEnd).startsWith(
                                        QString(QStringLiteral("</") + e.name))))
                m_xml.raiseError(QStringLiteral("element %1 not where it was read").arg(e.name));
            m_closed = e;
        }
        return !m_xml.atEnd() && !m_xml.hasError();
    }
    bool isStart(QStringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QStringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    bool isEndElement() const { return m_xml.isEndElement(); }
    QStringView namespaceUri() const { return m_xml.namespaceUri(); }
    const Element& open() const { return m_open.last(); }
    const Element& closed() const { return m_closed; }
    qsizetype depth() const { return m_open.size(); }
    QString fault() const { return m_xml.hasError() ? cannotEdit(m_xml.errorString()) : QString(); }

private:
    const QString& m_text;
    QXmlStreamReader m_xml;
    QList<Element> m_open;
    Element m_closed;
};

// An element's start tag written again: its name, its namespace
// declarations, the attributes kept (the value given where one is), then
// those added.
QString startTag(const Element& e,
                 const std::function<std::optional<QString>(const QXmlStreamAttribute&)>& kept,
                 const QList<std::pair<QString, QString>>& added, bool closesItself) {
    QString tag = u'<' + e.name;
    for (const QXmlStreamNamespaceDeclaration& n : e.namespaces)
        tag += n.prefix().isEmpty()
                   ? QStringLiteral(" xmlns=\"%1\"").arg(escaped(n.namespaceUri().toString(), true))
                   : QStringLiteral(" xmlns:%1=\"%2\"")
                         .arg(n.prefix().toString(), escaped(n.namespaceUri().toString(), true));
    for (const QXmlStreamAttribute& a : e.attributes) {
        if (a.isDefault()) continue;
        if (const std::optional<QString> value = kept(a))
            tag += QStringLiteral(" %1=\"%2\"")
                       .arg(a.qualifiedName().toString(), escaped(*value, true));
    }
    for (const auto& [name, value] : added)
        tag += QStringLiteral(" %1=\"%2\"").arg(name, escaped(value, true));
    return tag + (closesItself ? QStringLiteral("/>") : QStringLiteral(">"));
}

// An element's start tag with every attribute as it stands, opened for a body.
QString openTag(const Element& e) {
    return startTag(
        e, [](const QXmlStreamAttribute& a) { return a.value().toString(); }, {}, false);
}

// --- .xlsx: the sheet's part -------------------------------------------------

struct XlsxCellSeen {
    Element element;
    int column = 0;
    bool text = false;          // it holds a text, not a number
    bool formula = false;       // it holds a formula
    bool sharedFormula = false; // its formula is the one other cells share
};
struct XlsxRowSeen {
    Element element;
    int number = 0;
    bool cellsPlaced = true; // every cell says its column
    QList<XlsxCellSeen> cells;
};

// A cell of the sheet's XML with its new text: its own attributes but what
// says its type, its style kept.
QString xlsxCell(const QString& prefix, const QString& reference, const Element* old,
                 const QString& text, bool wasText) {
    Element e;
    e.name = prefix + QStringLiteral("c");
    if (old) e.attributes = old->attributes;
    const auto kept = [](const QXmlStreamAttribute& a) -> std::optional<QString> {
        const QStringView name = a.qualifiedName();
        if (name == u"t" || name == u"cm" || name == u"vm" || name == u"ph" || name == u"r")
            return std::nullopt;
        return a.value().toString();
    };
    QList<std::pair<QString, QString>> added{{QStringLiteral("r"), reference}};
    if (text.isEmpty()) return startTag(e, kept, added, true);
    if (plainWholeNumber(text) && !wasText)
        return startTag(e, kept, added, false) + QStringLiteral("<%1v>%2</%1v>").arg(prefix, text) +
               e.endTag();
    added.append({QStringLiteral("t"), QStringLiteral("inlineStr")});
    return startTag(e, kept, added, false) +
           QStringLiteral("<%1is><%1t xml:space=\"preserve\">%2</%1t></%1is>")
               .arg(prefix, escaped(text)) +
           e.endTag();
}

// The sheet's XML with the edits made; formulaGone when a formula cell got a value.
Outcome<QString> editedSheetXml(const QString& xml, const EditsByRow& edits, bool& formulaGone) {
    using Failure = Outcome<QString>;
    ElementReader reader(xml);
    std::optional<Element> sheetData;
    QList<XlsxRowSeen> rows;
    bool inSheetData = false;
    std::optional<XlsxRowSeen> row;
    std::optional<XlsxCellSeen> cell;
    while (reader.readNext()) {
        if (reader.isStart(u"sheetData")) {
            inSheetData = true;
        } else if (reader.isEnd(u"sheetData")) {
            inSheetData = false;
            sheetData = reader.closed();
        } else if (inSheetData && reader.isStart(u"row")) {
            row = XlsxRowSeen{};
            const QStringView r = reader.open().attributes.value(QLatin1String("r"));
            row->number = r.isEmpty() ? (rows.isEmpty() ? 1 : rows.last().number + 1) : r.toInt();
        } else if (row && reader.isStart(u"c")) {
            cell = XlsxCellSeen{};
            const QXmlStreamAttributes& a = reader.open().attributes;
            const QStringView r = a.value(QLatin1String("r"));
            if (r.isEmpty()) row->cellsPlaced = false;
            cell->column = r.isEmpty() ? (row->cells.isEmpty() ? 0 : row->cells.last().column + 1)
                                       : xlsxparts::cellPlace(r).x();
            const QStringView type = a.value(QLatin1String("t"));
            cell->text = type == u"s" || type == u"inlineStr" || type == u"str";
        } else if (cell && reader.isStart(u"f")) {
            cell->formula = true;
            const QXmlStreamAttributes& a = reader.open().attributes;
            cell->sharedFormula =
                a.value(QLatin1String("t")) == u"shared" && a.hasAttribute(QLatin1String("ref"));
        } else if (cell && reader.isEnd(u"c")) {
            cell->element = reader.closed();
            row->cells << *cell;
            cell.reset();
        } else if (row && reader.isEnd(u"row")) {
            row->element = reader.closed();
            rows << *row;
            row.reset();
        }
    }
    if (const QString fault = reader.fault(); !fault.isEmpty()) return Failure::failure(fault);
    if (!sheetData) return Failure::failure(cannotEdit(QStringLiteral("the sheet has no cells")));

    QList<Replacement> replacements;
    QString newRowsInEmptySheet;
    const QString prefix = sheetData->prefix();
    for (auto edit = edits.cbegin(); edit != edits.cend(); ++edit) {
        const int number = edit.key();
        const auto at = std::find_if(rows.cbegin(), rows.cend(),
                                     [&](const XlsxRowSeen& r) { return r.number >= number; });
        const auto reference = [&](int column) {
            return xlsxColumnName(column) + QString::number(number);
        };
        if (at == rows.cend() || at->number != number) {
            // A row the sheet does not have: written whole before the next one.
            if (std::any_of(rows.cbegin(), rows.cend(), [](const XlsxRowSeen& r) {
                    return !r.element.attributes.hasAttribute(QLatin1String("r"));
                }))
                return Failure::failure(cannotEdit(QStringLiteral("rows without their numbers")));
            QString text = QStringLiteral("<%1row r=\"%2\">").arg(prefix).arg(number);
            for (auto c = edit->cbegin(); c != edit->cend(); ++c)
                text += xlsxCell(prefix, reference(c.key()), nullptr, c.value(), false);
            text += QStringLiteral("</%1row>").arg(prefix);
            if (sheetData->closesItself)
                newRowsInEmptySheet += text;
            else
                replacements << Replacement{
                    at == rows.cend() ? sheetData->bodyEnd : at->element.begin,
                    at == rows.cend() ? sheetData->bodyEnd : at->element.begin, text};
            continue;
        }
        const XlsxRowSeen& seen = *at;
        const QString cellPrefix = seen.element.prefix();
        QString cellsOfEmptyRow;
        for (auto c = edit->cbegin(); c != edit->cend(); ++c) {
            const auto old =
                std::find_if(seen.cells.cbegin(), seen.cells.cend(),
                             [&](const XlsxCellSeen& s) { return s.column >= c.key(); });
            if (old != seen.cells.cend() && old->column == c.key()) {
                if (old->sharedFormula)
                    return Failure::failure(
                        WorkbookEditWords::tr("cell %1 holds a formula other cells share: change "
                                              "it in the spreadsheet")
                            .arg(reference(c.key())));
                formulaGone = formulaGone || old->formula;
                replacements << Replacement{
                    old->element.begin, old->element.end,
                    xlsxCell(cellPrefix, reference(c.key()), &old->element, c.value(), old->text)};
                continue;
            }
            const QString text =
                xlsxCell(cellPrefix, reference(c.key()), nullptr, c.value(), false);
            if (seen.element.closesItself) {
                cellsOfEmptyRow += text;
                continue;
            }
            if (!seen.cellsPlaced)
                return Failure::failure(cannotEdit(QStringLiteral("cells without their places")));
            const qsizetype place =
                old == seen.cells.cend() ? seen.element.bodyEnd : old->element.begin;
            replacements << Replacement{place, place, text};
        }
        if (seen.element.closesItself)
            replacements << Replacement{seen.element.begin, seen.element.end,
                                        openTag(seen.element) + cellsOfEmptyRow +
                                            seen.element.endTag()};
    }
    if (!newRowsInEmptySheet.isEmpty())
        replacements << Replacement{sheetData->begin, sheetData->end,
                                    openTag(*sheetData) + newRowsInEmptySheet +
                                        sheetData->endTag()};
    return applied(xml, replacements);
}

// A part's XML without the elements named that the test takes (a workbook
// told of its calculation chain once that chain is gone).
Outcome<QString> withoutElements(const QString& xml, QStringView name,
                                 const std::function<bool(const Element&)>& taken) {
    ElementReader reader(xml);
    QList<Replacement> gone;
    while (reader.readNext())
        if (reader.isEnd(name) && taken(reader.closed()))
            gone << Replacement{reader.closed().begin, reader.closed().end, {}};
    if (const QString fault = reader.fault(); !fault.isEmpty())
        return Outcome<QString>::failure(fault);
    return applied(xml, gone);
}

// --- .ods: content.xml ------------------------------------------------------

using xlsxparts::OdsOffice;
using xlsxparts::OdsTable;
using xlsxparts::OdsText;

struct OdsCellSeen {
    Element element;
    int first = 0, repeats = 1; // the columns it stands for
    bool covered = false;       // a cell a merged cell covers
    // Its children other than its text (a comment, a drawing or chart
    // anchored in it): kept as they stand when its text changes.
    QString kept;
};
struct OdsRowSeen {
    Element element;
    int first = 0, repeats = 1; // the rows it stands for (0 the first)
    QList<OdsCellSeen> cells;
};

// The prefixes the content gives OpenDocument's namespaces ("table:").
struct OdsPrefixes {
    QString office, table, text;
};

int repeatsOf(const Element& e, const QString& attribute) {
    return std::max(1, e.attributes.value(OdsTable, attribute).toInt());
}

// An element's start tag with its repeat count set (none for once).
QString repeatedTag(const Element& e, const QString& attribute, const QString& tablePrefix,
                    int repeats) {
    QList<std::pair<QString, QString>> added;
    if (repeats > 1) added.append({tablePrefix + attribute, QString::number(repeats)});
    return startTag(
        e,
        [&](const QXmlStreamAttribute& a) -> std::optional<QString> {
            if (a.namespaceUri() == OdsTable && a.name() == attribute) return std::nullopt;
            return a.value().toString();
        },
        added, e.closesItself);
}

// The element as it stands, but standing for count rows or columns (none
// for no count): its body kept byte for byte.
QString repeatedCopy(const QString& xml, const Element& e, const QString& attribute,
                     const QString& tablePrefix, int count) {
    if (count <= 0) return {};
    return repeatedTag(e, attribute, tablePrefix, count) +
           (e.closesItself ? QString()
                           : QStringView(xml).mid(e.bodyBegin, e.end - e.bodyBegin).toString());
}

// A cell's paragraphs as OpenDocument keeps them: a line a paragraph, a run
// of blanks (and one that leads or ends a line) told by a count, a tab as such.
QString odsParagraphs(const QString& text, const QString& t) {
    QString out;
    for (const QString& line : text.split(u'\n')) {
        out += QStringLiteral("<%1p>").arg(t);
        for (qsizetype i = 0; i < line.size();) {
            if (line[i] == u'\t') {
                out += QStringLiteral("<%1tab/>").arg(t);
                ++i;
                continue;
            }
            if (line[i] != u' ') {
                out += escaped(QString(line[i]));
                ++i;
                continue;
            }
            qsizetype run = 0;
            while (i + run < line.size() && line[i + run] == u' ')
                ++run;
            const bool inside = i > 0 && i + run < line.size();
            if (inside) out += u' ';
            if (const qsizetype counted = inside ? run - 1 : run; counted > 0)
                out += counted == 1 ? QStringLiteral("<%1s/>").arg(t)
                                    : QStringLiteral("<%1s %1c=\"%2\"/>").arg(t).arg(counted);
            i += run;
        }
        out += QStringLiteral("</%1p>").arg(t);
    }
    return out;
}

// A cell with its new text: the old one's style and other attributes kept,
// its value's own attributes (and any formula) replaced, what it holds
// besides its text (kept: a comment, a drawing) as it stood.
QString odsCell(const OdsPrefixes& p, const Element* old, const QString& text,
                const QString& kept = {}) {
    Element e;
    e.name = p.table + QStringLiteral("table-cell");
    if (old) {
        e.attributes = old->attributes;
        e.namespaces = old->namespaces;
    }
    const QString& children = kept;
    const auto keptAttribute = [](const QXmlStreamAttribute& a) -> std::optional<QString> {
        static const QStringList valueAttributes{QStringLiteral("value-type"),
                                                 QStringLiteral("value"),
                                                 QStringLiteral("date-value"),
                                                 QStringLiteral("time-value"),
                                                 QStringLiteral("boolean-value"),
                                                 QStringLiteral("string-value"),
                                                 QStringLiteral("currency"),
                                                 QStringLiteral("formula"),
                                                 QStringLiteral("number-columns-repeated")};
        if (valueAttributes.contains(a.name().toString()) &&
            (a.namespaceUri() == OdsOffice || a.namespaceUri() == OdsTable ||
             a.prefix() == u"calcext"))
            return std::nullopt;
        return a.value().toString();
    };
    if (text.isEmpty())
        return children.isEmpty() ? startTag(e, keptAttribute, {}, true)
                                  : startTag(e, keptAttribute, {}, false) + children + e.endTag();
    QList<std::pair<QString, QString>> added;
    if (plainWholeNumber(text))
        added = {{p.office + QStringLiteral("value-type"), QStringLiteral("float")},
                 {p.office + QStringLiteral("value"), text}};
    else
        added = {{p.office + QStringLiteral("value-type"), QStringLiteral("string")}};
    // A comment comes before the text in a cell.
    return startTag(e, keptAttribute, added, false) + children + odsParagraphs(text, p.text) +
           e.endTag();
}

// Empty cells standing for count columns.
QString odsEmptyCells(const OdsPrefixes& p, int count) {
    if (count <= 0) return {};
    return count == 1 ? QStringLiteral("<%1table-cell/>").arg(p.table)
                      : QStringLiteral("<%1table-cell %1number-columns-repeated=\"%2\"/>")
                            .arg(p.table)
                            .arg(count);
}

// A row standing once, its cells with the edits made: a repeated cell split
// around an edited column, columns past the last cell added.
Outcome<QString> odsEditedRow(const QString& xml, const OdsPrefixes& p, const OdsRowSeen& row,
                              const QMap<int, QString>& edits) {
    const Element& r = row.element;
    QString out = repeatedTag(r, QStringLiteral("number-rows-repeated"), p.table, 1);
    if (r.closesItself) out.replace(out.size() - 2, 2, QStringLiteral(">"));
    qsizetype at = r.bodyBegin;
    int nextColumn = 0;
    auto edit = edits.cbegin();
    for (const OdsCellSeen& cell : row.cells) {
        out += QStringView(xml).mid(at, cell.element.begin - at);
        at = cell.element.end;
        nextColumn = cell.first + cell.repeats;
        const auto inCell = [&] { return edit != edits.cend() && edit.key() < nextColumn; };
        if (!inCell()) {
            out += QStringView(xml).mid(cell.element.begin, cell.element.end - cell.element.begin);
            continue;
        }
        if (cell.covered)
            return Outcome<QString>::failure(
                WorkbookEditWords::tr("cell %1%2 lies under a merged cell: change it in the "
                                      "spreadsheet")
                    .arg(xlsxColumnName(edit.key()))
                    .arg(row.first + 1));
        const auto copies = [&](int count) {
            return repeatedCopy(xml, cell.element, QStringLiteral("number-columns-repeated"),
                                p.table, count);
        };
        int column = cell.first;
        for (; inCell(); ++edit) {
            out += copies(edit.key() - column);
            out += odsCell(p, &cell.element, edit.value(), cell.kept);
            column = edit.key() + 1;
        }
        out += copies(nextColumn - column);
    }
    out += QStringView(xml).mid(at, r.bodyEnd - at);
    for (; edit != edits.cend(); ++edit) {
        out += odsEmptyCells(p, edit.key() - nextColumn);
        out += odsCell(p, nullptr, edit.value());
        nextColumn = edit.key() + 1;
    }
    return out + r.endTag();
}

// content.xml with the edits made to the sheet named (else the first).
Outcome<QString> editedOdsContent(const QString& xml, const QString& sheetName,
                                  const EditsByRow& edits) {
    using Failure = Outcome<QString>;
    ElementReader reader(xml);
    OdsPrefixes p;
    bool rootSeen = false;
    int tables = 0; // tables the reader is in
    bool inSheet = false, found = false;
    std::optional<Element> sheet;
    QList<OdsRowSeen> rows;
    std::optional<OdsRowSeen> row;
    QString cellKept; // the children of the cell being read, other than its text
    qsizetype rowDepth = 0;
    int nextRow = 0;
    while (reader.readNext()) {
        if (!rootSeen && reader.depth() == 1) {
            rootSeen = true;
            for (const QXmlStreamNamespaceDeclaration& n : reader.open().namespaces) {
                const QString prefix =
                    n.prefix().isEmpty() ? QString() : n.prefix().toString() + u':';
                if (n.namespaceUri() == OdsOffice) p.office = prefix;
                if (n.namespaceUri() == OdsTable) p.table = prefix;
                if (n.namespaceUri() == OdsText) p.text = prefix;
            }
        }
        const bool table = reader.namespaceUri() == OdsTable;
        if (table && reader.isStart(u"table")) {
            if (++tables == 1 && !found &&
                (sheetName.isEmpty() ||
                 reader.open().attributes.value(OdsTable, QStringLiteral("name")) == sheetName)) {
                inSheet = found = true;
            }
        } else if (table && reader.isEnd(u"table")) {
            if (--tables == 0 && inSheet) {
                inSheet = false;
                sheet = reader.closed();
            }
        } else if (inSheet && tables == 1 && table && reader.isStart(u"table-row")) {
            row = OdsRowSeen{};
            row->first = nextRow;
            rowDepth = reader.depth();
        } else if (row && tables == 1 && reader.isEndElement() && reader.depth() == rowDepth + 1) {
            // A cell's child: its text is what an edit replaces; anything
            // else it holds stays.
            const bool text =
                reader.namespaceUri() == OdsText && (reader.isEnd(u"p") || reader.isEnd(u"h"));
            if (!text)
                cellKept += QStringView(xml).mid(reader.closed().begin,
                                                 reader.closed().end - reader.closed().begin);
        } else if (row && tables == 1 && table &&
                   (reader.isEnd(u"table-cell") || reader.isEnd(u"covered-table-cell")) &&
                   reader.depth() == rowDepth) {
            OdsCellSeen cell;
            cell.kept = std::exchange(cellKept, QString());
            cell.element = reader.closed();
            cell.repeats = repeatsOf(cell.element, QStringLiteral("number-columns-repeated"));
            cell.first =
                row->cells.isEmpty() ? 0 : row->cells.last().first + row->cells.last().repeats;
            cell.covered = reader.isEnd(u"covered-table-cell");
            row->cells << cell;
        } else if (row && tables == 1 && table && reader.isEnd(u"table-row")) {
            row->element = reader.closed();
            row->repeats = repeatsOf(row->element, QStringLiteral("number-rows-repeated"));
            nextRow += row->repeats;
            rows << *row;
            row.reset();
        }
    }
    if (const QString fault = reader.fault(); !fault.isEmpty()) return Failure::failure(fault);
    if (!sheet) return Failure::failure(cannotEdit(QStringLiteral("no such sheet")));
    if (p.table.isEmpty() || p.office.isEmpty() || p.text.isEmpty())
        return Failure::failure(cannotEdit(QStringLiteral("OpenDocument's names not declared")));

    QList<Replacement> replacements;
    auto edit = edits.cbegin();
    for (const OdsRowSeen& seen : rows) {
        const int end = seen.first + seen.repeats;
        if (edit == edits.cend() || edit.key() - 1 >= end) continue;
        const auto copies = [&](int count) {
            return repeatedCopy(xml, seen.element, QStringLiteral("number-rows-repeated"), p.table,
                                count);
        };
        QString text;
        int at = seen.first;
        for (; edit != edits.cend() && edit.key() - 1 < end; ++edit) {
            const int r = edit.key() - 1;
            text += copies(r - at);
            const Outcome<QString> edited = odsEditedRow(xml, p, seen, edit.value());
            if (!edited) return Failure::failure(edited.reason());
            text += *edited;
            at = r + 1;
        }
        text += copies(end - at);
        replacements << Replacement{seen.element.begin, seen.element.end, text};
    }
    if (edit != edits.cend()) {
        // Rows past the sheet's last: after it, empty rows between.
        QString text;
        int at = rows.isEmpty() ? 0 : rows.last().first + rows.last().repeats;
        for (; edit != edits.cend(); ++edit) {
            const int r = edit.key() - 1;
            if (r > at)
                text +=
                    QStringLiteral("<%1table-row%2><%1table-cell/></%1table-row>")
                        .arg(p.table, r - at > 1 ? QStringLiteral(" %1number-rows-repeated=\"%2\"")
                                                       .arg(p.table)
                                                       .arg(r - at)
                                                 : QString());
            OdsRowSeen empty;
            empty.element.name = p.table + QStringLiteral("table-row");
            empty.element.closesItself = true;
            const Outcome<QString> edited = odsEditedRow(xml, p, empty, edit.value());
            if (!edited) return Failure::failure(edited.reason());
            text += *edited;
            at = r + 1;
        }
        const qsizetype place = rows.isEmpty() ? sheet->bodyEnd : rows.last().element.end;
        replacements << Replacement{place, place, text};
    }
    return applied(xml, replacements);
}

// --- the archive ------------------------------------------------------------

// The archive again: each entry in its order, packed as it was, except those
// given new contents (packed anew, by the entry's own method) and those left out.
Outcome<QByteArray> repacked(QuaZip& in, const QMap<QString, QByteArray>& changed,
                             const QStringList& leftOut) {
    using Failure = Outcome<QByteArray>;
    const QString failed = cannotEdit(QStringLiteral("the archive could not be packed"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip out(&buffer);
    if (!out.open(QuaZip::mdCreate)) return Failure::failure(failed);
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!in.getCurrentFileInfo(&info)) return Failure::failure(failed);
        if (leftOut.contains(info.name, Qt::CaseInsensitive)) continue;
        QuaZipFile from(&in);
        QuaZipFile to(&out);
        QuaZipNewInfo newInfo(info);
        std::optional<QByteArray> replaced;
        for (auto part = changed.cbegin(); part != changed.cend(); ++part)
            if (part.key().compare(info.name, Qt::CaseInsensitive) == 0) replaced = part.value();
        if (replaced) {
            newInfo.uncompressedSize = ulong(replaced->size());
            if (!to.open(QIODevice::WriteOnly, newInfo, nullptr, 0, info.method ? info.method : 0,
                         info.method ? Z_DEFAULT_COMPRESSION : 0) ||
                to.write(*replaced) != replaced->size())
                return Failure::failure(failed);
        } else {
            int method = 0, level = 0;
            if (!from.open(QIODevice::ReadOnly, &method, &level, true))
                return Failure::failure(failed);
            // The packed bytes are no more than the archive holds.
            const QByteArray packed = from.readAll();
            from.close();
            if (from.getZipError() != 0 || quint64(packed.size()) != info.compressedSize)
                return Failure::failure(failed);
            if (!to.open(QIODevice::WriteOnly, newInfo, nullptr, info.crc, method, level, true) ||
                to.write(packed) != packed.size())
                return Failure::failure(failed);
        }
        to.close();
        if (to.getZipError() != 0) return Failure::failure(failed);
    }
    if (in.getZipError() != 0) return Failure::failure(failed);
    out.close();
    if (out.getZipError() != 0) return Failure::failure(failed);
    return bytes;
}

// A part's text; parts are UTF-8, as every spreadsheet writes them.
Outcome<QString> partText(QuaZip& zip, const QString& path) {
    const Outcome<QByteArray> part = xlsxparts::part(zip, path);
    if (!part) return Outcome<QString>::failure(part.reason());
    if (part->startsWith("\xFF\xFE") || part->startsWith("\xFE\xFF"))
        return Outcome<QString>::failure(cannotEdit(path + QStringLiteral(" is not UTF-8")));
    return QString::fromUtf8(*part);
}

} // namespace workbookedit

Outcome<QByteArray> editWorkbook(const QByteArray& bytes, const QString& sheetName,
                                 const QList<CellEdit>& edits) {
    using namespace workbookedit;
    using Failure = Outcome<QByteArray>;
    // Read whole first, as the sheet is read: a workbook the reader refuses
    // is not written.
    const Outcome<XlsxSheet> read = readXlsx(bytes, sheetName);
    if (!read) return Failure::failure(read.reason());
    EditsByRow byRow;
    for (const CellEdit& e : edits) {
        if (!xmlCanHold(e.text))
            return Failure::failure(
                WorkbookEditWords::tr(
                    "cell %1%2 holds a control character, which a workbook cannot keep")
                    .arg(xlsxColumnName(e.column))
                    .arg(e.row));
        if (e.row < 1 || e.column < 0)
            return Failure::failure(cannotEdit(QStringLiteral("no such cell")));
        byRow[e.row][e.column] = e.text;
    }
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return Failure::failure(cannotEdit(QStringLiteral("no archive")));

    QMap<QString, QByteArray> changed;
    QStringList leftOut;
    if (read->form == XlsxSheet::Form::Ods) {
        const QString path = QStringLiteral("content.xml");
        const Outcome<QString> content = partText(zip, path);
        if (!content) return Failure::failure(content.reason());
        const Outcome<QString> edited = editedOdsContent(*content, read->name, byRow);
        if (!edited) return Failure::failure(edited.reason());
        changed.insert(path, edited->toUtf8());
        return repacked(zip, changed, leftOut);
    }
    const Outcome<QString> path = xlsxparts::sheetPart(zip, read->name);
    if (!path) return Failure::failure(path.reason());
    const Outcome<QString> sheet = partText(zip, *path);
    if (!sheet) return Failure::failure(sheet.reason());
    bool formulaGone = false;
    const Outcome<QString> edited = editedSheetXml(*sheet, byRow, formulaGone);
    if (!edited) return Failure::failure(edited.reason());
    changed.insert(*path, edited->toUtf8());
    // A calculation chain naming a cell that no longer holds a formula is a
    // fault Excel repairs with a warning: the chain goes (Excel makes it again).
    const QString chain = QStringLiteral("xl/calcChain.xml");
    if (formulaGone && zip.setCurrentFile(chain, QuaZip::csInsensitive)) {
        leftOut << chain;
        const QString types = QStringLiteral("[Content_Types].xml");
        const QString relations = QStringLiteral("xl/_rels/workbook.xml.rels");
        for (const auto& [part, name, test] :
             {std::tuple{types, u"Override",
                         std::function<bool(const Element&)>([](const Element& e) {
                             return e.attributes.value(QLatin1String("PartName"))
                                 .endsWith(QLatin1String("/calcChain.xml"), Qt::CaseInsensitive);
                         })},
              std::tuple{relations, u"Relationship",
                         std::function<bool(const Element&)>([](const Element& e) {
                             return e.attributes.value(QLatin1String("Type"))
                                 .endsWith(QLatin1String("/calcChain"));
                         })}}) {
            const Outcome<QString> text = partText(zip, part);
            if (!text) return Failure::failure(text.reason());
            const Outcome<QString> without = withoutElements(*text, name, test);
            if (!without) return Failure::failure(without.reason());
            changed.insert(part, without->toUtf8());
        }
    }
    return repacked(zip, changed, leftOut);
}

} // namespace winscreen
