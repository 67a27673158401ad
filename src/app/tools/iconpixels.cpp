// Writes the window icon's pictures as C++ arrays of premultiplied ARGB
// pixels, so that the window takes them as they are at every start instead
// of decoding PNGs (about 1 ms and libpng's pages).
//
//   iconpixels OUTPUT.cpp PICTURE.png...   (each square)

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: iconpixels OUTPUT.cpp PICTURE.png...\n");
        return 2;
    }
    QByteArray out = "// Made by iconpixels from data/icons at build time; not edited by hand.\n"
                     "#include \"app/iconpixels.h\"\n\nnamespace winscreen {\n\nnamespace {\n";
    QByteArray table;
    for (int i = 2; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "iconpixels: %s: not a square picture\n", argv[i]);
            return 1;
        }
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int size = image.width();
        out += "alignas(4) const unsigned char Pixels" + QByteArray::number(size) + "[] = {";
        for (int y = 0; y < size; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < size * 4; ++x) {
                if (x % 24 == 0) out += "\n   ";
                out += ' ' + QByteArray::number(line[x]) + ',';
            }
        }
        out += "\n};\n";
        table +=
            "    {" + QByteArray::number(size) + ", Pixels" + QByteArray::number(size) + "},\n";
    }
    out += "\nconst IconPixels Pictures[] = {\n" + table +
           "};\n\n} // namespace\n\n"
           "std::span<const IconPixels> windowIconPixels() {\n    return Pictures;\n}\n\n"
           "} // namespace winscreen\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "iconpixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
