/*
 * Converts between QString and the GBK and GB18030 code pages with Qt's encoders. Both the GBK
 * encoding and the search for characters it lacks try the whole text first and go character by
 * character only when that fails.
 */
#include "text/gbk.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace winscreen {

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        qFatal("The GBK code page is not available in this Qt build (ICU is required)");
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError()) return bytes;

    // Something did not convert: go character by character so that each one
    // that GBK lacks becomes exactly one '?'.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character in two units; taken together it gives one '?', not
        // two.
        const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        // A fresh encoder for each character, so that an earlier error is not counted against the
        // next.
        QStringEncoder one("GBK");
        const QByteArray b = one.encode(QStringView(text).mid(i, width));
        out += (one.hasError() || b.isEmpty()) ? QByteArray("?") : b;
        i += width;
    }
    return out;
}

QString notInGbk(const QString& text) {
    // Most texts come back whole through GBK: one pass each way.
    if (fromGbk(toGbk(text)) == text) return {};
    QString missing;
    // The views point into text, which outlives the set.
    QSet<QStringView> seen;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, width);
        i += width;
        // A repeat is skipped, so "号😀ก😀" gives "😀ก".
        if (seen.contains(c)) continue;
        seen.insert(c);
        QStringEncoder one("GBK");
        const QByteArray b = one.encode(c);
        if (one.hasError() || b.isEmpty()) missing += c;
    }
    return missing;
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QString fromGb18030(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray toGb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

} // namespace winscreen
