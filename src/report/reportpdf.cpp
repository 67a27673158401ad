// The report on paper: laid out by a text document on A4 pages of whatever
// device is given (Qt's PDF writer, a printer, a preview) and painted a page
// at a time, with the run's line and the page's number at each page's foot.

#include "report/report.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace winscreen::report {

namespace {

// The page: A4 portrait, 15 mm margins at the sides, 12 mm at the top, and
// room at the foot for the run's line.
const QMarginsF PageMarginsMm(15, 12, 15, 10);
constexpr double FooterMm = 9;
constexpr double BodyPoints = 9, SmallPoints = 8, HeadingPoints = 11.5, TitlePoints = 16;

const QColor HeaderFill = QColor::fromRgb(HeaderTint);
const QColor RuleColour(0x80, 0x80, 0x80);

QTextCharFormat charFormat(double points, bool bold = false) {
    QTextCharFormat f;
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// The tables' rules: each cell's own border (a table's own is drawn in the
// device's pixels, unscaled, between its cells).
constexpr double RuleWidth = 0.7;

QTextTableFormat tableFormat(const QList<double>& percents, int headerRows) {
    QTextTableFormat f;
    f.setBorder(0);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(3);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    f.setHeaderRowCount(headerRows);
    QList<QTextLength> widths;
    for (const double p : percents)
        widths << QTextLength(QTextLength::PercentageLength, p);
    f.setColumnWidthConstraints(widths);
    return f;
}

void putCell(QTextTable* table, int row, int column, const QString& text,
             const QTextCharFormat& format, const QColor& fill = {}) {
    QTextTableCell cell = table->cellAt(row, column);
    QTextTableCellFormat f = cell.format().toTableCellFormat();
    if (fill.isValid()) f.setBackground(fill);
    if (table->format().cellPadding() > 2) { // a ruled table
        f.setBorder(RuleWidth);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBorderBrush(RuleColour);
    }
    cell.setFormat(f);
    QTextCursor c = cell.firstCursorPosition();
    c.insertText(text, format);
}

void heading(QTextCursor& c, const QString& text, bool newPage = false) {
    QTextBlockFormat block;
    block.setTopMargin(10);
    block.setBottomMargin(4);
    if (newPage) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(block);
    c.insertText(text, charFormat(HeadingPoints, true));
}

void addFacts(QTextCursor& c, const Report& r) {
    QTextTable* table = c.insertTable(int(r.facts.size()), 2, [] {
        QTextTableFormat f = tableFormat({24, 76}, 0);
        f.setBorder(0);
        f.setCellPadding(1.5);
        return f;
    }());
    for (qsizetype i = 0; i < r.facts.size(); ++i) {
        putCell(table, int(i), 0, r.facts[i].first, charFormat(BodyPoints, true));
        putCell(table, int(i), 1, r.facts[i].second, charFormat(BodyPoints));
    }
}

void addCounts(QTextCursor& c, const Report& r) {
    QList<double> widths;
    for (qsizetype i = 0; i < r.counts.size(); ++i)
        widths << 100.0 / double(r.counts.size());
    QTextTable* table = c.insertTable(2, int(r.counts.size()), tableFormat(widths, 0));
    for (qsizetype i = 0; i < r.counts.size(); ++i) {
        const Count& n = r.counts[i];
        const QColor tint = QColor::fromRgb(tintOf(n.result));
        putCell(table, 0, int(i), n.word, charFormat(BodyPoints, true), tint);
        putCell(table, 1, int(i), QString::number(n.rows), charFormat(HeadingPoints, true), tint);
    }
}

void addAttention(QTextCursor& c, const Report& r) {
    if (r.attention.isEmpty()) {
        c.insertBlock();
        c.insertText(r.attentionNone, charFormat(BodyPoints));
        return;
    }
    QTextTable* table =
        c.insertTable(int(r.attention.size()) + 1, 5, tableFormat({7, 9, 12, 36, 36}, 1));
    for (qsizetype i = 0; i < r.attentionHeader.size(); ++i)
        putCell(table, 0, int(i), r.attentionHeader[i], charFormat(BodyPoints, true), HeaderFill);
    for (qsizetype i = 0; i < r.attention.size(); ++i) {
        const Attention& a = r.attention[i];
        const int row = int(i) + 1;
        putCell(table, row, 0, QString::number(a.row), charFormat(BodyPoints));
        putCell(table, row, 1, a.address, charFormat(BodyPoints));
        putCell(table, row, 2, a.resultWord, charFormat(BodyPoints, true),
                QColor::fromRgb(tintOf(a.result)));
        putCell(table, row, 3, a.detail, charFormat(SmallPoints));
        putCell(table, row, 4, a.advice, charFormat(SmallPoints));
    }
}

void addSignatures(QTextCursor& c, const Report& r) {
    QTextTable* table =
        c.insertTable(int(r.signatureRoles.size()) + 1, 4, tableFormat({16, 28, 36, 20}, 0));
    putCell(table, 0, 0, QString(), charFormat(BodyPoints), HeaderFill);
    for (qsizetype i = 0; i < r.signatureFields.size(); ++i)
        putCell(table, 0, int(i) + 1, r.signatureFields[i], charFormat(BodyPoints, true),
                HeaderFill);
    for (qsizetype i = 0; i < r.signatureRoles.size(); ++i) {
        // Room to sign: the role's cell three lines high.
        putCell(table, int(i) + 1, 0, r.signatureRoles[i] + QStringLiteral("\n\n"),
                charFormat(BodyPoints, true));
        for (int column = 1; column < 4; ++column)
            putCell(table, int(i) + 1, column, QString(), charFormat(BodyPoints));
    }
}

void addRows(QTextCursor& c, const Report& r) {
    QTextTable* table =
        c.insertTable(int(r.rows.size()) + 1, 8, tableFormat({5, 9, 9, 8, 11, 33, 10, 15}, 1));
    const QTextCharFormat body = charFormat(BodyPoints);
    const QTextCharFormat bold = charFormat(BodyPoints, true);
    for (qsizetype i = 0; i < r.header.size(); ++i)
        putCell(table, 0, int(i), r.header[i], bold, HeaderFill);
    for (qsizetype i = 0; i < r.rows.size(); ++i) {
        const ReportRow& row = r.rows[i];
        const int at = int(i) + 1;
        putCell(table, at, 0, QString::number(row.row), body);
        putCell(table, at, 1, row.address, body);
        putCell(table, at, 2, row.newAddress, body);
        putCell(table, at, 3, row.window, body);
        putCell(table, at, 4, row.glyph, body);
        putCell(table, at, 5, row.texts, body);
        putCell(table, at, 6, row.resultWord, bold, QColor::fromRgb(tintOf(row.result)));
        putCell(table, at, 7, row.tries, body);
    }
}

// The whole report as one document. Borders, padding and margins are in
// the layout's pixels (1/96 inch), which it scales to the device's.
void build(QTextDocument& doc, const Report& r) {
    QFont font(reportFamily());
    font.setPointSizeF(BodyPoints);
    font.setStyleHint(QFont::SansSerif);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    QTextCursor c(&doc);
    c.insertText(r.title, charFormat(TitlePoints, true));
    c.insertBlock();
    // After each table the cursor goes to the document's end: under it.
    addFacts(c, r);
    c.movePosition(QTextCursor::End);
    heading(c, r.countsTitle);
    addCounts(c, r);
    c.movePosition(QTextCursor::End);
    heading(c, r.attentionTitle);
    addAttention(c, r);
    c.movePosition(QTextCursor::End);
    heading(c, r.signatureTitle);
    addSignatures(c, r);
    c.movePosition(QTextCursor::End);
    heading(c, r.rowsTitle, true);
    addRows(c, r);
}

} // namespace

int paintReport(const Report& report, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, PageMarginsMm,
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    // The paint rectangle is the page inside its margins, in device pixels.
    const double perMm = double(device.logicalDpiY()) / 25.4;
    const QSizeF area(device.width(), device.height());
    const double footer = FooterMm * perMm;
    const QSizeF body(area.width(), area.height() - footer);

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    build(doc, report);
    doc.setPageSize(body);
    const int pages = doc.pageCount();

    QFont footerFont(reportFamily());
    footerFont.setPointSizeF(SmallPoints);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) device.newPage();
        painter.save();
        const QRectF clip(0, page * body.height(), body.width(), body.height());
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        // The foot: a rule, the run and the sheet's digest, the page.
        const double top = body.height() + 2.5 * perMm;
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.25 * perMm));
        painter.drawLine(QPointF(0, top), QPointF(area.width(), top));
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        const QRectF line(0, top + 1 * perMm, area.width(), footer - 3.5 * perMm);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, report.footer);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         report.pageWords.arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}

Outcome<QByteArray> reportPdf(const Report& report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return Outcome<QByteArray>::failure(QStringLiteral("no buffer"));
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("winscreen " WINSCREEN_VERSION));
        if (paintReport(report, writer) == 0)
            return Outcome<QByteArray>::failure(
                QStringLiteral("the PDF writer could not be painted on"));
    }
    return bytes;
}

} // namespace winscreen::report
