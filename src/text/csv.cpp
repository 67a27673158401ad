/*
 * Writes single CSV cells and splits a text back into rows. The parser walks the text in two
 * states, inside and outside quotes, and gathers cells into a row and rows into the list; a last
 * row needs no line end.
 */
#include "text/csv.h"

namespace winscreen {

QString csvCell(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QList<QStringList> parseCsv(const QString& text, QChar separator) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // any tells a row from an empty line: a lone pair of quotes is a row with one empty cell.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Tested before the closing quote, or a doubled quote would end the quoted part.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !cell.isEmpty())
                rows << (row << cell);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty())
        rows << (row << cell);
    return rows;
}

} // namespace winscreen
