#pragma once
// Window-number glyphs drawn from bitmap fonts made for pixel grids: one to
// three digits centred in the cell, for the four glyph kinds of the upload
// (0: 16 x 16 dots, 1: 24 x 24, 2: 32 x 32 with the number in a circle,
// 3: 32 x 32 in a square frame), and the glyph files the upload reads.

#include "fonts/pcffont.h"
#include "protocol/glyphlayout.h"

#include <QString>

#include <optional>
#include <vector>

namespace winscreen::ctl {

using winscreen::PcfFont;
using winscreen::PcfGlyph;

// Where Debian's xfonts-terminus and xfonts-base put their fonts.
inline const QString DefaultFontFolder = QStringLiteral("/usr/share/fonts/X11/misc");

// The side in dots of a glyph kind 0-3; 0 for any other.
int glyphSide(int kind);

class GlyphMaker {
public:
    // Loads the fonts from folder; the reason when one is missing or broken.
    static Outcome<GlyphMaker> load(const QString& folder);

    // The whole glyph of a number 0-255 for a kind 0-3.
    GlyphBitmap draw(int kind, int number) const;
    // Its two parts: the digits, and the circle or frame (empty for kinds 0 and 1).
    GlyphBitmap digits(int kind, int number) const;
    static GlyphBitmap frame(int kind);
    // The font chosen for a kind and a count of digits, e.g. "ter-u16b".
    QString fontName(int kind, int digitCount) const;

    // Draws text in a small font (Terminus 12) at (x, y) of an image-like target (for
    // the labels of the contact sheet); returns the width drawn.
    template <class SetDot> int label(const QString& text, int x, int y, SetDot&& set) const;

private:
    struct Face {
        QString name;
        PcfFont font;
        int scaleY = 1; // rows drawn this many times (a narrow face made taller)
        // Ink of the digits 0-9: widest, and rows from the top of the highest
        // to the bottom of the lowest, relative to the baseline.
        int inkWidth = 0, inkTop = 0, inkBottom = 0;
    };
    struct Choice {
        size_t face = 0; // into m_faces
        int gap = 1;     // dots between digits
    };
    bool fits(int kind, const Face& face, int digits, int gap) const;
    void drawDigits(GlyphBitmap& out, int kind, int number) const;

    std::vector<Face> m_faces; // largest first
    Choice m_choice[4][3];     // by kind and count of digits - 1
    int m_labelFace = 0;
};

// The file the upload reads for a kind and a number: W16-<n>.Txt ...
QString glyphFileName(int kind, int number);
// The upload's text: two upper-case hexadecimal digits and a comma a value,
// 16 values a line, CR LF line ends.
QByteArray glyphFileText(const QByteArray& bytes);

template <class SetDot>
int GlyphMaker::label(const QString& text, int x, int y, SetDot&& set) const {
    const Face& face = m_faces[size_t(m_labelFace)];
    int pen = x;
    for (QChar c : text) {
        const PcfGlyph* g = face.font.glyph(c.unicode() < 256 ? c.unicode() : '?');
        if (!g) continue;
        for (int row = 0; row < g->height(); ++row)
            for (int col = 0; col < g->width(); ++col)
                if (g->dot(col, row)) set(pen + g->left + col, y + row);
        pen += g->advance;
    }
    return pen - x;
}

} // namespace winscreen::ctl
