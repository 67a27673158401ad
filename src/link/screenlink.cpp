#include "link/screenlink.h"

#include "files/safefile.h"
#include "protocol/radiocommands.h"
#include "serial/pause.h"
#include "serial/tcomm.h"

#include <QDir>
#include <QFileInfo>

namespace winscreen {

namespace {

// A glyph file holds 130 values at most, about a kilobyte of text.
constexpr qint64 MaxGlyphFileBytes = 64 * 1024;

// The glyph folder's file of that name; names are matched without regard to
// case when the exact one is not there (glyph sets are made on Windows).
QString findGlyphFile(const QString& folder, const QString& fileName) {
    // The window number is part of the name: it may not lead out of the folder.
    if (fileName.contains(u'/') || fileName.contains(u'\\') ||
        fileName.contains(QStringLiteral("..")))
        return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(fileName)).isFile()) return dir.filePath(fileName);
    QStringList matches;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) matches << entry;
    return matches.size() == 1 ? dir.filePath(matches.front()) : QString();
}

} // namespace

ScreenLink::ScreenLink(TComm& port)
    : m_port(port) {}

void ScreenLink::tell(Direction direction, Channel channel, const QByteArray& bytes) {
    m_observers.tell(direction, channel, bytes);
}

void ScreenLink::write(const QByteArray& bytes) {
    // Unchecked, as every write to the line: a closed port loses the frame.
    if (m_dryRun || m_port.writeCommData(bytes)) tell(Direction::Out, Channel::Component, bytes);
}

MessageFrame ScreenLink::sendMessage(const MessageRequest& request) {
    const MessageFrame frame = buildMessageFrame(request);
    sendMessageFrame(frame);
    return frame;
}

void ScreenLink::sendMessageFrame(const MessageFrame& frame) {
    if (frame.status == MessageFrame::Status::Ok) write(frame.bytes);
}

QByteArray ScreenLink::sendParameters(const ParameterValues& values) {
    const QByteArray frame = buildParameterFrame(values);
    write(frame);
    return frame;
}

LoadedGlyph ScreenLink::loadGlyph(const QStringList& folders, GlyphSize size,
                                  const QString& windowNumberText) {
    LoadedGlyph loaded;
    loaded.kind = glyphKind(size, windowNumberText);
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        loaded = loadGlyph(folder, size, windowNumberText);
        if (loaded.status != LoadedGlyph::Status::NoFile) break;
    }
    return loaded;
}

LoadedGlyph ScreenLink::loadGlyph(const QString& folder, GlyphSize size,
                                  const QString& windowNumberText) {
    LoadedGlyph loaded;
    loaded.kind = glyphKind(size, windowNumberText);
    loaded.path = findGlyphFile(folder, loaded.kind.fileName);
    if (loaded.path.isEmpty()) return loaded;
    const FileRead file = readRegularFile(loaded.path, MaxGlyphFileBytes);
    if (!file.ok()) {
        loaded.status = LoadedGlyph::Status::Unreadable;
        loaded.reason = file.reason;
        return loaded;
    }
    loaded.glyph.parseText(file.bytes);
    loaded.status = LoadedGlyph::Status::Ok;
    return loaded;
}

void ScreenLink::sendGlyph(quint8 address, quint8 windowNumber, quint8 colour,
                           const LoadedGlyph& loaded) {
    const auto& bytes = loaded.glyph.bytes();
    write(glyphHeader(address, windowNumber, colour, loaded.kind.count));
    write(glyphBlock(bytes, loaded.kind.count));
}

FileWrite ScreenLink::writeGlyphCopy(const QString& copyPath, const LoadedGlyph& loaded) {
    WriteOptions options;
    options.followLinks = false; // a link in its place is replaced, its target never written
    return replaceFile(copyPath, glyphCopy(loaded.glyph.bytes()), options);
}

ReceiveBuffer::Delivery ScreenLink::takeReply(const QByteArray& delivery) {
    tell(Direction::In, Channel::Component, delivery);
    return m_rxBuf.take(delivery);
}

void ScreenLink::echoReply() {
    if (const std::optional<QByteArray> block = m_rxBuf.echo())
        if (m_port.writeCommDataAfter(*block, EchoDelayMs))
            tell(Direction::Out, Channel::Component, *block);
}

void ScreenLink::programKind0(quint8 channelChar) {
    m_port.setParity(0);
    write(radio::kind0Attention());
    blockingPause(200); // the module needs the pause between the two commands
    m_port.setParity(0);
    write(radio::kind0Channel(channelChar));
}

void ScreenLink::programKind1(quint8 channelChar) {
    m_port.setParity(0);
    write(radio::kind1Channel(channelChar));
}

} // namespace winscreen
