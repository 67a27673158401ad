#include "protocol/reply.h"

#include <algorithm>

namespace winscreen {

namespace {
// Position 1 of a success reply (0x32 or 0x61) and position 2.
constexpr quint8 SuccessMark = 0x32, SuccessMarkOther = 0x61, SuccessCommand = 0xB0;
constexpr int SuccessValueAt = 8;
constexpr quint8 SuccessFirst = 0xA0;

// Position 1 and 2 of a reply that reports a successful change.
bool successMarks(quint8 at1, quint8 at2) {
    return (at1 == SuccessMark || at1 == SuccessMarkOther) && at2 == SuccessCommand;
}
} // namespace

std::optional<SuccessReply> findSuccessReply(const QByteArray& bytes, qsizetype from) {
    const auto b = [&](qsizetype i) { return static_cast<quint8>(bytes[i]); };
    for (qsizetype i = std::max<qsizetype>(from, 0); i + SuccessReply::Length <= bytes.size(); ++i)
        if (b(i) == SuccessFirst && successMarks(b(i + 1), b(i + 2)))
            return SuccessReply{i, b(i + 3), b(i + SuccessValueAt)};
    return std::nullopt;
}

void ReplyGatherer::add(const QByteArray& delivery) {
    m_bytes += delivery;
    if (m_bytes.size() > Keep)
        m_bytes.remove(0, m_bytes.size() - Keep);
}

bool ReplyGatherer::takeSuccess(quint8 newAddress) {
    for (auto r = findSuccessReply(m_bytes); r; r = findSuccessReply(m_bytes, r->at + 1))
        if (r->newAddress == newAddress) {
            m_bytes.remove(0, r->at + SuccessReply::Length);
            return true;
        }
    return false;
}

QByteArray successReply(quint8 oldAddress, quint8 newAddress) {
    QByteArray r(SuccessValueAt + 1, '\0');
    r[0] = char(SuccessFirst);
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
    if (successMarks(m_bytes[1], m_bytes[2]))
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
