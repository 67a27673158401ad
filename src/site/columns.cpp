#include "site/columns.h"

#include <QHash>

namespace winscreen::site {

namespace {

// A name as it is compared: trimmed, lower case, half-width parentheses and
// colon, the colon and any range or note in parentheses at its end left out.
QString comparable(const QString& name) {
    QString n = name.trimmed().toLower();
    n.replace(u'（', u'(').replace(u'）', u')').replace(u'：', u':');
    if (n.endsWith(u':')) n.chop(1);
    n = n.trimmed();
    while (n.endsWith(u')')) {
        const qsizetype open = n.lastIndexOf(u'(');
        if (open <= 0) break;
        n = n.left(open).trimmed();
    }
    return n;
}

} // namespace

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
        {QStringLiteral("chinese-call-colour"), QStringLiteral("呼叫汉字颜色(1-7)"), {}},
        {QStringLiteral("ascii-call-colour"), QStringLiteral("呼叫字符颜色(1-7)"), {}},
        {QStringLiteral("window-background"), QStringLiteral("窗口背景颜色(0-7)"), {}},
        {QStringLiteral("content-background"), QStringLiteral("内容背景颜色(0-7)"), {}},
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
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> names;
        for (const SheetColumn& c : sheetColumns()) {
            names.insert(c.name, c.name);
            names.insert(comparable(c.caption), c.name);
            for (const QString& other : c.otherNames)
                names.insert(comparable(other), c.name);
        }
        return names;
    }();
    const QString key = comparable(headerCell);
    if (const auto found = byName.constFind(key); found != byName.cend() && !key.isEmpty())
        return *found;
    return std::nullopt;
}

QString columnNamesWords(const SheetColumn& column) {
    QStringList chinese{comparable(column.caption)};
    for (const QString& other : column.otherNames)
        chinese << comparable(other);
    return QStringLiteral("%1 (%2)").arg(column.name, chinese.join(QStringLiteral(", ")));
}

} // namespace winscreen::site
