#include "protocol/parameterframe.h"

#include "protocol/conversion.h"
#include "protocol/gbk.h"
#include "protocol/screenframe.h"

namespace winscreen {

QByteArray buildParameterFrame(const ParameterValues& v) {
    const quint8 bytes[ParameterFrameSize - 1] = {
        frame::Header0,
        frame::Header1,
        low8(v.address),
        frame::Parameters,
        0x00,
        0x0A, // ten data bytes follow
        low8(v.newAddress),
        low8(v.textCells),
        low8(v.windowNumber),
        v.windowColour,
        static_cast<quint8>((v.oePolarity ? 0x10 : 0) + (v.dataPolarity ? 0x01 : 0)),
        v.backgrounds,
        v.contentColours,
        low8(v.speed),
        static_cast<quint8>(v.latch ? 1 : 0),
        0x10,
    };
    QByteArray f(reinterpret_cast<const char*>(bytes), sizeof bytes);
    quint8 sum = 0;
    for (quint8 b : bytes)
        sum = static_cast<quint8>(sum + b);
    f.append(static_cast<char>(sum));
    return f;
}

std::optional<quint8> fieldDigit(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // The field's first byte in the window's code page.
    const QByteArray bytes = toGbk(text.left(text.front().isHighSurrogate() ? 2 : 1));
    return static_cast<quint8>(static_cast<quint8>(bytes.at(0)) - '0');
}

} // namespace winscreen
