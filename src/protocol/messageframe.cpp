/*
 * Builds and reads the frame that carries one line of text to a screen. buildMessageFrame works
 * out the data length, pads the text, weaves in the colour bytes and closes the frame with an XOR
 * check. readMessageFrame goes the other way: it tests marks, length and check byte before
 * splitColourData takes text and colours apart. colourData and splitColourData must pair high
 * bytes by the same count, or the reader would take colours for text. The call helpers put a call
 * number into a text template.
 */
#include "protocol/messageframe.h"

#include "protocol/screenframe.h"

#include <algorithm>
#include <limits>

namespace winscreen {

int reservedCells(WindowNumberSize size, quint8 command) {
    switch (size) {
    case WindowNumberSize::Dots16:
        // A 16-dot number is drawn on the upper line only.
        return (command == frame::LowerStored || command == frame::LowerTemporary) ? 0 : 2;
    case WindowNumberSize::Dots24:
    case WindowNumberSize::Round32:
    case WindowNumberSize::Square32:
        return 4;
    case WindowNumberSize::None:
        break;
    }
    return 0;
}

// The fields are added, not masked, so each must fit its bits: a colour of 8 or more would carry
// into the field above. Board type 2 with both colours 1 gives 128 + 8 + 1 = 0x89.
quint8 attributeByte(int boardType, int chineseColour, int asciiColour) {
    return static_cast<quint8>((boardType * 64 + chineseColour * 8 + asciiColour) & 0xFF);
}

qint64 paddingCount(qint64 textBytes, qint64 width, Alignment alignment) {
    const qint64 spare = width - textBytes;
    if (spare <= 0) return 0;
    switch (alignment) {
    case Alignment::Left:
        return spare;
    case Alignment::Centre:
        // Five spare cells give 4, which padText splits 2 and 2.
        return 2 * (spare / 2); // an odd blank is dropped
    case Alignment::None:
        break;
    }
    return 0;
}

QByteArray padText(const QByteArray& text, int width, Alignment alignment) {
    const qint64 pad = paddingCount(text.size(), width, alignment);
    if (alignment == Alignment::Centre)
        return QByteArray(pad / 2, ' ') + text + QByteArray(pad / 2, ' ');
    return text + QByteArray(pad, ' ');
}

// With Chinese index 2 and ASCII index 0, the bytes 41 B0 A1 become 41 00 B0 A1 02. A low byte
// between two high ones does not reset the pair count.
QByteArray colourData(const QByteArray& paddedText, quint8 chineseIndex, quint8 asciiIndex) {
    QByteArray data;
    data.reserve(paddedText.size() * 2);
    int pair = 0; // high bytes seen so far, mod 2
    for (const char ch : paddedText) {
        const auto b = static_cast<quint8>(ch);
        data.append(ch);
        if (b >= 0x80) {
            pair = (pair + 1) % 2;
            if (pair == 0) data.append(static_cast<char>(chineseIndex));
        } else {
            data.append(static_cast<char>(asciiIndex));
        }
    }
    return data;
}

MessageFrame buildMessageFrame(const MessageRequest& r) {
    MessageFrame result;
    if (!frame::isMessageCommand(r.command)) {
        result.status = MessageFrame::Status::NotAMessageCommand;
        return result;
    }
    // The data carry the colour code less one, while the attribute byte carries the code itself.
    const quint8 chineseIndex = static_cast<quint8>(r.chineseColour - 1);
    const quint8 asciiIndex = static_cast<quint8>(r.asciiColour - 1);
    // The length is known before anything is padded: each padding blank takes
    // two bytes (itself and its colour). A screen length of two thousand
    // million dots is refused without building half a gigabyte first.
    const qint64 width = qint64(r.textCells) - r.reserved;
    // Four ASCII bytes on 16 cells with 2 reserved, aligned left, give 8 + 2 * 10 = 28.
    const qint64 length = colourData(r.text, chineseIndex, asciiIndex).size() +
                          2 * paddingCount(r.text.size(), width, r.alignment);
    // Set before the refusal so that a TooLong result still tells its length, clamped to what an
    // int can hold.
    result.dataLength = static_cast<int>(std::min<qint64>(length, std::numeric_limits<int>::max()));
    if (length > frame::MaxData) {
        result.status = MessageFrame::Status::TooLong;
        return result;
    }
    const QByteArray data = colourData(padText(r.text, r.textCells - r.reserved, r.alignment),
                                       chineseIndex, asciiIndex);

    QByteArray& f = result.bytes;
    f.reserve(data.size() + frame::Overhead);
    f.append(static_cast<char>(frame::Header0));
    f.append(static_cast<char>(frame::Header1));
    f.append(static_cast<char>(r.address));
    f.append(static_cast<char>(r.command));
    f.append(static_cast<char>(attributeByte(r.boardType, r.chineseColour, r.asciiColour)));
    f.append(static_cast<char>(data.size()));
    f.append(data);
    // The check is worked out over f before its own byte is appended.
    f.append(static_cast<char>(messageCheck(f)));
    return result;
}

quint8 messageCheck(const QByteArray& frameWithoutCheck) {
    return frameWithoutCheck.size() > 2 ? frame::xor8(QByteArrayView(frameWithoutCheck).sliced(2))
                                        : 0;
}

// The data 41 00 B0 A1 02 give the text 41 B0 A1 and the colours 00 02 02. Both outputs grow
// together, one colour entry for each text byte; a byte whose colour is missing at the end keeps
// 0.
void splitColourData(const QByteArray& data, QByteArray* text, QList<quint8>* colours) {
    text->clear();
    colours->clear();
    int pair = 0;
    qsizetype firstHalf = -1; // the first byte of a Chinese character waits for its colour
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<quint8>(data[i]);
        text->append(data[i]);
        colours->append(0);
        if (b >= 0x80) {
            pair = (pair + 1) % 2;
            if (pair == 1) {
                firstHalf = colours->size() - 1;
                continue; // no colour byte after the first half
            }
        }
        if (i + 1 < data.size()) {
            const auto colour = static_cast<quint8>(data[++i]);
            colours->back() = colour;
            // The pair's one colour byte comes after the second half, so it is also written back
            // to the first.
            if (b >= 0x80 && firstHalf >= 0) (*colours)[firstHalf] = colour;
        }
    }
}

std::optional<ReceivedMessage> readMessageFrame(const QByteArray& f) {
    // The size test comes first because the tests after it index into the frame.
    if (f.size() < frame::Overhead || static_cast<quint8>(f[0]) != frame::Header0 ||
        static_cast<quint8>(f[1]) != frame::Header1 ||
        !frame::isMessageCommand(static_cast<quint8>(f[3])))
        return std::nullopt;
    if (f.size() != frame::messageFrameLength(static_cast<quint8>(f[5])) ||
        messageCheck(f.left(f.size() - 1)) != static_cast<quint8>(f.back()))
        return std::nullopt;
    ReceivedMessage m;
    m.address = static_cast<quint8>(f[2]);
    m.command = static_cast<quint8>(f[3]);
    const auto attribute = static_cast<quint8>(f[4]);
    m.boardType = attribute >> 6;
    m.chineseColour = (attribute >> 3) & 7;
    m.asciiColour = attribute & 7;
    splitColourData(f.mid(6, static_cast<quint8>(f[5])), &m.text, &m.colours);
    return m;
}

QString callText(int callNumber) {
    // Widened first, so that adding 1000 cannot overflow an int.
    const qint64 shifted = qint64(callNumber) + 1000;
    return QStringLiteral("A") + QString::number(shifted).mid(1, 3);
}

QString fillCallTemplate(QString callTemplate, int callNumber) {
    return callTemplate.replace(QStringLiteral("@X"), callText(callNumber), Qt::CaseSensitive);
}

} // namespace winscreen
