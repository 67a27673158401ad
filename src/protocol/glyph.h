#pragma once
// The window-number glyph upload: the glyph file chosen by size and window
// number, its comma parser, the 7-byte header and the data block.

#include "protocol/messageframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace winscreen {

// The glyph sizes: 16 dots, 24 dots, 32 dots round, 32 dots square, and
// Other, a 128-byte glyph named after the window number alone.
enum class GlyphSize { Dots16, Dots24, Round32, Square32, Other };
// The window number a glyph of this size shows at the head of the lines
// (None for Other).
WindowNumberSize windowNumberSizeOf(GlyphSize size);

struct GlyphKind {
    int count;        // glyph bytes: 32, 72 or 128
    QString fileName; // in the folder "WinNoPic"
};

// The glyph file of a size and the window-number text as typed.
GlyphKind glyphKind(GlyphSize size, const QString& windowNumberText);

// The glyph upload: a 7-byte header, count glyph bytes, and one byte more.
constexpr int GlyphHeaderSize = 7;
constexpr int glyphUploadLength(int count) {
    return GlyphHeaderSize + count + 1;
}
struct GlyphHeader {
    quint8 address, windowNumber, colour;
    int count;
};
// The header as a screen reads it: A0 90, address, A0, window number, colour,
// count (32, 72 or 128).
std::optional<GlyphHeader> readGlyphHeader(QByteArrayView header);

// The glyph values of a file, up to 130 of them (further values are ignored).
// Every comma makes one byte from the two characters right before it on its
// line; a character that is not '0'-'9' or 'A'-'F' (or lies before the line's
// start) leaves that digit as it was for the previous byte. The digits start at 0.
class GlyphBuffer {
public:
    static constexpr int Size = 130;
    void parseLine(QByteArrayView line);
    // Every line of a file's bytes, in one pass without copying them.
    void parseText(QByteArrayView contents);
    int valuesParsed() const { return m_parsed; }
    const std::array<quint8, Size>& bytes() const { return m_bytes; }

private:
    std::array<quint8, Size> m_bytes{};
    int m_parsed = 0;
    int m_high = 0, m_low = 0;
};

// Splits a text file's bytes into lines (LF, CR LF or CR end a line).
QList<QByteArray> textLines(const QByteArray& contents);

// The block after the header: the glyph's count bytes and one more (the
// byte after them in the buffer).
QByteArray glyphBlock(const std::array<quint8, GlyphBuffer::Size>& bytes, int count);
// The copy kept in test1.bin: the first 128 bytes of the buffer.
QByteArray glyphCopy(const std::array<quint8, GlyphBuffer::Size>& bytes);

// A0 90, address, A0, window number, colour, count.
QByteArray glyphHeader(quint8 address, quint8 windowNumber, quint8 colour, int count);

} // namespace winscreen
