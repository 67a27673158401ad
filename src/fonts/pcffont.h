#pragma once
// A bitmap font in the X11 PCF format (the .pcf.gz files of xfonts-terminus
// and xfonts-base), read without a font system: every glyph's dots as the
// font's designer drew them for a pixel grid.

#include "base/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace winscreen {

struct PcfGlyph {
    int left = 0;    // left side bearing: first inked column from the origin
    int right = 0;   // right side bearing: one past the last inked column
    int advance = 0; // character width
    int ascent = 0;  // rows above the baseline
    int descent = 0; // rows below it
    // ascent + descent rows of right - left dots, each row (width + 7) / 8
    // bytes, the leftmost dot in the most significant bit.
    QByteArray bits;
    int width() const { return right - left; }
    int height() const { return ascent + descent; }
    bool dot(int x, int y) const; // x from left, y from the top row
    // The inked dots' bounds: columns left to right, rows top to bottom (from
    // the top row); right < left when nothing is inked.
    struct Ink {
        int left, right, top, bottom;
    };
    Ink ink() const;
};

class PcfFont {
public:
    // Reads a .pcf or .pcf.gz file; the reason when it cannot.
    static Outcome<PcfFont> load(const QString& path);
    // Parses the bytes of a PCF file (already decompressed).
    static Outcome<PcfFont> parse(const QByteArray& pcf);

    // The glyph of a character code (Latin-1 in a single-byte font, Unicode
    // in an ISO 10646 one), if the font has one.
    const PcfGlyph* glyph(int code) const;

private:
    QHash<int, PcfGlyph> m_glyphs;
};

// The bytes of a gzip file's single member, at most maxBytes of them.
std::optional<QByteArray> gunzip(const QByteArray& gz, qsizetype maxBytes);

} // namespace winscreen
