/*
 * Turns the bytes of a PCF font into a table from character code to glyph. load reads the file
 * within a size bound, unpacks it if it is gzipped and hands the bytes to parse, which runs its
 * steps in a fixed order: readTables finds the three tables, readMetrics makes the glyph list with
 * its sizes, readBitmaps fills in the dots, and readEncodings copies glyphs under their codes.
 * Later steps rely on the glyph count and sizes the earlier ones have checked. A step that fails
 * refuses the whole font, so no half-read font comes out.
 */
#include "fonts/pcffont.h"

#include "files/safefile.h"

#include <zlib.h>

namespace winscreen {

namespace {

// Table types and format bits of the PCF file.
constexpr quint32 PcfMetrics = 1 << 2;
constexpr quint32 PcfBitmaps = 1 << 3;
constexpr quint32 PcfBdfEncodings = 1 << 5;
constexpr quint32 PcfCompressedMetrics = 0x100;
// These two are bits of a table's format word, not table types, so they may share their values
// with PcfMetrics and PcfBitmaps.
constexpr quint32 PcfByteMsb = 1 << 2;
constexpr quint32 PcfBitMsb = 1 << 3;

constexpr qsizetype MaxFontBytes = 8 * 1024 * 1024; // the largest terminus file is 60 KB

// Reads integers from a byte range, refusing to pass its end.
class Reader {
public:
    // Keeps a reference, so the bytes must outlive the Reader. The end is cut to the data's size:
    // a table that claims more than the file holds cannot lead a read past it.
    Reader(const QByteArray& data, qsizetype begin, qsizetype end)
        : m_data(data)
        , m_pos(begin)
        , m_end(std::min(end, data.size())) {}
    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }
    quint32 u32(bool msb) { return static_cast<quint32>(read(4, msb)); }
    quint32 u32le() { return u32(false); }
    // The cast through quint16 brings back the sign: 0xFFFF becomes -1.
    int s16(bool msb) { return static_cast<qint16>(static_cast<quint16>(read(2, msb))); }
    int u8() { return static_cast<int>(read(1, false)); }

private:
    // One failed read clears m_ok for good, and later reads give 0 without moving, so a caller can
    // read a run of fields and test ok() once. Bytes 01 02 give 0x0102 with msb set and 0x0201
    // without.
    quint64 read(int n, bool msb) {
        if (!m_ok || m_pos < 0 || m_end - m_pos < n) {
            m_ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < n; ++i) {
            const auto b = static_cast<quint8>(m_data[m_pos + (msb ? i : n - 1 - i)]);
            v = (v << 8) | b;
        }
        m_pos += n;
        return v;
    }
    const QByteArray& m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_ok = true;
};

struct Table {
    quint32 format = 0;
    qsizetype offset = 0, size = 0;
};

} // namespace

bool PcfGlyph::dot(int x, int y) const {
    // A place outside the glyph counts as a blank dot. In a glyph 9 dots wide a row takes 2 bytes,
    // and x = 8 tests mask 0x80 of the second.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return false;
    const int rowBytes = (width() + 7) / 8;
    return static_cast<quint8>(bits[y * rowBytes + x / 8]) & (0x80 >> (x % 8));
}

PcfGlyph::Ink PcfGlyph::ink() const {
    // The bounds start crossed over, so the first inked dot sets all four and a blank glyph keeps
    // right at -1, below left.
    Ink ink{width(), -1, height(), -1};
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (dot(x, y)) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

std::optional<QByteArray> gunzip(const QByteArray& gz, qsizetype maxBytes) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) // 16: a gzip header
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
    z.avail_in = static_cast<uInt>(gz.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - z.avail_out));
        // Tested after each chunk, so a small file that unpacks to a huge one is stopped at most
        // 16 KB past the bound.
        if (out.size() > maxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) break; // truncated input
    }
    inflateEnd(&z);
    // Z_STREAM_END comes only after the gzip trailer has been checked; any other way out of the
    // loop drops the bytes gathered so far.
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

Outcome<PcfFont> PcfFont::load(const QString& path) {
    const FileRead file = readRegularFile(path, MaxFontBytes);
    if (!file.ok())
        return Outcome<PcfFont>::failure(file.status == FileRead::Status::Missing
                                             ? QStringLiteral("%1: no such file").arg(path)
                                             : QStringLiteral("%1: %2").arg(path, file.reason));
    QByteArray pcf = file.bytes;
    if (pcf.startsWith("\x1f\x8b")) {
        // The unpacked font is held to the same bound as the file itself.
        const std::optional<QByteArray> plain = gunzip(pcf, MaxFontBytes);
        if (!plain)
            return Outcome<PcfFont>::failure(QStringLiteral("%1: not a valid gzip file").arg(path));
        pcf = *plain;
    }
    Outcome<PcfFont> font = parse(pcf);
    if (!font) return Outcome<PcfFont>::failure(path + QStringLiteral(": ") + font.reason());
    return font;
}

namespace {

// The three tables a font needs, from the file's table of contents.
struct Tables {
    Table metrics, bitmaps, encodings;
};

std::optional<Tables> readTables(const QByteArray& pcf) {
    Reader header(pcf, 0, pcf.size());
    if (header.u32le() != 0x70636601) // "\1fcp"
        return std::nullopt;
    const quint32 count = header.u32le();
    // The count comes from the file, so it is bounded before it drives the loop.
    if (!header.ok() || count > 64) return std::nullopt;
    Tables tables;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 type = header.u32le();
        Table t;
        t.format = header.u32le();
        t.size = header.u32le();
        t.offset = header.u32le();
        // Other table types are passed over. If a type comes twice the last entry counts, and one
        // that never comes keeps size 0 and is refused below.
        if (type == PcfMetrics)
            tables.metrics = t;
        else if (type == PcfBitmaps)
            tables.bitmaps = t;
        else if (type == PcfBdfEncodings)
            tables.encodings = t;
    }
    if (!header.ok() || tables.metrics.size == 0 || tables.bitmaps.size == 0 ||
        tables.encodings.size == 0)
        return std::nullopt;
    return tables;
}

// The metrics of every glyph, in the font's order; none past 256 dots.
std::optional<std::vector<PcfGlyph>> readMetrics(const QByteArray& pcf, const Table& metrics) {
    Reader m(pcf, metrics.offset, metrics.offset + metrics.size);
    const quint32 mformat = m.u32le();
    const bool mmsb = mformat & PcfByteMsb;
    const bool compressed = mformat & PcfCompressedMetrics;
    // (The compressed count is 16 bits without a sign: a CJK face has over 32767 glyphs.)
    const int glyphCount =
        compressed ? static_cast<quint16>(m.s16(mmsb)) : static_cast<int>(m.u32(mmsb));
    // Tested before the vector is allocated. A 32-bit count too large for int turns negative and
    // is refused here too.
    if (!m.ok() || glyphCount <= 0 || glyphCount > 65536) return std::nullopt;
    std::vector<PcfGlyph> glyphs(static_cast<size_t>(glyphCount));
    for (PcfGlyph& g : glyphs) {
        if (compressed) {
            // Compressed metrics are single bytes offset by 0x80: 0x85 means 5 and 0x7F means -1.
            g.left = m.u8() - 0x80;
            g.right = m.u8() - 0x80;
            g.advance = m.u8() - 0x80;
            g.ascent = m.u8() - 0x80;
            g.descent = m.u8() - 0x80;
        } else {
            g.left = m.s16(mmsb);
            g.right = m.s16(mmsb);
            g.advance = m.s16(mmsb);
            g.ascent = m.s16(mmsb);
            g.descent = m.s16(mmsb);
            // Not used, but it must be read to reach the next glyph: a full record is six 16-bit
            // values.
            m.s16(mmsb); // attributes
        }
        // readBitmaps sizes its buffers from these values, so a negative or oversized glyph must
        // stop here.
        if (g.width() < 0 || g.width() > 256 || g.height() < 0 || g.height() > 256)
            return std::nullopt;
    }
    if (!m.ok()) return std::nullopt;
    return glyphs;
}

// Each glyph's dots from the bitmap table, rows padded to 1 << (format & 3)
// bytes, into the glyph's own rows (whole bytes, high bit first).
bool readBitmaps(const QByteArray& pcf, const Table& bitmaps, std::vector<PcfGlyph>& glyphs) {
    Reader b(pcf, bitmaps.offset, bitmaps.offset + bitmaps.size);
    const quint32 bformat = b.u32le();
    const bool bmsb = bformat & PcfByteMsb;
    const bool bitMsb = bformat & PcfBitMsb;
    const int pad = 1 << (bformat & 3);
    const int unit = 1 << ((bformat >> 4) & 3);
    if (static_cast<size_t>(b.u32(bmsb)) != glyphs.size()) return false;
    std::vector<quint32> offsets(glyphs.size());
    for (quint32& o : offsets)
        o = b.u32(bmsb);
    // The table gives its total size for each of the four row paddings (1, 2, 4 and 8 bytes); the
    // format's low two bits pick the one in use. All four are read so that pos() then stands at
    // the first bitmap.
    quint32 sizes[4];
    for (quint32& s : sizes)
        s = b.u32(bmsb);
    const qsizetype data = b.pos();
    const qsizetype dataSize = sizes[bformat & 3];
    // The bitmaps must lie in their table and in the file; bytes swapped in
    // units need rows padded to whole units.
    if (!b.ok() || data + dataSize > bitmaps.offset + bitmaps.size ||
        data + dataSize > pcf.size() || (bmsb != bitMsb && unit > pad))
        return false;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        PcfGlyph& g = glyphs[i];
        // Width 9 needs 2 bytes; with pad 4 the row takes (2 + 3) / 4 * 4 = 4 bytes in the file,
        // while outBytes stays 2.
        const int rowBytes = ((g.width() + 7) / 8 + pad - 1) / pad * pad;
        const qsizetype start = data + offsets[i];
        // The offset is tested first so that the subtraction cannot go below zero. These bounds
        // let the loops below index pcf without a test of their own.
        if (offsets[i] > dataSize || qsizetype(rowBytes) * g.height() > dataSize - offsets[i])
            return false;
        const int outBytes = (g.width() + 7) / 8;
        g.bits = QByteArray(outBytes * g.height(), '\0');
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                qsizetype byte = start + qsizetype(y) * rowBytes + x / 8;
                // Bytes stand in units of `unit`; when the byte order and the
                // bit order differ, the bytes of each unit are swapped.
                if (bmsb != bitMsb && unit > 1) {
                    // With unit 4, x = 9 falls in byte 1 of its unit, which stands in the file at
                    // byte 4 - 1 - 1 = 2.
                    const qsizetype inRow = x / 8;
                    const qsizetype unitStart = inRow / unit * unit;
                    byte = start + qsizetype(y) * rowBytes + unitStart +
                           (unit - 1 - (inRow - unitStart));
                }
                const auto v = static_cast<quint8>(pcf[byte]);
                const int bit = x % 8;
                if (bitMsb ? (v & (0x80 >> bit)) : (v & (1 << bit))) {
                    // Whatever the file's bit order, the dot goes out with the leftmost in the
                    // high bit, as PcfGlyph::dot reads it.
                    char& out = g.bits[y * outBytes + x / 8];
                    out = static_cast<char>(static_cast<quint8>(out) | (0x80 >> bit));
                }
            }
    }
    return true;
}

// Character codes to glyphs, from the encoding table.
std::optional<QHash<int, PcfGlyph>> readEncodings(const QByteArray& pcf, const Table& encodings,
                                                  const std::vector<PcfGlyph>& glyphs) {
    Reader e(pcf, encodings.offset, encodings.offset + encodings.size);
    const quint32 eformat = e.u32le();
    const bool emsb = eformat & PcfByteMsb;
    const int min2 = e.s16(emsb), max2 = e.s16(emsb), min1 = e.s16(emsb), max1 = e.s16(emsb);
    e.s16(emsb); // default character
    // These limits keep the loops below to 256 x 256 codes at most.
    if (!e.ok() || min2 < 0 || max2 < min2 || max2 > 255 || min1 < 0 || max1 < min1 || max1 > 255)
        return std::nullopt;
    QHash<int, PcfGlyph> byCode;
    for (int b1 = min1; b1 <= max1; ++b1)
        for (int b2 = min2; b2 <= max2; ++b2) {
            // Read without a sign, so glyph 40000 does not turn negative; 0xFFFF marks a code
            // without a glyph. Row 0x4E, column 0x2D gives code 0x4E2D, and with row 0 the code is
            // the column alone.
            const int index = static_cast<quint16>(e.s16(emsb));
            if (!e.ok()) return std::nullopt;
            // Two-byte fonts (ISO 10646) give the row in the first byte.
            if (index != 0xFFFF && static_cast<size_t>(index) < glyphs.size())
                byCode.insert(b1 * 256 + b2, glyphs[static_cast<size_t>(index)]);
        }
    return byCode;
}

} // namespace

Outcome<PcfFont> PcfFont::parse(const QByteArray& pcf) {
    const auto notPcf = [] { return Outcome<PcfFont>::failure(QStringLiteral("not a PCF font")); };
    const std::optional<Tables> tables = readTables(pcf);
    if (!tables) return notPcf();
    std::optional<std::vector<PcfGlyph>> glyphs = readMetrics(pcf, tables->metrics);
    if (!glyphs || !readBitmaps(pcf, tables->bitmaps, *glyphs)) return notPcf();
    std::optional<QHash<int, PcfGlyph>> byCode = readEncodings(pcf, tables->encodings, *glyphs);
    if (!byCode) return notPcf();
    PcfFont font;
    font.m_glyphs = std::move(*byCode);
    return font;
}

const PcfGlyph* PcfFont::glyph(int code) const {
    const auto it = m_glyphs.constFind(code);
    // Points into the font's own table, so it must not be used after the font is gone.
    return it == m_glyphs.cend() ? nullptr : &*it;
}

} // namespace winscreen
