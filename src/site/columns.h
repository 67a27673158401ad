#pragma once
// The columns a site sheet may have, each by the command line's option name
// and by the window's own caption for that value, so that a sheet can be
// typed in either language: "new-address", "新屏地址", "新屏地址(001-254)：".
// One table, for the sheet's reader, its words and the docs.

#include <QString>
#include <QStringList>

#include <optional>

namespace winscreen::site {

struct SheetColumn {
    QString name;    // the option name: "new-address"
    QString caption; // the window's caption for it as typed there: "新屏地址(001-254)："
    QStringList otherNames; // further names it goes by: "屏地址"
};

// Every column, in the order the window shows its values.
const QList<SheetColumn>& sheetColumns();
// The option names, in that order.
QStringList sheetColumnNames();

// The column a header cell names: by its option name (any case), or by the
// caption with or without its range and colon ("原屏地址(001-255)：",
// "原屏地址：", "原屏地址"), full-width or half-width; none when it names none.
std::optional<QString> columnNamed(const QString& headerCell);

// A column's name as the words about it use it: without the colon a
// caption ends with ("原屏地址(001-255)：" as "原屏地址(001-255)"), so that a
// colon after it is not doubled.
QString columnWithoutColon(const QString& name);

// "address (原屏地址, 屏地址)": a column's names, for the words that list them.
QString columnNamesWords(const SheetColumn& column);

} // namespace winscreen::site
