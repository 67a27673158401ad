#pragma once
// The text forms a spreadsheet saves a sheet in: UTF-8 with or without a
// byte-order mark (Excel's "CSV UTF-8", LibreOffice), GB18030/GBK (Excel's
// and WPS's "CSV" on a Chinese desktop), UTF-16 with a mark and tabs between
// the cells (Excel's "Unicode text"). Found by the mark, else by whether the
// bytes are valid UTF-8, else GB18030; commas or tabs by the first line.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace winscreen {

struct SheetText {
    enum class Encoding { Utf8, Utf8WithMark, Utf16LeWithMark, Utf16BeWithMark, Gb18030 };
    Encoding encoding = Encoding::Utf8;
    QChar separator = u',';
    QString text; // without the mark
};

SheetText readSheetText(const QByteArray& bytes);

// The bytes of a sheet's text in its form: its encoding, its mark where it
// had one. What readSheetText reads from them is the text again.
QByteArray sheetTextBytes(const SheetText& sheet);

// The byte-order mark of UTF-8, which Excel looks for before it reads a CSV
// file as UTF-8 rather than in the desktop's code page.
inline constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

} // namespace winscreen
