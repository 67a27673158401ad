#pragma once
// The operations on the screens, between whoever asks for them (the window,
// the command line) and the port: typed requests are built into frames by the
// protocol's own rules, written, and what comes back is interpreted. Nothing
// here shows anything: each operation returns a value or a status with a
// reason, and every block written or received is told to the observers.

#include "files/safefile.h"
#include "link/observers.h"
#include "protocol/glyph.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/reply.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace winscreen {

class TComm;

// A glyph file read for an upload.
struct LoadedGlyph {
    enum class Status { Ok, NoFile, Unreadable };
    Status status = Status::NoFile;
    QString path;   // the file found
    QString reason; // why it could not be read
    GlyphKind kind{128, {}};
    GlyphBuffer glyph;
};

class ScreenLink {
public:
    // The link writes through port (which outlives it) and keeps the latest
    // reply in its receive buffer.
    explicit ScreenLink(TComm& port);
    const ReceiveBuffer& replyBuffer() const { return m_rxBuf; }

    // A dry run writes nothing: the blocks go to the observers alone, as
    // they would go to the line.
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }
    bool dryRun() const { return m_dryRun; }

    void addObserver(TrafficObserver* observer) { m_observers.add(observer); }
    void removeObserver(TrafficObserver* observer) { m_observers.remove(observer); }
    TrafficObservers& observers() { return m_observers; }

    // A test text: the frame is written when it could be built (status Ok).
    MessageFrame sendMessage(const MessageRequest& request);
    // A test text's frame built earlier: written when its status is Ok.
    void sendMessageFrame(const MessageFrame& frame);
    // The parameter frame; the screen's success reply comes back as a delivery.
    QByteArray sendParameters(const ParameterValues& values);

    // The glyph file of a size and a window number as typed, from the folder
    // (names that ignore case as on Windows; a name that would leave the folder
    // finds nothing). Reads only a regular file of sane size.
    static LoadedGlyph loadGlyph(const QString& folder, GlyphSize size,
                                 const QString& windowNumberText);
    // The same from the first of the folders that has the file: the working
    // folder's glyphs, then those installed with the program.
    static LoadedGlyph loadGlyph(const QStringList& folders, GlyphSize size,
                                 const QString& windowNumberText);
    // Writes the glyph header and the glyph's count bytes and one more.
    void sendGlyph(quint8 address, quint8 windowNumber, quint8 colour, const LoadedGlyph& loaded);
    // The copy of the glyph's 128 bytes in copyPath; a link there is replaced,
    // anything else that is not a regular file refused.
    static FileWrite writeGlyphCopy(const QString& copyPath, const LoadedGlyph& loaded);

    // A delivery of received bytes, into the reply buffer.
    ReceiveBuffer::Delivery takeReply(const QByteArray& delivery);
    // After a delivery has been handled: the buffer's 0x68 frame, if any, is
    // sent back 100 ms later by the port's own thread.
    void echoReply();
    static constexpr int EchoDelayMs = 100;

    // The radio module on the PC's port, kinds 0 and 1, through the component.
    void programKind0(quint8 channelChar); // blocks 200 ms between its two commands
    void programKind1(quint8 channelChar);
    // Kind 2 speaks on a direct port instead: see RadioExchange.

private:
    void write(const QByteArray& bytes);
    void tell(Direction direction, Channel channel, const QByteArray& bytes);

    TComm& m_port;
    ReceiveBuffer m_rxBuf;
    TrafficObservers m_observers;
    bool m_dryRun = false;
};

} // namespace winscreen
