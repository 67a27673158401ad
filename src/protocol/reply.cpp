#include "protocol/reply.h"

#include <algorithm>

namespace winscreen {

namespace {
// Position 1 of a success reply (0x32 or 0x61) and position 2.
constexpr quint8 SuccessMark = 0x32, SuccessMarkOther = 0x61, SuccessCommand = 0xB0;
constexpr int SuccessValueAt = 8;
} // namespace

QByteArray successReply(quint8 oldAddress, quint8 newAddress) {
    QByteArray r(SuccessValueAt + 1, '\0');
    r[0] = char(0xA0);
    r[1] = char(SuccessMark);
    r[2] = char(SuccessCommand);
    r[3] = char(oldAddress);
    r[SuccessValueAt] = char(newAddress);
    return r;
}

QString replyText(const QByteArray& bytes) {
    QString text = QStringLiteral("回码：");
    text.reserve(text.size() + bytes.size() * 3);
    for (const char b : bytes)
        text += QStringLiteral("%1 ").arg(static_cast<quint8>(b), 2, 16, QChar(u'0')).toUpper();
    return text;
}

ReceiveBuffer::Delivery ReceiveBuffer::take(const QByteArray& delivery) {
    std::fill_n(m_bytes.begin(), 9, quint8(0));
    Delivery d;
    if (delivery.size() >= DropLength) {
        d.dropped = true;
        return d;
    }
    std::copy(delivery.begin(), delivery.end(), m_bytes.begin());
    if ((m_bytes[1] == SuccessMark || m_bytes[1] == SuccessMarkOther) && m_bytes[2] == SuccessCommand)
        d.success = m_bytes[SuccessValueAt];
    return d;
}

std::optional<QByteArray> ReceiveBuffer::echo() {
    if (m_bytes[0] == 0xFF) {
        // Exactly ten positions move: position 10 keeps its value.
        for (int k = 0; k <= 9; ++k)
            m_bytes[k] = m_bytes[k + 1];
    }
    if (m_bytes[0] != 0x68)
        return std::nullopt;
    const int length = m_bytes[2] + 7; // at most 262, well inside the buffer
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), length);
}

} // namespace winscreen
