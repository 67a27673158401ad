#pragma once
// The operations on the screens, between whoever asks for them (the window,
// the command line) and the port: typed requests are built into frames by the
// protocol's own rules, written, and what comes back is interpreted. Nothing
// here shows anything: each operation returns a value or a status with a
// reason, and every block written or received is told to the observers.

#include "protocol/glyph.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/reply.h"

#include <QByteArray>
#include <QStringList>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace winscreen {

class DirectPort;
class TComm;

// Where a block went or came from.
enum class Channel {
    Component, // the serial component (TComm): every screen frame and reply
    Direct,    // the direct port of the radio module's kind 2 exchange
};
enum class Direction { Out, In };

// Told of every block written and received, in order.
class TrafficObserver {
public:
    virtual ~TrafficObserver() = default;
    virtual void traffic(Direction direction, Channel channel, const QByteArray& bytes) = 0;
};

// A glyph file read for an upload.
struct LoadedGlyph {
    enum class Status { Ok, NoFile, Unreadable };
    Status status = Status::NoFile;
    QString path;   // the file found
    QString reason; // why it could not be read
    GlyphKind kind{128, {}};
    GlyphBuffer glyph;
};

// What the kind 2 radio exchange came to.
struct RadioExchange {
    enum class Status {
        Done,       // all three commands sent; replyC is the module's last word
        NoPort,     // the direct port would not open
        Silent,     // no reply to the query: nothing more sent
        Incomplete, // a reply too short to hold the challenge: nothing more sent
    };
    Status status = Status::NoPort;
    QByteArray replyA, replyC;
    // The reply shown afterwards: reply C, or reply A when the exchange stopped there.
    QByteArray lastReply() const { return status == Status::Done ? replyC : replyA; }
};

class ScreenLink {
public:
    // The link writes through port and keeps its replies in rxBuf; both
    // outlive it (the window owns them under their own names).
    ScreenLink(TComm& port, ReceiveBuffer& rxBuf);

    // A dry run writes nothing: the blocks go to the observers alone, as
    // they would go to the line.
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }
    bool dryRun() const { return m_dryRun; }

    void addObserver(TrafficObserver* observer) { m_observers.append(observer); }
    void removeObserver(TrafficObserver* observer) { m_observers.removeAll(observer); }

    // A test text: the frame is written when it could be built (status Ok).
    MessageFrame sendMessage(const MessageRequest& request);
    // The parameter frame; the screen's success reply comes back as a delivery.
    QByteArray sendParameters(const ParameterValues& values);

    // The glyph file of a size and a window number as typed, from the folder
    // (names that ignore case as on Windows; a name that would leave the folder
    // finds nothing). Reads only a regular file of sane size.
    static LoadedGlyph loadGlyph(const QString& folder, GlyphSize size, const QString& windowNumberText);
    // The same from the first of the folders that has the file: the working
    // folder's glyphs, then those installed with the program.
    static LoadedGlyph loadGlyph(const QStringList& folders, GlyphSize size, const QString& windowNumberText);
    // Writes the glyph header and the glyph's count bytes and one more.
    void sendGlyph(quint8 address, quint8 windowNumber, quint8 colour, const LoadedGlyph& loaded);
    // The copy of the glyph's 128 bytes in copyPath; a link there is replaced,
    // anything else that is not a regular file refused. Empty when written,
    // else the reason.
    static QString writeGlyphCopy(const QString& copyPath, const LoadedGlyph& loaded);

    // A delivery of received bytes, into the reply buffer.
    ReceiveBuffer::Delivery takeReply(const QByteArray& delivery);
    // After a delivery has been handled: the buffer's 0x68 frame, if any, is
    // sent back 100 ms later by the port's own thread.
    void echoReply();
    static constexpr int EchoDelayMs = 100;

    // The radio module on the PC's port, kinds 0 and 1, through the component.
    void programKind0(quint8 channelChar); // blocks 200 ms between its two commands
    void programKind1(quint8 channelChar);
    // Kind 2 on a direct port, opened on portName at 9600 8N1 and closed again.
    RadioExchange programKind2(DirectPort& port, const QString& portName, quint8 setting,
                               const std::array<quint8, 3>& masks);
    // The direct port's reply: at most seven passes of 200 ms, returning after
    // the first pass that found bytes (a reply that begins with a zero byte
    // counts as none yet).
    QByteArray pollReply(DirectPort& port);
    bool sendDirect(DirectPort& port, const QByteArray& bytes);

private:
    void write(const QByteArray& bytes);
    void tell(Direction direction, Channel channel, const QByteArray& bytes);

    TComm& m_port;
    ReceiveBuffer& m_rxBuf;
    QList<TrafficObserver*> m_observers;
    bool m_dryRun = false;
};

} // namespace winscreen
