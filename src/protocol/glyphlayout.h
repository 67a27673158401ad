#pragma once
// How a window-number glyph's dots are packed into its bytes. The screens
// this tool was made for take rows from the top, each row's dots from the
// most significant bit (2, 3 or 4 bytes a row); some take columns from the
// left, or the least significant bit first. One definition, used by the
// glyph generator and by the simulated screen.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace winscreen {

enum class GlyphLayout { RowsMsb, RowsLsb, ColumnsMsb, ColumnsLsb };

// "rows-msb", "rows-lsb", "columns-msb", "columns-lsb".
QString layoutName(GlyphLayout layout);
std::optional<GlyphLayout> layoutOfName(const QString& name);

// A square of dots, row by row from the top; true is lit.
class GlyphBitmap {
public:
    GlyphBitmap() = default;
    explicit GlyphBitmap(int size)
        : m_size(size)
        , m_dots(static_cast<size_t>(size) * static_cast<size_t>(size), false) {}

    int size() const { return m_size; }
    bool dot(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_size && y < m_size && m_dots[index(x, y)];
    }
    // Dots outside the square are ignored.
    void set(int x, int y, bool lit = true) {
        if (x >= 0 && y >= 0 && x < m_size && y < m_size) m_dots[index(x, y)] = lit;
    }
    int litCount() const;
    bool operator==(const GlyphBitmap& other) const = default;

private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(m_size) + static_cast<size_t>(x);
    }
    int m_size = 0;
    std::vector<bool> m_dots;
};

// The glyph's side in dots for its byte count: 32 -> 16, 72 -> 24, 128 -> 32; 0 otherwise.
int glyphSideOfCount(int byteCount);

// size * size / 8 bytes (the side is a multiple of 8).
QByteArray packGlyph(const GlyphBitmap& bitmap, GlyphLayout layout);
// The bitmap of side `size` from its bytes; missing bytes read as unlit.
GlyphBitmap unpackGlyph(const QByteArray& bytes, int size, GlyphLayout layout);

} // namespace winscreen
