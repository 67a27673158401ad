#pragma once
// What comes back from the screens: every delivery is shown in hexadecimal, a
// successful parameter change is announced, and frames beginning 0x68 are sent
// back. Each delivery is judged on its own bytes in the 1024-byte receive buffer.

#include "protocol/recognise.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace winscreen {

// The reply of a screen that took new parameters: A0 32 B0, its old address,
// four zero bytes, then the new address at position 8 (the value the tool
// announces in "修改成功(n)！").
QByteArray successReply(quint8 oldAddress, quint8 newAddress);

// A whole success reply within received bytes: A0, then 0x32 or 0x61, then
// 0xB0, the old address, four bytes, the new address (nine bytes in all).
struct SuccessReply {
    qsizetype at = 0; // where it begins
    quint8 oldAddress = 0, newAddress = 0;
    static constexpr int Length = frame::SuccessLength;
};
// The first success reply that begins at or after from.
std::optional<SuccessReply> findSuccessReply(const QByteArray& bytes, qsizetype from = 0);

// The bytes of successive deliveries, for whoever waits for a reply across
// them: a line may cut one reply into pieces (a radio module that packetises,
// a busy machine, a network server), each a delivery of its own. Keeps the
// latest Keep bytes.
class ReplyGatherer {
public:
    static constexpr qsizetype Keep = 256;
    void add(const QByteArray& delivery);
    // True when the bytes gathered hold a whole success reply naming
    // newAddress; it and the bytes before it are taken away.
    bool takeSuccess(quint8 newAddress);
    // The first whole success reply gathered, whatever it names; it and the
    // bytes before it are taken away.
    std::optional<SuccessReply> takeNextSuccess();
    void clear() { m_bytes.clear(); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// "回码：" and, per byte, two upper-case hexadecimal digits and a blank.
QString replyText(const QByteArray& bytes);

class ReceiveBuffer {
public:
    static constexpr int Size = 1024;
    // A delivery of this many bytes or more is dropped unseen.
    static constexpr int DropLength = 128;

    struct Delivery {
        bool dropped = false;
        // The value at position 8 when the reply reports a successful change
        // (position 1 is 0x32 or 0x61 and position 2 is 0xB0).
        std::optional<int> success;
    };

    // Clears positions 0 to 8, then copies a delivery shorter than 128 bytes
    // from position 0; positions past it keep what earlier deliveries left.
    Delivery take(const QByteArray& delivery);

    // The block to send back, if any: after a leading 0xFF has been shifted out
    // (positions 0 to 9 take the values of 1 to 10), a buffer beginning 0x68 is
    // echoed as its first (position 2) + 7 bytes, zeros and leftovers included.
    std::optional<QByteArray> echo();

    const std::array<quint8, Size>& bytes() const { return m_bytes; }

private:
    std::array<quint8, Size> m_bytes{};
};

} // namespace winscreen
