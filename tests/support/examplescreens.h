#pragma once
// Screens on a pseudo-terminal that answer as the screens in the field do, and
// nothing more: a parameter frame (A0 90 <address> B1 …, 17 bytes, its sum
// right) for one of their addresses is answered, a while later, with
// A0 <mark> B0 00 00 00 00 00 <new address>, and the screen moves to its new
// address. No other frame is answered. Written from the bytes alone, apart
// from the simulator and the tool's own frame reader, so that a test against
// it judges how the tool reads a screen, not how it reads its own simulator.

#include "support/pty.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace winscreen::test {

class ExampleScreens : public QObject {
public:
    static constexpr int FrameSize = 17;

    // Screens at these addresses; each answers with the mark given (0x32, or
    // 0x61 in the other form) replyAfterMs after the frame came.
    explicit ExampleScreens(const QList<int>& addresses, quint8 mark = 0x32, int replyAfterMs = 30)
        : m_addresses(addresses)
        , m_mark(mark)
        , m_replyAfterMs(replyAfterMs) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readLine(); });
    }
    QString port() const { return m_pty.slavePath(); }
    // Where each screen is now, in the order given.
    QList<int> addresses() const { return m_addresses; }
    // The parameter frames taken, as they came, and the replies written.
    QList<QByteArray> frames;
    QList<QByteArray> replies;
    // A line that loses each reply's end: only its first bytes arrive (0: whole).
    int cutRepliesAfter = 0;

private:
    void readLine() {
        char b[512];
        ssize_t n = 0;
        while ((n = ::read(m_pty.masterFd(), b, sizeof b)) > 0)
            m_in.append(b, n);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            m_notifier.setEnabled(false); // the tool closed its end
        for (;;) {
            const qsizetype at = m_in.indexOf(QByteArray::fromHex("A090"));
            if (at < 0) {
                m_in = m_in.right(1); // A0 may begin the next frame
                return;
            }
            if (m_in.size() - at < 4) return;
            if (quint8(m_in[at + 3]) != 0xB1) { // a text or a glyph: not answered
                m_in.remove(0, at + 1);
                continue;
            }
            if (m_in.size() - at < FrameSize) return;
            const QByteArray frame = m_in.mid(at, FrameSize);
            int sum = 0;
            for (int i = 0; i < FrameSize - 1; ++i)
                sum += quint8(frame[i]);
            if (quint8(sum) != quint8(frame[FrameSize - 1])) {
                m_in.remove(0, at + 1);
                continue;
            }
            m_in.remove(0, at + FrameSize);
            frames << frame;
            take(frame);
        }
    }
    void take(const QByteArray& frame) {
        const int address = quint8(frame[2]), newAddress = quint8(frame[6]);
        const qsizetype screen = m_addresses.indexOf(address);
        if (screen < 0) return;
        m_addresses[screen] = newAddress;
        QByteArray reply = QByteArray::fromHex("A0 00 B0 00 00 00 00 00 00");
        reply[1] = char(m_mark);
        reply[8] = char(newAddress);
        if (cutRepliesAfter > 0) reply.truncate(cutRepliesAfter);
        QTimer::singleShot(m_replyAfterMs, this, [this, reply] {
            if (m_pty.isOpen()) {
                m_pty.write(reply);
                replies << reply;
            }
        });
    }

    PtyPair m_pty;
    QSocketNotifier m_notifier{m_pty.masterFd(), QSocketNotifier::Read};
    QByteArray m_in;
    QList<int> m_addresses;
    quint8 m_mark;
    int m_replyAfterMs;
};

} // namespace winscreen::test
