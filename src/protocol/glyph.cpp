/*
 * Turns a glyph file's text into bytes and builds the header and data block that upload them.
 * glyphKind gives the file name and byte count, GlyphBuffer parses the text, and glyphHeader and
 * glyphBlock make the two parts to send. readGlyphHeader goes the other way and uses glyphHeader
 * as its measure of a valid header.
 */
#include "protocol/glyph.h"

#include "protocol/screenframe.h"

#include <algorithm>

namespace winscreen {

WindowNumberSize windowNumberSizeOf(GlyphSize size) {
    switch (size) {
    case GlyphSize::Dots16:
        return WindowNumberSize::Dots16;
    case GlyphSize::Dots24:
        return WindowNumberSize::Dots24;
    case GlyphSize::Round32:
        return WindowNumberSize::Round32;
    case GlyphSize::Square32:
        return WindowNumberSize::Square32;
    case GlyphSize::Other:
        break;
    }
    return WindowNumberSize::None;
}

// The counts are one bit a dot: 24 x 24 / 8 = 72. Both 32-dot sizes share count and prefix, so the
// Y or F alone keeps their files apart.
GlyphKind glyphKind(GlyphSize size, const QString& n) {
    switch (size) {
    case GlyphSize::Dots16:
        return {32, QStringLiteral("W16-") + n + QStringLiteral(".Txt")};
    case GlyphSize::Dots24:
        return {72, QStringLiteral("W24-") + n + QStringLiteral(".Txt")};
    case GlyphSize::Round32:
        return {128, QStringLiteral("W32-") + n + QStringLiteral("Y.Txt")};
    case GlyphSize::Square32:
        return {128, QStringLiteral("W32-") + n + QStringLiteral("F.Txt")};
    case GlyphSize::Other:
        break;
    }
    return {128, n + QStringLiteral(".Txt")};
}

std::optional<GlyphHeader> readGlyphHeader(QByteArrayView h) {
    if (h.size() < GlyphHeaderSize) return std::nullopt;
    const auto at = [&](int i) { return static_cast<quint8>(h[i]); };
    // Bytes 0, 1 and 3 are left out here; comparing with a rebuilt header checks them. The count
    // needs its own test, since other values would survive the rebuilding.
    const GlyphHeader g{at(2), at(4), at(5), at(6)};
    // The header as the tool builds it, for these values.
    if (QByteArrayView(glyphHeader(g.address, g.windowNumber, g.colour, g.count)) !=
            h.first(GlyphHeaderSize) ||
        (g.count != 32 && g.count != 72 && g.count != 128))
        return std::nullopt;
    return g;
}

namespace {
// The value of an upper-case hexadecimal digit, or -1.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// "1F,2," gives 0x1F, then 0x12: the character two before the second comma is a comma, so the high
// digit stays 1. A value without a comma after it is not taken.
void GlyphBuffer::parseLine(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != ',') continue;
        if (i >= 2)
            if (const int d = hexDigit(line[i - 2]); d >= 0) m_high = d;
        if (i >= 1)
            if (const int d = hexDigit(line[i - 1]); d >= 0) m_low = d;
        // Values beyond Size are counted but not stored, so valuesParsed can exceed 130.
        if (m_parsed < Size) m_bytes[m_parsed] = static_cast<quint8>(m_high * 16 + m_low);
        ++m_parsed;
    }
}

namespace {
// Calls f with each line of contents; LF, CR LF or CR end a line.
template <class F> void forEachLine(QByteArrayView contents, F&& f) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        if (contents[i] == '\n' || contents[i] == '\r') {
            f(contents.sliced(start, i - start));
            if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // A last line without an ending is still passed on; a final line end adds no empty line.
    if (start < contents.size()) f(contents.sliced(start));
}
} // namespace

void GlyphBuffer::parseText(QByteArrayView contents) {
    forEachLine(contents, [this](QByteArrayView line) { parseLine(line); });
}

QList<QByteArray> textLines(const QByteArray& contents) {
    QList<QByteArray> lines;
    forEachLine(contents, [&](QByteArrayView line) { lines.append(line.toByteArray()); });
    return lines;
}

QByteArray glyphBlock(const std::array<quint8, GlyphBuffer::Size>& bytes, int count) {
    // A count of 128 takes 129 of the 130 bytes; the clamp keeps other counts inside the buffer.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      std::clamp(count + 1, 0, GlyphBuffer::Size));
}

QByteArray glyphCopy(const std::array<quint8, GlyphBuffer::Size>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), 128);
}

QByteArray glyphHeader(quint8 address, quint8 windowNumber, quint8 colour, int count) {
    const char h[] = {static_cast<char>(frame::Header0), static_cast<char>(frame::Header1),
                      static_cast<char>(address),        static_cast<char>(frame::GlyphHeader),
                      static_cast<char>(windowNumber),   static_cast<char>(colour),
                      static_cast<char>(count)};
    // The explicit size matters, as the bytes may include zeros and have no terminator.
    return QByteArray(h, sizeof h);
}

} // namespace winscreen
