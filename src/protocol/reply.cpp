#include "protocol/reply.h"

#include <algorithm>

namespace winscreen {

std::optional<SuccessReply> findSuccessReply(const QByteArray& bytes, qsizetype from) {
    const auto b = [&](qsizetype i) { return static_cast<quint8>(bytes[i]); };
    for (qsizetype i = std::max<qsizetype>(from, 0); i + SuccessReply::Length <= bytes.size(); ++i)
        if (const frame::Recognised r = frame::recognise(QByteArrayView(bytes).sliced(i), frame::Towards::Tool);
            r.isFrame() && r.kind == frame::Kind::SuccessReply)
            return SuccessReply{i, b(i + 3), b(i + frame::SuccessNewAddressAt)};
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

std::optional<SuccessReply> ReplyGatherer::takeNextSuccess() {
    const std::optional<SuccessReply> r = findSuccessReply(m_bytes);
    if (r)
        m_bytes.remove(0, r->at + SuccessReply::Length);
    return r;
}

QByteArray successReply(quint8 oldAddress, quint8 newAddress) {
    QByteArray r(frame::SuccessLength, '\0');
    r[0] = char(frame::SuccessFirst);
    r[1] = char(frame::SuccessMark);
    r[2] = char(frame::SuccessCommand);
    r[3] = char(oldAddress);
    r[frame::SuccessNewAddressAt] = char(newAddress);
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
    if (frame::isSuccessMark(m_bytes[1], m_bytes[2]))
        d.success = m_bytes[frame::SuccessNewAddressAt];
    return d;
}

std::optional<QByteArray> ReceiveBuffer::echo() {
    if (m_bytes[0] == frame::EchoPrefix) {
        // Exactly ten positions move: position 10 keeps its value.
        for (int k = 0; k <= 9; ++k)
            m_bytes[k] = m_bytes[k + 1];
    }
    if (m_bytes[0] != frame::EchoStart)
        return std::nullopt;
    const int length = m_bytes[frame::EchoLengthAt] + frame::EchoOverhead; // at most 262, well inside the buffer
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), length);
}

} // namespace winscreen
