/*
 * Draws numbers of one to three digits as dot bitmaps for four kinds of glyph, and writes glyph
 * bytes as hexadecimal text. GlyphMaker::load must succeed first: it measures the digits of each
 * font and stores, for each kind and digit count, the first face that fits. Drawing then only
 * looks up that choice, lays out the digits and centres them, over a ring or square for kinds 2
 * and 3. The fit test and the frame drawing use the same constants, which is what keeps digits
 * clear of the frame.
 */
#include "ctl/glyphgen.h"
#include "ctl/frame.h"

#include "protocol/glyph.h"

#include <QDir>

#include <cmath>

namespace winscreen::ctl {

namespace {

// The faces, largest first: Terminus bold at every size it has (designed dot
// by dot, with clearly different digits), then the classic 5x8 and 4x6 of
// X11's misc-fixed for three digits in 16 dots, where nothing wider fits.
struct FaceFile {
    // Returned by fontName and compared in load to find the label face, so renaming an entry can
    // change behaviour.
    const char* name;
    const char* file;
    // How many times each dot row is repeated downwards; the width is not scaled.
    int scaleY;
};
// The order is the preference, because load takes the first face that fits. The 5x8 file appears
// twice, so its doubled form is tried before the plain one.
constexpr FaceFile FaceFiles[] = {
    {"ter-u32b", "ter-u32b_iso-8859-1.pcf.gz", 1},
    {"ter-u28b", "ter-u28b_iso-8859-1.pcf.gz", 1},
    {"ter-u24b", "ter-u24b_iso-8859-1.pcf.gz", 1},
    {"ter-u22b", "ter-u22b_iso-8859-1.pcf.gz", 1},
    {"ter-u20b", "ter-u20b_iso-8859-1.pcf.gz", 1},
    {"ter-u18b", "ter-u18b_iso-8859-1.pcf.gz", 1},
    {"ter-u16b", "ter-u16b_iso-8859-1.pcf.gz", 1},
    {"ter-u14b", "ter-u14b_iso-8859-1.pcf.gz", 1},
    {"ter-u12b", "ter-u12b_iso-8859-1.pcf.gz", 1},
    {"5x8 tall", "5x8.pcf.gz", 2},
    {"5x8", "5x8.pcf.gz", 1},
    {"4x6", "4x6.pcf.gz", 1},
};

// The circle of kind 2: dots whose centres lie 14 to 16 dots from the middle.
constexpr double RingOuter = 16.0, RingInner = 14.0;
// Digits keep this far from the middle, a clear dot inside the ring.
constexpr double RoundInside = RingInner - 1.5;
// The square of kind 3: two dots wide at the edge, a clear dot inside it.
constexpr int SquareWidth = 2;
// Comes to 3, so in a 32-dot square digits may use columns and rows 3 to 28.
constexpr int SquareInside = SquareWidth + 1;

// Measures from the dot's centre, hence the halves. The middle is fixed at 16, so this holds only
// for glyphs 32 dots wide. Dot (15, 1) lies about 14.5 away and belongs to the ring; dot (15, 2),
// at about 13.5, does not.
double fromMiddle(int x, int y) {
    return std::hypot(x + 0.5 - 16.0, y + 0.5 - 16.0);
}

// Whether a dot may carry digits.
bool insideFrame(int kind, int x, int y) {
    const int side = glyphSide(kind);
    if (x < 0 || y < 0 || x >= side || y >= side) return false;
    if (kind == 2) return fromMiddle(x, y) <= RoundInside;
    if (kind == 3)
        return x >= SquareInside && y >= SquareInside && x < side - SquareInside &&
               y < side - SquareInside;
    return true;
}

} // namespace

// An unknown kind has side 0, which makes insideFrame false for every dot, so no face fits it.
int glyphSide(int kind) {
    switch (kind) {
    case 0:
        return 16;
    case 1:
        return 24;
    case 2:
    case 3:
        return 32;
    default:
        return 0;
    }
}

Outcome<GlyphMaker> GlyphMaker::load(const QString& folder) {
    GlyphMaker maker;
    for (const FaceFile& f : FaceFiles) {
        Outcome<PcfFont> font = PcfFont::load(QDir(folder).filePath(QLatin1String(f.file)));
        if (!font)
            return Outcome<GlyphMaker>::failure(
                font.reason() +
                Ctl::tr(
                    " (the fonts come from the Debian packages xfonts-terminus and xfonts-base)"));
        Face face{QLatin1String(f.name), std::move(*font), f.scaleY};
        // Start values far beyond any real dot row, so the first digit replaces both.
        int top = 1 << 20, bottom = -(1 << 20);
        for (int d = 0; d < 10; ++d) {
            const PcfGlyph* g = face.font.glyph('0' + d);
            if (!g)
                return Outcome<GlyphMaker>::failure(
                    Ctl::tr("%1: no digit %2").arg(QLatin1String(f.file)).arg(d));
            const PcfGlyph::Ink ink = g->ink();
            face.inkWidth = std::max(face.inkWidth, ink.right - ink.left + 1);
            // Rows are taken relative to the baseline, so digits with different ascents can be
            // compared. With an ascent of 10, ink from row 2 to row 9 becomes -8 to -1, a height
            // of 8.
            top = std::min(top, ink.top - g->ascent);
            bottom = std::max(bottom, ink.bottom - g->ascent);
        }
        face.inkTop = top;
        face.inkBottom = bottom;
        // Read before the push_back below, when the size equals the index this face is about to
        // get.
        if (face.name == QLatin1String("ter-u12b"))
            maker.m_labelFace = static_cast<int>(maker.m_faces.size());
        maker.m_faces.push_back(std::move(face));
    }
    // The largest face that fits the widest number of each length.
    for (int kind = 0; kind < 4; ++kind)
        for (int count = 1; count <= 3; ++count) {
            std::optional<Choice> found;
            for (size_t i = 0; i < maker.m_faces.size() && !found; ++i) {
                // Digits 8 or more dots wide stand two dots apart, narrower ones one. In 16 dots,
                // three 4-dot digits need 3*4 + 2 = 14 and fit; three 5-dot digits need 17 and do
                // not.
                const int gap = maker.m_faces[i].inkWidth >= 8 ? 2 : 1;
                if (maker.fits(kind, maker.m_faces[i], count, gap)) found = Choice{i, gap};
            }
            if (!found)
                return Outcome<GlyphMaker>::failure(
                    Ctl::tr("no font fits %1 digits in a glyph of kind %2").arg(count).arg(kind));
            maker.m_choice[kind][count - 1] = *found;
        }
    return maker;
}

// Tests every dot of the block the widest digits would fill, so in the circle the block's corners
// decide. A block too large for the cell reaches a dot outside it and fails as well.
bool GlyphMaker::fits(int kind, const Face& face, int digits, int gap) const {
    const int side = glyphSide(kind);
    const int width = digits * face.inkWidth + (digits - 1) * gap;
    const int height = (face.inkBottom - face.inkTop + 1) * face.scaleY;
    const int x0 = (side - width) / 2, y0 = (side - height) / 2;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (!insideFrame(kind, x, y)) return false;
    return true;
}

QString GlyphMaker::fontName(int kind, int digits) const {
    return m_faces[m_choice[kind][digits - 1].face].name;
}

// The number must be 0 to 999: its length indexes the choices, which exist for one to three
// digits. The glyph pointers need no null test because load refuses a font that lacks a digit.
void GlyphMaker::drawDigits(GlyphBitmap& out, int kind, int number) const {
    const QString text = QString::number(number);
    const Choice& choice = m_choice[kind][text.size() - 1];
    const Face& face = m_faces[choice.face];
    const int side = glyphSide(kind);
    const int height = (face.inkBottom - face.inkTop + 1) * face.scaleY;
    const int y0 = (side - height) / 2;
    // The digits side by side, each one's ink centred in a slot as wide as
    // the widest digit; then the number's own ink is centred in the cell.
    struct Dot {
        int x, y;
    };
    // Dots are collected first because the shift depends on the ink of the whole number, known
    // only after the last digit.
    std::vector<Dot> dots;
    int inkLeft = 1 << 20, inkRight = -(1 << 20);
    for (int i = 0; i < text.size(); ++i) {
        const PcfGlyph* g = face.font.glyph(text[i].unicode());
        const PcfGlyph::Ink ink = g->ink();
        // For a widest digit of 7 dots and a gap of 1, the second slot starts at 8. A digit with
        // ink in columns 2 to 4 gets 8 + 2 - 2 = 8, so its ink lands on 10 to 12, with two dots
        // spare on either side.
        const int slot = i * (face.inkWidth + choice.gap) +
                         (face.inkWidth - (ink.right - ink.left + 1)) / 2 - ink.left;
        for (int y = 0; y < g->height(); ++y)
            for (int x = 0; x < g->width(); ++x)
                if (g->dot(x, y))
                    for (int r = 0; r < face.scaleY; ++r) {
                        // Subtracting the shared inkTop, not the digit's own, keeps all digits on
                        // one baseline. At scale 2, row 0 fills rows 0 and 1 below y0, and row 1
                        // fills 2 and 3.
                        dots.push_back(
                            {slot + x, y0 + (y - g->ascent - face.inkTop) * face.scaleY + r});
                        inkLeft = std::min(inkLeft, slot + x);
                        inkRight = std::max(inkRight, slot + x);
                    }
    }
    // In 24 dots, ink from 2 to 14 is 13 wide and should start at 5, so the shift is 3. The ink is
    // no wider than the block fits() tested, so centring keeps it inside that block.
    const int shift = (side - (inkRight - inkLeft + 1)) / 2 - inkLeft;
    for (const Dot& d : dots)
        out.set(d.x + shift, d.y);
}

GlyphBitmap GlyphMaker::digits(int kind, int number) const {
    GlyphBitmap out(glyphSide(kind));
    drawDigits(out, kind, number);
    return out;
}

// Kinds 0 and 1 have no frame, and the loop sets nothing for them.
GlyphBitmap GlyphMaker::frame(int kind) {
    const int side = glyphSide(kind);
    GlyphBitmap out(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (kind == 2) {
                const double r = fromMiddle(x, y);
                out.set(x, y, r >= RingInner && r < RingOuter);
            } else if (kind == 3) {
                out.set(x, y,
                        x < SquareWidth || y < SquareWidth || x >= side - SquareWidth ||
                            y >= side - SquareWidth);
            }
        }
    return out;
}

GlyphBitmap GlyphMaker::draw(int kind, int number) const {
    GlyphBitmap out = frame(kind);
    drawDigits(out, kind, number);
    return out;
}

QString glyphFileName(int kind, int number) {
    // The number is cast straight to GlyphSize, so the kinds used here must keep the same values
    // as that enumeration.
    return glyphKind(GlyphSize(kind), QString::number(number)).fileName;
}

QByteArray glyphFileText(const QByteArray& bytes) {
    QByteArray text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The cast matters where char is signed: a byte above 0x7F would otherwise be converted as
        // a negative number. The byte 0x0A becomes "0A,".
        text +=
            QByteArray::number(static_cast<quint8>(bytes[i]), 16).toUpper().rightJustified(2, '0') +
            ',';
        // Lines hold 16 bytes and the last one is ended too. Twenty bytes give lines of 16 and 4;
        // exactly 16 give one line end, not two; no bytes give an empty text.
        if (i % 16 == 15 || i + 1 == bytes.size()) text += "\r\n";
    }
    return text;
}

} // namespace winscreen::ctl
