/*
 * Turns a square of dots into glyph bytes and back, in one of four layouts. Packing and unpacking
 * both ask place() for the byte and mask of a dot, so they stay each other's reverse as long as
 * the layout rule lives there alone. One table of layouts and names likewise serves the lookups in
 * both directions.
 */
#include "protocol/glyphlayout.h"

#include <algorithm>

namespace winscreen {

namespace {

struct LayoutName {
    GlyphLayout layout;
    const char* name;
};
constexpr LayoutName LayoutNames[] = {
    {GlyphLayout::RowsMsb, "rows-msb"},
    {GlyphLayout::RowsLsb, "rows-lsb"},
    {GlyphLayout::ColumnsMsb, "columns-msb"},
    {GlyphLayout::ColumnsLsb, "columns-lsb"},
};

// Where dot (x, y) lives: its byte and its bit mask.
struct BitPlace {
    int byte;
    quint8 mask;
};

BitPlace place(int x, int y, int size, GlyphLayout layout) {
    const int bytesPerLine = size / 8;
    const bool rows = layout == GlyphLayout::RowsMsb || layout == GlyphLayout::RowsLsb;
    const bool msb = layout == GlyphLayout::RowsMsb || layout == GlyphLayout::ColumnsMsb;
    // Along a row the dots go left to right; along a column, top to bottom.
    const int line = rows ? y : x;
    const int along = rows ? x : y;
    const int bit = along % 8;
    return {line * bytesPerLine + along / 8, static_cast<quint8>(msb ? 0x80 >> bit : 0x01 << bit)};
}

} // namespace

QString layoutName(GlyphLayout layout) {
    for (const LayoutName& n : LayoutNames)
        if (n.layout == layout) return QString::fromLatin1(n.name);
    return {};
}

std::optional<GlyphLayout> layoutOfName(const QString& name) {
    for (const LayoutName& n : LayoutNames)
        if (name == QLatin1String(n.name)) return n.layout;
    return std::nullopt;
}

int GlyphBitmap::litCount() const {
    return static_cast<int>(std::count(m_dots.begin(), m_dots.end(), true));
}

// The counts are side * side / 8, for instance 24 * 24 / 8 = 72.
int glyphSideOfCount(int byteCount) {
    switch (byteCount) {
    case 32:
        return 16;
    case 72:
        return 24;
    case 128:
        return 32;
    default:
        return 0;
    }
}

QByteArray packGlyph(const GlyphBitmap& bitmap, GlyphLayout layout) {
    const int size = bitmap.size();
    QByteArray bytes(size * size / 8, '\0');
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (bitmap.dot(x, y)) {
                const BitPlace p = place(x, y, size, layout);
                // The byte goes through quint8 because char may be signed, and the OR keeps the
                // dots already set in it.
                bytes[p.byte] = static_cast<char>(static_cast<quint8>(bytes[p.byte]) | p.mask);
            }
    return bytes;
}

GlyphBitmap unpackGlyph(const QByteArray& bytes, int size, GlyphLayout layout) {
    GlyphBitmap bitmap(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const BitPlace p = place(x, y, size, layout);
            if (p.byte < bytes.size() && (static_cast<quint8>(bytes[p.byte]) & p.mask))
                bitmap.set(x, y);
        }
    return bitmap;
}

} // namespace winscreen
