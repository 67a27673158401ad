#pragma once
// What comes back from the screens: every delivery is shown in hexadecimal, a
// successful parameter change is announced, and frames beginning 0x68 are sent
// back. Each delivery is judged on its own bytes in the 1024-byte receive buffer.

#include "protocol/recognise.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace winscreen {

// The reply of a screen that took new parameters, as the screens send it:
// A0, the mark (0x32, or 0x61 in the other form), B0, five zero bytes, then
// the new address at position 8.
QByteArray successReply(quint8 newAddress, quint8 mark = frame::SuccessMark);

// The value a success reply shows (position 8, the screen's new address) when
// the bytes from position 0 are one: positions 1 and 2 hold the marks. Only
// those three positions are read; fewer than nine bytes are no whole reply.
// The window's "修改成功(n)！" and the command line's confirmation both ask it.
std::optional<quint8> successValue(QByteArrayView reply);

// Whether a success reply at the start of bytes was cut short by another
// reply: another reply's start (A0, a mark, B0) stands at one of its
// positions 1 to 8, the bytes after its nine counting for the start's later
// bytes. A reply that lost its end to a faulty line is followed by the next
// one, whose first bytes then fill the nine positions: two pieces, no
// reply. Unknown when such a start may stand there but the bytes that would
// tell have not come yet (A0 at position 8 and nothing after: a reply naming
// 160, or a cut one).
enum class Cut { Whole, CutShort, Unknown };
Cut cutShortBy(QByteArrayView bytes);

// The bytes of successive deliveries, for whoever waits for a reply across
// them: a line may cut one reply into pieces (a radio module that packetises,
// a busy machine, a network server), each a delivery of its own. Keeps the
// latest Keep bytes. One reply confirms, never pieces of several.
class ReplyGatherer {
public:
    static constexpr qsizetype Keep = 256;
    // markFrom, when 0 or more, is where in this delivery the bytes begin
    // that came after the point marked (a frame sent to another address);
    // the first mark given holds until clear().
    void add(const QByteArray& delivery, qsizetype markFrom = -1);

    struct Search {
        bool found = false;       // a success reply naming the address came
        bool afterMark = false;   // with found: a byte of it came after the mark
        bool waiting = false;     // a reply may still prove cut short: more bytes, or quiet, tell
        QList<quint8> passedOver; // the values of the other success replies seen, in order
        QList<quint8> cutShort;   // the values of the replies cut short by another, in order
    };
    // Looks through the bytes gathered for a whole success reply (any start
    // whose positions 1 and 2 hold the marks) naming newAddress: when there
    // is one, it and the bytes before it are taken away. Every start is
    // looked at once: a reply passed over (or cut short) is told once, and
    // the bytes after its start are still searched, so that noise holding
    // the marks cannot hide a true reply behind it. A reply whose end may
    // begin another stops the search (waiting) until more bytes come, or
    // until quiet says that none will: then it is whole.
    Search takeSuccess(quint8 newAddress, bool quiet = false);
    void clear() {
        m_bytes.clear();
        m_searched = 0;
        m_markAt = -1;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    void dropFront(qsizetype count);

    QByteArray m_bytes;
    qsizetype m_searched = 0; // starts before this one have been looked at
    qsizetype m_markAt = -1;  // the first byte after the mark; -1 none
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
        // (successValue of the buffer's first nine positions).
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
