/*
 * Builds the sheet a hall is started from out of one table of column guides. The CSV writer and
 * the workbook writer both walk that table in its order, so a column's header and example, and in
 * a workbook its note and cell check, stay in step. The language picks the headers, the notes and
 * the wording of the board column. The path is checked before any bytes are made, and the suffix
 * then decides the form. The same table serves to recognise an example row that nobody has
 * changed.
 */
#include "site/sheettemplate.h"

#include <string_view>

#include "link/fields.h"
#include "protocol/screenframe.h"
#include "rules/fieldrules.h"
#include "sheets/csv.h"
#include "sheets/sheettext.h"
#include "sheets/xlsx.h"
#include "site/columns.h"
#include "site/sheet.h"

#include <QFileInfo>

#include <algorithm>

namespace winscreen::site {

namespace {

// What a column takes, what its note says, and its example.
struct ColumnGuide {
    // The option name is the English header, the key to the Chinese caption in sheetColumns() and
    // the key isTemplateExample looks up, so it must be spelt as sheetColumns() spells it.
    const char* name;
    XlsxValidation::Kind kind;
    FieldRange range;  // Whole, TextLength
    QStringList items; // List
    QString example;   // as typed; empty for a cell left empty
    const char* zh;    // the note, in the window's language
    const char* en;
};

const QStringList YesNo = {QStringLiteral("1"), QStringLiteral("0")};
// The range that goes with the kind K::TextLength in the rows below; a low end of 0 keeps an empty
// text allowed.
constexpr FieldRange TextLength{0, frame::MaxData};

// The order here is the order of the template's columns. A column added here is also required by
// isTemplateExample, so a header without it no longer counts as the template's.
const QList<ColumnGuide>& guides() {
    using K = XlsxValidation::Kind;
    // Built at the first call, not at program start, because it copies lists such as YesNo that
    // must be initialised by then; no static initialiser may call guides().
    static const QList<ColumnGuide> list = {
        {"port",
         K::Note,
         {},
         {},
         {},
         "线路：/dev/ttyUSB0、COM3、tcp://主机:端口 或 rfc2217://主机:端口；空着用运行时选的通讯口",
         "The line: /dev/ttyUSB0, COM3, tcp://HOST:PORT or rfc2217://HOST:PORT; empty: the port "
         "the run is given"},
        {"address",
         K::Whole,
         AddressRange,
         {},
         QStringLiteral("1"),
         "屏现在的地址，1-254（必填）",
         "The screen's address now, 1-254 (needed)"},
        {"new-address",
         K::Whole,
         AddressRange,
         {},
         QStringLiteral("2"),
         "新地址，1-254：填了就发送参数并等屏确认；空着不改参数",
         "Its new address, 1-254: the parameters are sent and confirmed; empty: none sent"},
        {"window",
         K::Whole,
         WindowNumberRange,
         {},
         QStringLiteral("0"),
         "新窗口号，0-150；与“窗口号点阵”都填时上传窗口号点阵",
         "The window number, 0-150; with glyph-kind its glyph is uploaded"},
        {"length",
         K::Whole,
         LengthRange,
         {},
         QStringLiteral("128"),
         "屏长度（显示点阵数），8-2040，默认 128",
         "Dots along the screen, 8-2040 (128)"},
        {"speed",
         K::Whole,
         SpeedRange,
         {},
         QStringLiteral("1"),
         "左移速度，1-15，默认 1",
         "Scroll speed, 1-15 (1)"},
        {"window-colour",
         K::List,
         {},
         FullColourItems,
         QStringLiteral("1=红色"),
         "窗口号颜色，默认 1",
         "The window number's colour (1)"},
        {"chinese-call-colour",
         K::Whole,
         ColourRange,
         {},
         QStringLiteral("1"),
         "呼叫内容颜色（汉字），1-7，默认 1",
         "Call text colour, Chinese characters, 1-7 (1)"},
        {"ascii-call-colour",
         K::Whole,
         ColourRange,
         {},
         QStringLiteral("1"),
         "呼叫内容颜色（字符），1-7，默认 1",
         "Call text colour, other characters, 1-7 (1)"},
        {"window-background",
         K::Whole,
         BackgroundRange,
         {},
         QStringLiteral("0"),
         "背景显示颜色（窗口），0-7，默认 0",
         "Background of the window number, 0-7 (0)"},
        {"content-background",
         K::Whole,
         BackgroundRange,
         {},
         QStringLiteral("0"),
         "背景显示颜色（内容），0-7，默认 0",
         "Background of the texts, 0-7 (0)"},
        {"oe",
         K::List,
         {},
         YesNo,
         {},
         "OE极性：1 为是，空着或 0 为否",
         "OE polarity: 1 yes; empty or 0 no"},
        {"data-polarity",
         K::List,
         {},
         YesNo,
         {},
         "数据±：1 为是，空着或 0 为否",
         "Data polarity: 1 yes; empty or 0 no"},
        {"latch",
         K::List,
         {},
         YesNo,
         {},
         "锁存：1 为是，空着或 0 为否",
         "Latch: 1 yes; empty or 0 no"},
        {"glyph-kind",
         K::List,
         {},
         GlyphKindItems,
         {},
         "窗口号点阵；与“新窗口号”都填时上传（字模文件在 WinNoPic）",
         "The glyph's kind; with window the glyph is uploaded (files in WinNoPic)"},
        {"upper-stored",
         K::TextLength,
         TextLength,
         {},
         QStringLiteral("业务一"),
         "上行上电信息（存储），发到新地址；空着不发",
         "Upper line, stored; empty: not sent"},
        {"upper-temporary",
         K::TextLength,
         TextLength,
         {},
         {},
         "上行临时信息(宣传)；空着不发",
         "Upper line, temporary; empty: not sent"},
        {"lower-stored",
         K::TextLength,
         TextLength,
         {},
         {},
         "下行上电信息（存储）；空着不发",
         "Lower line, stored; empty: not sent"},
        {"lower-call",
         K::TextLength,
         TextLength,
         {},
         QStringLiteral("请@X号"),
         "下行临时信息（呼叫信息），@X 换成呼叫号；空着不发",
         "Lower line, the call: @X becomes the call number; empty: not sent"},
        {"chinese-colour",
         K::List,
         {},
         FullColourItems,
         QStringLiteral("1=红色"),
         "汉字颜色，默认 1（双基色单元板只有 1-3）",
         "Colour of Chinese characters (1; a dual-colour board has 1-3)"},
        {"ascii-colour",
         K::List,
         {},
         FullColourItems,
         QStringLiteral("1=红色"),
         "字符颜色，默认 1（双基色单元板只有 1-3）",
         "Colour of other characters (1; a dual-colour board has 1-3)"},
        {"window-kind",
         K::List,
         {},
         WindowKindItems,
         QStringLiteral("0=无窗口号"),
         "窗口号：文字给窗口号留的位置；上传了点阵时按点阵留",
         "Room kept for the window number (after a glyph upload: the glyph's)"},
        {"board",
         K::List,
         {},
         {QStringLiteral("dual"), QStringLiteral("full")},
         QStringLiteral("dual"),
         "单元板类型：双基色单元板或全彩单元板，默认双基色单元板",
         "Board: dual (dual-colour) or full (full colour)"},
        {"centred",
         K::List,
         {},
         YesNo,
         {},
         "居中：1 为居中，空着为靠左",
         "Centred: 1 yes; empty left"},
        {"call-number",
         K::Whole,
         CallNumberRange,
         {},
         QStringLiteral("1"),
         "呼叫号，1-999：下行临时信息里的 @X，默认 1",
         "The call number, 1-999, for @X (1)"},
    };
    return list;
}

// In Chinese the caption is searched for by option name; a guide without a match in sheetColumns()
// keeps the option name as its header.
QString headerOf(const ColumnGuide& guide, TemplateLanguage language) {
    if (language == TemplateLanguage::English) return QLatin1String(guide.name);
    for (const SheetColumn& c : sheetColumns())
        if (c.name == QLatin1String(guide.name)) return c.caption;
    return QLatin1String(guide.name);
}

QString noteOf(const ColumnGuide& guide, TemplateLanguage language) {
    return QString::fromUtf8(language == TemplateLanguage::English ? guide.en : guide.zh);
}

// A list column's items, and its example, as the template's language writes
// them: the board by the window's captions in Chinese.
QStringList itemsOf(const ColumnGuide& guide, TemplateLanguage language) {
    // Comparing with a string_view compares the characters; guide.name against a bare literal
    // would compare two pointers.
    if (language == TemplateLanguage::Chinese && guide.name == std::string_view("board"))
        return {DualBoardWords, FullBoardWords};
    return guide.items;
}
// For a list column the example has to be one of itemsOf's items in the same language, or the
// example row would break its own drop-down. That is why both functions treat the board alike.
QString exampleOf(const ColumnGuide& guide, TemplateLanguage language) {
    if (language == TemplateLanguage::Chinese && guide.name == std::string_view("board"))
        return DualBoardWords;
    return guide.example;
}

// Row 1 is the header, so checks that run from row 2 to this one cover 1000 rows.
constexpr int LastRow = 1001; // what a hall needs, and more

QByteArray templateCsv(TemplateLanguage language) {
    QStringList header, example;
    for (const ColumnGuide& g : guides()) {
        header << csvCell(headerOf(g, language));
        example << csvCell(exampleOf(g, language));
    }
    // The byte-order mark comes first so that spreadsheet programs read the Chinese text as UTF-8.
    // Both rows end in CR LF, the last one too.
    return QByteArray(Utf8Mark) + header.join(u',').toUtf8() + "\r\n" +
           example.join(u',').toUtf8() + "\r\n";
}

// Each pass appends one header cell, one example cell and one width, so position c in all three is
// the same column. A failure of writeXlsx goes to the caller as it is.
Outcome<QByteArray> templateWorkbook(TemplateLanguage language) {
    QList<XlsxCell> header, example;
    XlsxLayout layout;
    layout.frozenHeader = true;
    for (int c = 0; c < guides().size(); ++c) {
        const ColumnGuide& g = guides()[c];
        const QString title = headerOf(g, language);
        header << XlsxCell{title, {}, {}};
        bool whole = false;
        // An empty or non-numeric example leaves whole false and is written as text.
        const int number = g.example.toInt(&whole);
        // A whole-number example goes in as a number, not as text, so that it satisfies the check
        // on its own column: "128" becomes 128.
        example << (g.kind == XlsxValidation::Kind::Whole && whole
                        ? XlsxCell{{}, double(number), {}}
                        : XlsxCell{exampleOf(g, language), {}, {}});
        // A Chinese character takes about two widths of a Latin one.
        int width = 0;
        for (const QChar ch : title)
            width += ch.unicode() >= 0x2E80 ? 2 : 1;
        // Items are counted at two widths a character whatever their script, a generous estimate:
        // "dual" counts 8, more than the 5 of the header "board".
        for (const QString& item : itemsOf(g, language))
            width = std::max<int>(width, int(item.size()) * 2);
        // Two widths of margin, then held between 8 and 40: "ascii-call-colour" gives 17 + 2 = 19,
        // while "oe" gives 4 and is raised to 8.
        layout.columnWidths << std::clamp(width + 2, 8, 40);
        const QString column = xlsxColumnName(c);
        // The header's note is titled with the option name in both languages, so a Chinese sheet
        // still shows it.
        layout.validations << XlsxValidation{
            XlsxValidation::Kind::Note, column + QStringLiteral("1"), 0, 0, {},
            QLatin1String(g.name),      noteOf(g, language)};
        // Only port, a Note column, goes without a check on its cells. For address, the second
        // column, the note sits on B1 and the check covers B2:B1001. The check's title is cut to
        // 32 characters, the most the format allows for a prompt title.
        if (g.kind != XlsxValidation::Kind::Note)
            layout.validations << XlsxValidation{g.kind,
                                                 column + QStringLiteral("2:") + column +
                                                     QString::number(LastRow),
                                                 g.range.low,
                                                 g.range.high,
                                                 itemsOf(g, language),
                                                 title.left(32),
                                                 noteOf(g, language)};
    }
    return writeXlsx(language == TemplateLanguage::English ? QStringLiteral("hall")
                                                           : QStringLiteral("大厅"),
                     {header, example}, layout);
}

} // namespace

// The header must already be in option names, since Chinese captions would match no guide. Column
// order does not matter, as each cell finds its guide by name.
bool isTemplateExample(const QStringList& header, const QStringList& cells) {
    for (const ColumnGuide& g : guides())
        if (!header.contains(QLatin1String(g.name))) return false;
    for (qsizetype c = 0; c < header.size(); ++c) {
        const auto guide =
            std::find_if(guides().cbegin(), guides().cend(),
                         [&](const ColumnGuide& g) { return header[c] == QLatin1String(g.name); });
        // A row shorter than the header yields empty strings for the cells it lacks, which match
        // examples that are empty.
        const QString cell = cells.value(c).trimmed();
        // A column the template does not have is accepted only while empty. Otherwise either
        // language's example will do, which matters for board alone: "dual" or the Chinese
        // caption.
        if (guide == guides().cend()
                ? !cell.isEmpty()
                : cell != guide->example && cell != exampleOf(*guide, TemplateLanguage::Chinese))
            return false;
    }
    return true;
}

QString templatePathFault(const QString& path) {
    // Only what follows the last dot counts, in any case: "HALL.XLSX" passes, "hall.xlsx.bak" does
    // not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        return Site::tr("a template is an .xlsx workbook or a .csv file, not '%1'").arg(path);
    // exists() follows a link and is false when its target is gone, so isSymLink() is asked too; a
    // dangling link also counts as taken.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return Site::tr("%1 is there already: a template never replaces a file").arg(path);
    return {};
}

FileWrite writeTemplate(const QString& path, TemplateLanguage language) {
    if (const QString fault = templatePathFault(path); !fault.isEmpty()) return {false, fault};
    const QString suffix = QFileInfo(path).suffix().toLower();
    // templatePathFault has let only the two suffixes through, so whatever is not csv from here on
    // is a workbook.
    if (suffix == QLatin1String("csv"))
        return replaceFile(path, templateCsv(language), WriteOptions{true, false, true});
    const Outcome<QByteArray> workbook = templateWorkbook(language);
    // A workbook that could not be built ends here, before the path is touched.
    if (!workbook) return {false, workbook.reason()};
    return replaceFile(path, *workbook, WriteOptions{true, false, true});
}

} // namespace winscreen::site
