#include "protocol/glyph.h"

#include "protocol/screenframe.h"

namespace winscreen {

GlyphKind glyphKind(const QString& sizeBoxText, const QString& n) {
    const char16_t c = sizeBoxText.isEmpty() ? u'\0' : sizeBoxText.front().unicode();
    switch (c) {
    case u'0':
        return {32, QStringLiteral("W16-") + n + QStringLiteral(".Txt")};
    case u'1':
        return {72, QStringLiteral("W24-") + n + QStringLiteral(".Txt")};
    case u'2':
        return {128, QStringLiteral("W32-") + n + QStringLiteral("Y.Txt")};
    case u'3':
        return {128, QStringLiteral("W32-") + n + QStringLiteral("F.Txt")};
    default:
        return {128, n + QStringLiteral(".Txt")};
    }
}

namespace {
// The value of an upper-case hexadecimal digit, or -1.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void GlyphBuffer::parseLine(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != ',')
            continue;
        if (i >= 2)
            if (const int d = hexDigit(line[i - 2]); d >= 0)
                m_high = d;
        if (i >= 1)
            if (const int d = hexDigit(line[i - 1]); d >= 0)
                m_low = d;
        if (m_parsed < Size)
            m_bytes[m_parsed] = static_cast<quint8>(m_high * 16 + m_low);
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
            if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < contents.size())
        f(contents.sliced(start));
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

QByteArray glyphHeader(quint8 address, quint8 windowNumber, quint8 colour, int count) {
    const char h[] = {static_cast<char>(frame::Header0), static_cast<char>(frame::Header1),
                      static_cast<char>(address),        static_cast<char>(frame::GlyphHeader),
                      static_cast<char>(windowNumber),   static_cast<char>(colour),
                      static_cast<char>(count)};
    return QByteArray(h, sizeof h);
}

} // namespace winscreen
