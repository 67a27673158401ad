/*
 * Draws what the simulated screens show, in three steps that build on each other. renderDots()
 * makes an image with one pixel per LED from a ScreenState, renderScreen() enlarges it to round
 * LEDs on a dark body, and renderHall() stacks several screens in one picture. Nothing is kept
 * between calls except the two bitmap fonts, read at first use; the caller moves long texts along
 * by passing another scrollDots.
 */
#include "sim/render.h"

#include "fonts/pcffont.h"
#include "protocol/glyphlayout.h"
#include "protocol/messageframe.h"
#include "protocol/screenframe.h"
#include "text/gbk.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace winscreen::sim {

// The code is three bits, 1 for red, 2 for green and 4 for blue, so 3 is red and green together,
// yellow, and 7 is white. 0 and anything outside 1 to 7 give black, an LED that is off.
QColor ledColour(int code) {
    switch (code) {
    case 1:
        return QColor(255, 0, 0);
    case 2:
        return QColor(0, 255, 0);
    case 3:
        return QColor(255, 255, 0);
    case 4:
        return QColor(0, 0, 255);
    case 5:
        return QColor(255, 0, 255);
    case 6:
        return QColor(0, 255, 255);
    case 7:
        return QColor(255, 255, 255);
    default:
        return QColor(0, 0, 0);
    }
}

namespace {

// The bitmap faces a screen's character generator holds: a 16 x 16 Song face
// for Chinese (WenQuanYi, Debian's xfonts-wqy) and an 8 x 16 one for the rest
// (Terminus, xfonts-terminus). Read once; without them the outline face of
// the desktop stands in.
struct ScreenFaces {
    // Each stays empty when its file cannot be loaded, and characterDots() then draws that width
    // with an outline font. One can be missing without the other.
    std::optional<PcfFont> chinese, ascii;
    ScreenFaces() {
        const QString folder = QStringLiteral("/usr/share/fonts/X11/misc/");
        if (Outcome<PcfFont> f = PcfFont::load(folder + QStringLiteral("wenquanyi_12pt.pcf")))
            chinese = std::move(*f);
        if (Outcome<PcfFont> f =
                PcfFont::load(folder + QStringLiteral("ter-u16n_iso-8859-1.pcf.gz")))
            ascii = std::move(*f);
    }
};

const ScreenFaces& faces() {
    // Made on the first call and kept to the end of the program, so the files are not read again
    // for each character.
    static const ScreenFaces f;
    return f;
}

// One character in 16 rows: 8 dots wide for a byte below 0x80, 16 for a
// Chinese character (two bytes).
QImage characterDots(const QString& character, int width) {
    QImage img(width, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const std::optional<PcfFont>& face = width == 16 ? faces().chinese : faces().ascii;
    // An empty string counts as a space, so there is a code to look up in either case.
    const char32_t code = character.isEmpty() ? U' ' : character.toUcs4().value(0, U' ');
    if (face) {
        if (const PcfGlyph* g = face->glyph(int(code))) {
            // The baseline 14 rows down for the Song face, 12 for Terminus.
            const int baseline = width == 16 ? 14 : 12;
            for (int y = 0; y < g->height(); ++y)
                for (int x = 0; x < g->width(); ++x)
                    if (g->dot(x, y)) {
                        // The glyph's top row lies its ascent above the baseline: with baseline 12
                        // and ascent 10 it lands in row 2. Dots that fall outside the cell are cut
                        // off, as setPixel() takes only positions inside the image.
                        const int px = g->left + x, py = baseline - g->ascent + y;
                        if (px >= 0 && px < width && py >= 0 && py < 16)
                            img.setPixel(px, py, qRgba(255, 255, 255, 255));
                    }
            return img;
        }
    }
    // Reached when the face is not there or lacks this character. Antialiasing is off because an
    // LED is lit or not; half-covered edge pixels would be decided by the threshold in drawLine().
    QPainter p(&img);
    QFont font(width == 16 ? QStringLiteral("AR PL UKai CN") : QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(width == 16 ? 16 : 14);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, width, 16), Qt::AlignCenter, character);
    return img;
}

// Draws one 16-row line from row top on, in the columns from left to the image's end. Only lit
// dots are set, so the background must be painted before.
void drawLine(QImage& dots, const LineText& t, int top, int left, int scrollDots) {
    // Characters with their colours, in cells of 8 dots.
    struct Cell {
        QString character;
        int width;
        int code;
    };
    QList<Cell> cells;
    for (qsizetype i = 0; i < t.text.size(); ++i) {
        const auto b = static_cast<quint8>(t.text[i]);
        // Stored colours count from 0 and LED codes from 1, so a stored 0 is red. A byte without a
        // colour of its own also reads as 0. A Chinese character takes the colour of its first
        // byte.
        const int code = t.colours.value(i) + 1;
        // Two bytes make one character 16 dots wide if the first is 0x80 or more and the second
        // 0x40 or more: 0xB0 0xA1 is one cell. In 0xB0 0x31 the first byte becomes a blank cell of
        // 8 dots and the second is read by itself as "1".
        if (b >= 0x80 && i + 1 < t.text.size() && static_cast<quint8>(t.text[i + 1]) >= 0x40) {
            cells.append({fromGbk(t.text.mid(i, 2)), 16, code});
            ++i;
        } else {
            cells.append(
                {b >= 0x20 && b < 0x80 ? QString(QChar(char16_t(b))) : QString(), 8, code});
        }
    }
    int textWidth = 0;
    for (const Cell& c : cells)
        textWidth += c.width;
    // Cells wholly outside the visible columns are skipped but still move x on. Those cut by an
    // edge are clipped dot by dot, so scrolling text does not run into the kept head.
    auto drawFrom = [&](int x) {
        for (const Cell& c : cells) {
            if (!c.character.isEmpty() && x + c.width > left && x < dots.width()) {
                const QImage glyph = characterDots(c.character, c.width);
                const QRgb colour = ledColour(c.code).rgb();
                for (int row = 0; row < 16; ++row)
                    for (int col = 0; col < c.width; ++col)
                        if (qAlpha(glyph.pixel(col, row)) > 127 && x + col >= left &&
                            x + col < dots.width())
                            dots.setPixel(x + col, top + row, colour);
            }
            x += c.width;
        }
    };
    if (textWidth <= dots.width() - left) {
        drawFrom(left);
        return;
    }
    // Too long for the line: it runs through from right to left, with one blank
    // cell between the end and the start again.
    const int period = textWidth + 8;
    const int shift = scrollDots % period;
    // Two copies fill the line, because the text is wider than the space. With 160 dots of text on
    // 128, period is 168; at scrollDots 100 the first copy covers -100 to 59, 60 to 67 stay blank
    // and the second starts at 68.
    drawFrom(left - shift);
    drawFrom(left - shift + period);
}

} // namespace

QImage renderDots(const ScreenState& s, int scrollDots) {
    const int width = qMax(8, s.lengthDots);
    QImage dots(width, Rows, QImage::Format_RGB32);
    // Without a glyph, or with window number 0, both heads are 0 dots wide and the text has the
    // full length.
    const WindowNumberSize kind = s.glyphSize();
    const bool withGlyph = kind != WindowNumberSize::None && s.windowNumber != 0;
    // Cells kept at the head of each line, as the tool keeps them free.
    const int headUpper =
        withGlyph ? frame::dotsOfCells(reservedCells(kind, frame::UpperStored)) : 0;
    const int headLower =
        withGlyph ? frame::dotsOfCells(reservedCells(kind, frame::LowerStored)) : 0;
    // The order matters, as each step paints over the one before: background, head, glyph, text.
    // Background codes are used as they are, without the + 1 of the text colours, so 0 is black.
    dots.fill(ledColour(s.colours.contentBackground & 7));
    if (withGlyph) {
        const QColor head = ledColour(s.colours.windowBackground & 7);
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < (y < 16 ? headUpper : headLower); ++x)
                dots.setPixel(x, y, head.rgb());
        // The glyph's dots as the screen's layout packs them.
        const int size = glyphSideOfCount(static_cast<int>(s.glyph.size()));
        const GlyphBitmap glyph = unpackGlyph(s.glyph, size, s.glyphLayout);
        // A 24-dot glyph starts 4 dots in and so has 4 free rows above and below in the 32 rows of
        // the two lines. Other sizes start in the corner.
        const int offset = size == 24 ? 4 : 0;
        const QRgb colour = ledColour(s.glyphColour).rgb();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (glyph.dot(x, y) && x + offset < width)
                    dots.setPixel(x + offset, y + offset, colour);
    }
    drawLine(dots, s.shown(0), 0, headUpper, scrollDots);
    // Both lines get the same scrollDots, but each wraps by its own text width, so two long lines
    // drift apart.
    drawLine(dots, s.shown(1), 16, headLower, scrollDots);
    return dots;
}

// pitch is the size in pixels of one LED's square, and the border is two of them on each side: 128
// dots at pitch 6 give 128 * 6 + 2 * 12 = 792 pixels.
QImage renderScreen(const ScreenState& s, int scrollDots, int pitch) {
    const QImage dots = renderDots(s, scrollDots);
    const int margin = pitch * 2;
    QImage img(dots.width() * pitch + 2 * margin, Rows * pitch + 2 * margin, QImage::Format_RGB32);
    img.fill(QColor(20, 20, 20));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor off(55, 55, 55);
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < dots.width(); ++x) {
            const QColor c = QColor(dots.pixel(x, y));
            // A dot that is off is drawn dark grey, lighter than the body, so the LED grid stays
            // visible as on a real screen.
            p.setBrush(c == Qt::black ? off : c);
            p.drawEllipse(QRectF(margin + x * pitch + 0.5, margin + y * pitch + 0.5, pitch - 1.0,
                                 pitch - 1.0));
        }
    }
    return img;
}

// The pictures are made first because the hall's size is known only after all of them. They stand
// one below the other in list order, aligned left; beside a shorter screen the body colour shows.
QImage renderHall(const QList<ScreenState>& screens, int scrollDots, int pitch) {
    QList<QImage> pictures;
    int width = 0, height = 0;
    for (const ScreenState& s : screens) {
        pictures << renderScreen(s, scrollDots, pitch);
        width = std::max(width, pictures.back().width());
        height += pictures.back().height();
    }
    // At least 1 by 1: an empty list would give an image without size, on which no painter can
    // start.
    QImage hall(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    hall.fill(QColor(20, 20, 20));
    QPainter p(&hall);
    int y = 0;
    for (const QImage& picture : pictures) {
        p.drawImage(0, y, picture);
        y += picture.height();
    }
    return hall;
}

} // namespace winscreen::sim
