/*
 * Recognises, builds and prints the nine-byte success reply, and decides what a delivery of bytes
 * leads to. ReplyGatherer joins deliveries: add appends, and takeSuccess searches on from where
 * the last search stopped, removing a match with all before it. ReceiveBuffer judges one delivery
 * alone: take comes first, then echo, which works on the bytes take left. Both rest on
 * successValue; only the gatherer also asks cutShortBy whether two replies ran together.
 */
#include "protocol/reply.h"

#include <algorithm>

namespace winscreen {

std::optional<quint8> successValue(QByteArrayView reply) {
    if (reply.size() < frame::SuccessLength) return std::nullopt;
    const auto at = [&](qsizetype i) { return static_cast<quint8>(reply[i]); };
    if (!frame::isSuccessMark(at(1), at(2))) return std::nullopt;
    return at(frame::SuccessNewAddressAt);
}

Cut cutShortBy(QByteArrayView bytes) {
    const auto at = [&](qsizetype i) { return static_cast<quint8>(bytes[i]); };
    Cut cut = Cut::Whole;
    // In A0 32 B0 00 A0 32 B0 00 00 the start at p = 4 is fully known, so the first reply is cut
    // short. A byte past the end cannot rule a start out; it only leaves the answer Unknown.
    for (qsizetype p = 1; p < frame::SuccessLength && p < bytes.size(); ++p) {
        if (at(p) != frame::SuccessFirst) continue;
        const bool markKnown = p + 1 < bytes.size();
        const bool commandKnown = p + 2 < bytes.size();
        if (markKnown && at(p + 1) != frame::SuccessMark && at(p + 1) != frame::SuccessMarkOther)
            continue;
        if (commandKnown && at(p + 2) != frame::SuccessCommand) continue;
        if (markKnown && commandKnown) return Cut::CutShort;
        cut = Cut::Unknown; // a later start may still be a whole one
    }
    return cut;
}

void ReplyGatherer::add(const QByteArray& delivery, qsizetype markFrom) {
    // Set before the bytes are appended, while m_bytes.size() is still this delivery's offset:
    // with 20 gathered and markFrom 3 the mark is 23.
    if (markFrom >= 0 && markFrom < delivery.size() && m_markAt < 0)
        m_markAt = m_bytes.size() + markFrom;
    m_bytes += delivery;
    if (const qsizetype excess = m_bytes.size() - Keep; excess > 0) dropFront(excess);
}

void ReplyGatherer::dropFront(qsizetype count) {
    m_bytes.remove(0, count);
    m_searched = std::max<qsizetype>(m_searched - count, 0);
    // Clamped to 0, not -1: once the marked byte is dropped, the bytes left all came after the
    // mark.
    if (m_markAt >= 0) m_markAt = std::max<qsizetype>(m_markAt - count, 0);
}

ReplyGatherer::Search ReplyGatherer::takeSuccess(quint8 newAddress, bool quiet) {
    Search search;
    const QByteArrayView gathered(m_bytes);
    qsizetype at = m_searched;
    for (; at + frame::SuccessLength <= gathered.size(); ++at) {
        const std::optional<quint8> value = successValue(gathered.sliced(at));
        if (!value) continue;
        const Cut cut = cutShortBy(gathered.sliced(at));
        if (cut == Cut::CutShort) {
            search.cutShort << *value;
            // Goes on by one byte, not nine, so that the reply which did the cutting is found too.
            continue;
        }
        if (cut == Cut::Unknown && !quiet) {
            search.waiting = true;
            break; // looked at again when more bytes have come
        }
        if (*value == newAddress) {
            search.found = true;
            // Worked out before dropFront shifts m_markAt. A reply at 10 ends at 18, so with a
            // mark at 15 it counts as after.
            search.afterMark = m_markAt >= 0 && at + frame::SuccessLength - 1 >= m_markAt;
            dropFront(at + frame::SuccessLength);
            m_searched = 0;
            return search;
        }
        search.passedOver << *value;
    }
    m_searched = at; // the later starts wait for their ninth byte
    return search;
}

QByteArray successReply(quint8 newAddress, quint8 mark) {
    QByteArray r(frame::SuccessLength, '\0');
    r[0] = char(frame::SuccessFirst);
    r[1] = char(mark);
    r[2] = char(frame::SuccessCommand);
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
    // Cleared before the length test, so that echo after a dropped delivery finds a zero in front
    // and sends nothing.
    std::fill_n(m_bytes.begin(), 9, quint8(0));
    Delivery d;
    if (delivery.size() >= DropLength) {
        d.dropped = true;
        return d;
    }
    std::copy(delivery.begin(), delivery.end(), m_bytes.begin());
    // The first nine positions are there whatever the delivery's length:
    // those it did not reach were cleared above.
    if (const std::optional<quint8> value = successValue(
            QByteArrayView(reinterpret_cast<const char*>(m_bytes.data()), frame::SuccessLength)))
        d.success = *value;
    return d;
}

std::optional<QByteArray> ReceiveBuffer::echo() {
    if (m_bytes[0] == frame::EchoPrefix) {
        // Exactly ten positions move: position 10 keeps its value.
        for (int k = 0; k <= 9; ++k)
            m_bytes[k] = m_bytes[k + 1];
    }
    if (m_bytes[0] != frame::EchoStart) return std::nullopt;
    const int length =
        m_bytes[frame::EchoLengthAt] + frame::EchoOverhead; // at most 262, well inside the buffer
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), length);
}

} // namespace winscreen
