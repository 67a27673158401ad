/*
 * Decodes a sheet file's bytes to text and encodes the text back to the same form. Reading records
 * the encoding it settled on, and the separator found in the decoded text, in SheetText; writing
 * picks its encoder and mark from that recorded encoding alone.
 */
#include "sheets/sheettext.h"

#include "text/gbk.h"

#include <QtEndian>

namespace winscreen {

namespace {

// Tabs are chosen only when the first line has a tab and no comma; a line with both, or a single
// column with neither, gives a comma.
QChar separatorOf(const QString& text) {
    const QStringView firstLine =
        QStringView(text).left(text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n'));
    return firstLine.contains(u'\t') && !firstLine.contains(u',') ? QChar(u'\t') : QChar(u',');
}

enum class ByteOrder { LittleEndian, BigEndian };

// UTF-16 code units of the given order, an odd last byte dropped.
QString fromUtf16(QByteArrayView bytes, ByteOrder order) {
    // Five bytes make two code units; the fifth is never read.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (order == ByteOrder::BigEndian)
        qFromBigEndian<char16_t>(bytes.data(), text.size(), text.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
    return text;
}

} // namespace

// Marks are tested first because the UTF-8 mark is itself valid UTF-8: the validity test would
// accept such bytes and the encoding would no longer say that a mark was there.
SheetText readSheetText(const QByteArray& bytes) {
    SheetText sheet;
    const QByteArrayView view(bytes);
    if (bytes.startsWith(Utf8Mark)) {
        sheet.encoding = SheetText::Encoding::Utf8WithMark;
        sheet.text = QString::fromUtf8(view.sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        sheet.encoding = SheetText::Encoding::Utf16LeWithMark;
        sheet.text = fromUtf16(view.sliced(2), ByteOrder::LittleEndian);
    } else if (bytes.startsWith("\xFE\xFF")) {
        sheet.encoding = SheetText::Encoding::Utf16BeWithMark;
        sheet.text = fromUtf16(view.sliced(2), ByteOrder::BigEndian);
    } else if (view.isValidUtf8()) {
        // The encoding keeps its default, Utf8; plain ASCII and empty input end here too.
        sheet.text = QString::fromUtf8(bytes);
    } else {
        // Not UTF-8: the Chinese desktop's code page. GB18030 holds GBK.
        sheet.encoding = SheetText::Encoding::Gb18030;
        sheet.text = fromGb18030(bytes);
    }
    sheet.separator = separatorOf(sheet.text);
    return sheet;
}

QByteArray sheetTextBytes(const SheetText& sheet) {
    const auto utf16 = [&](ByteOrder order) {
        // Two bytes for the mark, then two for each code unit: "A" in little-endian order becomes
        // FF FE 41 00.
        QByteArray bytes(2 + sheet.text.size() * 2, Qt::Uninitialized);
        bytes[0] = order == ByteOrder::BigEndian ? '\xFE' : '\xFF';
        bytes[1] = order == ByteOrder::BigEndian ? '\xFF' : '\xFE';
        if (order == ByteOrder::BigEndian)
            qToBigEndian<char16_t>(sheet.text.utf16(), sheet.text.size(), bytes.data() + 2);
        else
            qToLittleEndian<char16_t>(sheet.text.utf16(), sheet.text.size(), bytes.data() + 2);
        return bytes;
    };
    switch (sheet.encoding) {
    case SheetText::Encoding::Utf8:
        return sheet.text.toUtf8();
    case SheetText::Encoding::Utf8WithMark:
        return QByteArray(Utf8Mark) + sheet.text.toUtf8();
    case SheetText::Encoding::Utf16LeWithMark:
        return utf16(ByteOrder::LittleEndian);
    case SheetText::Encoding::Utf16BeWithMark:
        return utf16(ByteOrder::BigEndian);
    case SheetText::Encoding::Gb18030:
        return toGb18030(sheet.text);
    }
    // Reached only by a value outside the enumeration, as each case returns.
    return {};
}

} // namespace winscreen
