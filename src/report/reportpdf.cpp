// The report on paper: laid out in one pass over A4 pages of whatever device
// is given (Qt's PDF writer, a printer, a preview), then painted a page at a
// time with the run's line and "page N of M" at each page's foot. Each table
// row is measured and placed whole; a table that goes on to the next page
// repeats its header there. Layout is linear in the rows: a hall of a
// thousand screens makes its report in well under a second.

#include "report/report.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <limits>

namespace winscreen::report {

namespace {

// The page: A4 portrait, 15 mm margins at the sides, 12 mm at the top and
// 10 mm at the foot, above which the run's line stands in 9 mm of its own.
const QMarginsF PageMarginsMm(15, 12, 15, 10);
constexpr double FooterMm = 9;
constexpr double BodyPoints = 9, SmallPoints = 8, HeadingPoints = 11.5, TitlePoints = 16;
// Points: the padding in a cell, the rules, the space about a heading.
constexpr double PaddingPt = 2.5, RulePt = 0.5, HeadingAbovePt = 10, HeadingBelowPt = 4;

const QColor HeaderFill = QColor::fromRgb(HeaderTint);
const QColor RuleColour(0x80, 0x80, 0x80);

constexpr int WrapFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// One thing to paint on a page: a text in its rectangle, a cell's fill and
// frame.
struct Item {
    QRectF rect;
    QString text;
    QFont font;
    QColor fill; // invalid: none
    bool framed = false;
    double padding = 0;
};

struct Cell {
    QString text;
    QFont font;
    QColor fill;
};

class Flow {
public:
    Flow(QPaintDevice& device, QSizeF body)
        : m_device(device)
        , m_body(body)
        , m_pt(double(device.logicalDpiY()) / 72.0) {}

    double pt() const { return m_pt; }
    QSizeF body() const { return m_body; }
    QList<QList<Item>>& pages() { return m_pages; }

    QFont font(double points, bool bold = false) const {
        QFont f(reportFamily());
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }

    double textHeight(const QString& text, const QFont& font, double width) const {
        const QFontMetricsF metrics(font, &m_device);
        if (text.isEmpty()) return metrics.height();
        return metrics
            .boundingRect(QRectF(0, 0, std::max(width, 1.0), std::numeric_limits<int>::max()),
                          WrapFlags, text)
            .height();
    }

    void newPage() {
        m_pages.append(QList<Item>());
        m_y = 0;
    }
    // Room for height on this page, else the next one.
    void ensure(double height) {
        if (m_y > 0 && m_y + height > m_body.height()) newPage();
    }
    void space(double points) { m_y += points * m_pt; }

    void paragraph(const QString& text, const QFont& font) {
        const double h = textHeight(text, font, m_body.width());
        ensure(h);
        m_pages.last().append({QRectF(0, m_y, m_body.width(), h), text, font, {}, false, 0});
        m_y += h;
    }
    // A heading kept on the page of what follows it: followHeight more
    // must fit under it.
    void heading(const QString& text, double followHeight) {
        const QFont f = font(HeadingPoints, true);
        const double h = textHeight(text, f, m_body.width());
        space(HeadingAbovePt);
        ensure(h + HeadingBelowPt * m_pt + followHeight);
        m_pages.last().append({QRectF(0, m_y, m_body.width(), h), text, f, {}, false, 0});
        m_y += h + HeadingBelowPt * m_pt;
    }

    // A table of the columns' shares of the width; its header (none when
    // empty) repeated on each page it goes on to; framed cells or not.
    void table(const QList<double>& shares, const QList<Cell>& header,
               const QList<QList<Cell>>& rows, bool framed) {
        double total = 0;
        for (const double s : shares)
            total += s;
        QList<double> widths, lefts;
        double x = 0;
        for (const double s : shares) {
            lefts << x;
            widths << m_body.width() * s / total;
            x += widths.last();
        }
        const double padding = (framed ? PaddingPt : 1.0) * m_pt;
        const auto heightOf = [&](const QList<Cell>& row) {
            double h = 0;
            for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c)
                h = std::max(h, textHeight(row[c].text, row[c].font, widths[c] - 2 * padding));
            return h + 2 * padding;
        };
        const auto place = [&](const QList<Cell>& row, double h) {
            for (qsizetype c = 0; c < widths.size(); ++c) {
                const Cell cell = c < row.size() ? row[c] : Cell{QString(), font(BodyPoints), {}};
                m_pages.last().append({QRectF(lefts[c], m_y, widths[c], h), cell.text, cell.font,
                                       cell.fill, framed, padding});
            }
            m_y += h;
        };
        const double headerHeight = header.isEmpty() ? 0 : heightOf(header);
        bool headerPlaced = false;
        for (const QList<Cell>& row : rows) {
            const double h = heightOf(row);
            const int page = int(m_pages.size());
            ensure(headerPlaced ? h : headerHeight + h);
            if (!header.isEmpty() && (!headerPlaced || int(m_pages.size()) != page)) {
                place(header, headerHeight);
                headerPlaced = true;
            }
            place(row, h);
        }
        if (rows.isEmpty() && !header.isEmpty()) {
            ensure(headerHeight);
            place(header, headerHeight);
        }
    }

private:
    QPaintDevice& m_device;
    const QSizeF m_body;
    const double m_pt;
    QList<QList<Item>> m_pages{QList<Item>{}};
    double m_y = 0;
};

void layOut(Flow& flow, const Report& r) {
    const QFont body = flow.font(BodyPoints), bold = flow.font(BodyPoints, true),
                small = flow.font(SmallPoints), big = flow.font(HeadingPoints, true);
    flow.paragraph(r.title, flow.font(TitlePoints, true));
    flow.space(4);

    QList<QList<Cell>> facts;
    // A fact not known (the customer not named) is a line to write it on.
    for (const auto& [label, value] : r.facts)
        facts << QList<Cell>{
            {label, bold, {}},
            {value.isEmpty() ? QStringLiteral("____________________") : value, body, {}}};
    flow.table({24, 76}, {}, facts, false);

    QList<Cell> words, numbers;
    QList<double> shares;
    for (const Count& n : r.counts) {
        const QColor tint = QColor::fromRgb(tintOf(n.result));
        words << Cell{n.word, bold, tint};
        numbers << Cell{QString::number(n.rows), big, tint};
        shares << 1;
    }
    flow.heading(r.countsTitle, 2 * flow.textHeight(QStringLiteral("0"), big, 100));
    flow.table(shares, {}, {words, numbers}, true);

    flow.heading(r.attentionTitle, 3 * flow.textHeight(QStringLiteral("0"), body, 100));
    if (r.attention.isEmpty()) {
        flow.paragraph(r.attentionNone, body);
    } else {
        QList<Cell> header;
        for (const QString& h : r.attentionHeader)
            header << Cell{h, bold, HeaderFill};
        QList<QList<Cell>> rows;
        for (const Attention& a : r.attention)
            rows << QList<Cell>{{QString::number(a.row), body, {}},
                                {a.address, body, {}},
                                {a.resultWord, bold, QColor::fromRgb(tintOf(a.result))},
                                {a.detail, small, {}},
                                {a.advice, small, {}}};
        flow.table({7, 9, 12, 36, 36}, header, rows, true);
    }

    // Room to sign: each role's row three lines high; the block kept whole.
    QList<Cell> fields{{QString(), body, HeaderFill}};
    for (const QString& f : r.signatureFields)
        fields << Cell{f, bold, HeaderFill};
    QList<QList<Cell>> signatures;
    for (const QString& role : r.signatureRoles)
        signatures << QList<Cell>{{role + QStringLiteral("\n\n"), bold, {}}};
    flow.heading(r.signatureTitle, double(r.signatureRoles.size() + 1) * 4 *
                                       flow.textHeight(QStringLiteral("0"), body, 100));
    flow.table({16, 28, 36, 20}, fields, signatures, true);

    // Every row, from a page of its own.
    flow.newPage();
    flow.heading(r.rowsTitle, 0);
    QList<Cell> header;
    for (const QString& h : r.header)
        header << Cell{h, bold, HeaderFill};
    QList<QList<Cell>> rows;
    rows.reserve(r.rows.size());
    for (const ReportRow& row : r.rows)
        rows << QList<Cell>{{QString::number(row.row), body, {}},
                            {row.address, body, {}},
                            {row.newAddress, body, {}},
                            {row.window, body, {}},
                            {row.glyph, body, {}},
                            {row.texts, body, {}},
                            {row.resultWord, bold, QColor::fromRgb(tintOf(row.result))},
                            {row.tries, body, {}}};
    flow.table({5, 9, 9, 8, 11, 33, 10, 15}, header, rows, true);
}

void paintItem(QPainter& painter, const Item& item, double pt) {
    if (item.fill.isValid()) painter.fillRect(item.rect, item.fill);
    if (item.framed) {
        painter.setPen(QPen(RuleColour, RulePt * pt));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(item.rect);
    }
    if (item.text.isEmpty()) return;
    painter.setPen(Qt::black);
    painter.setFont(item.font);
    painter.drawText(item.rect.adjusted(item.padding, item.padding, -item.padding, -item.padding),
                     WrapFlags, item.text);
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
    Flow flow(device, QSizeF(area.width(), area.height() - footer));
    layOut(flow, report);

    const QList<QList<Item>>& pages = flow.pages();
    const int count = int(pages.size());
    const QFont footerFont = flow.font(SmallPoints);
    for (int page = 0; page < count; ++page) {
        if (page > 0) device.newPage();
        // A row taller than a page (no cell of a real hall's is) stops at
        // the page's foot: the run's line below stays readable.
        painter.setClipRect(QRectF(QPointF(0, 0), flow.body()));
        for (const Item& item : pages[page])
            paintItem(painter, item, flow.pt());
        painter.setClipping(false);
        // The foot: a rule, the run and the sheet's digest, the page.
        const double top = area.height() - footer + 2.5 * perMm;
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.25 * perMm));
        painter.drawLine(QPointF(0, top), QPointF(area.width(), top));
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        const QRectF line(0, top + 1 * perMm, area.width(), footer - 3.5 * perMm);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, report.footer);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         report.pageWords.arg(page + 1).arg(count));
    }
    painter.end();
    return count;
}

Outcome<QByteArray> reportPdf(const Report& report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    const auto failed = [] {
        return Outcome<QByteArray>::failure(
            QCoreApplication::translate("winscreen::report::Report", "the PDF could not be made"));
    };
    if (!buffer.open(QIODevice::WriteOnly)) return failed();
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("winscreen " WINSCREEN_VERSION));
        if (paintReport(report, writer) == 0) return failed();
    }
    return bytes;
}

} // namespace winscreen::report
