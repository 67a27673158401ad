// The bitmap-font reader on arbitrary bytes (a gzip member or a PCF file): it
// must refuse what it cannot read, never read past the bytes, and every glyph
// it gives must answer for each of its dots.

#include "fonts/pcffont.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (bytes.startsWith("\x1f\x8b")) {
        const std::optional<QByteArray> plain = winscreen::gunzip(bytes, 1 << 20);
        if (!plain) return 0;
        bytes = *plain;
    }
    const winscreen::Outcome<winscreen::PcfFont> font = winscreen::PcfFont::parse(bytes);
    if (!font) return 0;
    for (int code = 0; code < 0x3000; ++code) {
        const winscreen::PcfGlyph* g = font->glyph(code);
        if (!g) continue;
        if (g->bits.size() != (g->width() + 7) / 8 * g->height()) std::abort();
        for (int y = -1; y <= g->height(); ++y)
            for (int x = -1; x <= g->width(); ++x)
                if (g->dot(x, y) && (x < 0 || y < 0 || x >= g->width() || y >= g->height()))
                    std::abort();
    }
    return 0;
}
