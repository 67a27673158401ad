/*
 * Holds the table of sheet columns and finds the column a typed header cell means. Names are
 * compared in two reduced forms, built on each other: whole evens out case, colon and parentheses,
 * and bare also drops what stands in parentheses at the end. columnNamed fills one lookup table
 * for each form on its first call, then tries the whole form before the bare one. The texts for
 * messages use only the light clean-up of shown, which keeps case and range.
 */
#include "site/columns.h"

#include <QHash>

namespace winscreen::site {

namespace {

// A name as typed, its colon left out: "原屏地址(001-255)".
QString shown(const QString& name) {
    // Trimmed on both sides of the colon test: first so that the colon is the last character, then
    // to remove a space that stood before it. One colon at most is taken off.
    QString n = name.trimmed();
    if (n.endsWith(u':') || n.endsWith(u'：')) n.chop(1);
    return n.trimmed();
}

// A name as it is compared: shown, lower case, half-width parentheses.
QString whole(const QString& name) {
    return shown(name).toLower().replace(u'（', u'(').replace(u'）', u')');
}

// The same without the range or note in parentheses at its end: "原屏地址".
QString bare(const QString& name) {
    QString n = whole(name);
    // Repeats while a closing parenthesis ends the name, so "a(b)(c)" becomes "a". An opening one
    // at position 0, or none at all, stops the loop, so a name that is nothing but a note is kept
    // and not emptied.
    while (n.endsWith(u')')) {
        const qsizetype open = n.lastIndexOf(u'(');
        if (open <= 0) break;
        n = n.left(open).trimmed();
    }
    return n;
}

} // namespace

// Built once, on the first call, and kept until the program ends, so callers may hold the
// reference. The option name identifies a column in columnNamed, so each entry needs its own.
const QList<SheetColumn>& sheetColumns() {
    static const QList<SheetColumn> columns = {
        {QStringLiteral("port"), QStringLiteral("通讯端口："), {}},
        {QStringLiteral("address"),
         QStringLiteral("原屏地址(001-255)："),
         {QStringLiteral("屏地址")}},
        {QStringLiteral("new-address"), QStringLiteral("新屏地址(001-254)："), {}},
        {QStringLiteral("window"), QStringLiteral("新窗口号(①-150)："), {}},
        {QStringLiteral("length"), QStringLiteral("屏长度(显示点阵数)："), {}},
        {QStringLiteral("speed"), QStringLiteral("左移速度(1-15)："), {}},
        {QStringLiteral("window-colour"), QStringLiteral("窗口号颜色:"), {}},
        {QStringLiteral("chinese-call-colour"),
         QStringLiteral("呼叫汉字颜色(1-7)"),
         {QStringLiteral("呼叫内容颜色（汉字）")}},
        {QStringLiteral("ascii-call-colour"),
         QStringLiteral("呼叫字符颜色(1-7)"),
         {QStringLiteral("呼叫内容颜色（字符）")}},
        {QStringLiteral("window-background"),
         QStringLiteral("窗口背景颜色(0-7)"),
         {QStringLiteral("背景显示颜色（窗口）")}},
        {QStringLiteral("content-background"),
         QStringLiteral("内容背景颜色(0-7)"),
         {QStringLiteral("背景显示颜色（内容）")}},
        {QStringLiteral("oe"), QStringLiteral("OE极性"), {}},
        {QStringLiteral("data-polarity"), QStringLiteral("数据±"), {QStringLiteral("数据极性")}},
        {QStringLiteral("latch"), QStringLiteral("锁存"), {}},
        {QStringLiteral("glyph-kind"), QStringLiteral("窗口号点阵："), {}},
        {QStringLiteral("upper-stored"), QStringLiteral("上行上电信息（存储）"), {}},
        {QStringLiteral("upper-temporary"), QStringLiteral("上行临时信息(宣传)"), {}},
        {QStringLiteral("lower-stored"), QStringLiteral("下行上电信息（存储）"), {}},
        {QStringLiteral("lower-call"), QStringLiteral("下行临时信息（呼叫信息）"), {}},
        {QStringLiteral("chinese-colour"), QStringLiteral("汉字颜色"), {}},
        {QStringLiteral("ascii-colour"), QStringLiteral("字符颜色"), {}},
        {QStringLiteral("window-kind"), QStringLiteral("窗口号"), {}},
        {QStringLiteral("board"), QStringLiteral("单元板类型"), {}},
        {QStringLiteral("centred"), QStringLiteral("居中"), {}},
        {QStringLiteral("call-number"), QStringLiteral("呼叫号"), {}},
    };
    return columns;
}

QStringList sheetColumnNames() {
    QStringList names;
    for (const SheetColumn& c : sheetColumns())
        names << c.name;
    return names;
}

std::optional<QString> columnNamed(const QString& headerCell) {
    // Each name whole, and bare where only one column has that bare name
    // ("呼叫内容颜色" heads two values in the window: it names neither).
    struct Names {
        QHash<QString, QString> whole, bare;
    };
    // The tables are derived from sheetColumns once; a column added there is found here without
    // further work.
    static const Names names = [] {
        Names n;
        QHash<QString, QString> bareOwners;
        for (const SheetColumn& c : sheetColumns()) {
            QStringList all{c.name, c.caption};
            all << c.otherNames;
            for (const QString& name : all) {
                // A later insert replaces an earlier one with the same key, so whole names must
                // differ between columns.
                n.whole.insert(whole(name), c.name);
                const QString key = bare(name);
                // "呼叫内容颜色（汉字）" first enters "呼叫内容颜色" for chinese-call-colour; "呼叫内容颜色（字符）" then
                // finds another owner and blanks it. A blank owner differs from every option name,
                // so the key stays blank however many columns follow. Names of one column that
                // share a bare form do no harm.
                if (const auto owner = bareOwners.constFind(key);
                    owner != bareOwners.cend() && *owner != c.name)
                    bareOwners[key] = QString(); // two columns' bare name
                else
                    bareOwners.insert(key, c.name);
            }
        }
        // Blanked keys are left out here, so an ambiguous header finds nothing instead of an empty
        // column name.
        for (auto it = bareOwners.cbegin(); it != bareOwners.cend(); ++it)
            if (!it.value().isEmpty()) n.bare.insert(it.key(), it.value());
        return n;
    }();
    // The exact name has to win, because it can tell apart columns whose bare names clash. A cell
    // with an unknown range, such as "原屏地址(1-99)", misses here and is found as "原屏地址" below. An
    // empty cell skips both lookups.
    if (const QString key = whole(headerCell); !key.isEmpty())
        if (const auto found = names.whole.constFind(key); found != names.whole.cend())
            return *found;
    if (const QString key = bare(headerCell); !key.isEmpty())
        if (const auto found = names.bare.constFind(key); found != names.bare.cend()) return *found;
    return std::nullopt;
}

QString columnWithoutColon(const QString& name) {
    return shown(name);
}

QString columnNamesWords(const SheetColumn& column) {
    QStringList chinese{shown(column.caption)};
    for (const QString& other : column.otherNames)
        chinese << shown(other);
    // Ranges stay in the captions, so the address column gives "address (原屏地址(001-255), 屏地址)".
    // Both values go into one arg call, so a percent sign in a name is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2)").arg(column.name, chinese.join(QStringLiteral(", ")));
}

} // namespace winscreen::site
