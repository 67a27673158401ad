// The test-send path with arbitrary field texts: every frame it builds is
// whole, at most 262 bytes, with a length byte and XOR check that hold.
#include "protocol/messageframe.h"
#include "text/conversion.h"
#include "text/gbk.h"

#include <QStringList>

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // command, flags, then the field texts as UTF-8 separated by \n:
    // address, length, Chinese colour, ASCII colour, window number, text.
    const quint8 command = data[0];
    const quint8 flags = data[1];
    const QStringList f =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2))
            .split(u'\n');
    if (f.size() < 6) return 0;
    MessageRequest r;
    try {
        r.address = low8(strToInt(f[0]));
        r.textCells = strToInt(f[1]) / 8;
    } catch (const ConversionError&) {
        return 0; // the window shows the error box and sends nothing
    }
    r.command = command;
    r.boardType = (flags & 1) ? 3 : 2;
    r.alignment = (flags & 2) ? Alignment::Centre : Alignment::Left;
    // A colour code and a window-number size from the first character of
    // their lines: every value the fields can give, and the codes beyond.
    const auto code = [](const QString& line) {
        return line.isEmpty() ? 0 : int(line.front().unicode() % 8);
    };
    r.chineseColour = code(f[2]);
    r.asciiColour = code(f[3]);
    r.reserved = reservedCells(WindowNumberSize(code(f[4]) % 5), command);
    r.text = toGbk(fillCallTemplate(f[5], int(flags) * 997));
    const MessageFrame m = buildMessageFrame(r);
    if (m.status != MessageFrame::Status::Ok) {
        if (!m.bytes.isEmpty()) std::abort();
        return 0;
    }
    const QByteArray& b = m.bytes;
    if (b.size() < 7 || b.size() > 262 || quint8(b[5]) != b.size() - 7) std::abort();
    quint8 check = 0;
    for (qsizetype i = 2; i < b.size() - 1; ++i)
        check ^= quint8(b[i]);
    if (check != quint8(b.back())) std::abort();
    return 0;
}
