// Glyph files of any content: the parser never stores past its 130 bytes.
#include "protocol/glyph.h"

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    GlyphBuffer glyph;
    int commas = 0;
    for (const QByteArray& line : textLines(file)) {
        commas += static_cast<int>(line.count(','));
        glyph.parseLine(line);
    }
    if (glyph.valuesParsed() != commas) // one value per comma
        std::abort();
    const GlyphKind kind = glyphKind(GlyphSize(file.isEmpty() ? 0 : quint8(file[0]) % 5),
                                     QString::fromLatin1(file.mid(1, 8)));
    if (kind.count != 32 && kind.count != 72 && kind.count != 128) std::abort();
    return 0;
}
