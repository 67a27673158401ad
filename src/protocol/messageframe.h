#pragma once
// The message frame: a test text for one line of a screen, padded to the width
// of the line, with a colour byte after every character and an XOR check byte.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace winscreen {

enum class Alignment { Left, Centre, None };

// The window number shown at the head of a line: none, 16 dots (upper line
// only), 24 dots, 32 dots round, 32 dots square.
enum class WindowNumberSize { None, Dots16, Dots24, Round32, Square32 };

// Cells kept free at the head of the line for the window number: a 16-dot one
// (drawn on the upper line only) keeps 2 cells on the upper line, the larger
// ones 4 cells on both lines.
int reservedCells(WindowNumberSize size, quint8 command);

// The attribute byte: board type in bits 7-6, Chinese colour in 5-3, ASCII colour in 2-0.
quint8 attributeByte(int boardType, int chineseColour, int asciiColour);

// Pads GBK text bytes to width cells: on the right (Left), half on each side
// (Centre; an odd remainder leaves the line one cell short) or not at all (None).
// A text of width bytes or more is returned unchanged, never cut.
QByteArray padText(const QByteArray& text, int width, Alignment alignment);
// The blanks that padText adds to a text of textBytes for a line of width bytes.
qint64 paddingCount(qint64 textBytes, qint64 width, Alignment alignment);

// Data bytes of a message: every byte below 0x80 is followed by the ASCII colour
// index; bytes of 0x80 and above are counted in pairs and every second one is
// followed by the Chinese colour index (a lone trailing high byte gets none).
QByteArray colourData(const QByteArray& paddedText, quint8 chineseIndex, quint8 asciiIndex);

struct MessageRequest {
    quint8 address = 0;
    quint8 command = 0;
    int boardType = 2;     // 2 dual-colour, 3 full-colour
    int chineseColour = 1; // colour codes 1..7
    int asciiColour = 1;
    int textCells = 16; // screen length in dots div 8
    int reserved = 0;   // cells kept for the window number
    Alignment alignment = Alignment::Left;
    QByteArray text; // GBK bytes
};

struct MessageFrame {
    enum class Status { Ok, NotAMessageCommand, TooLong };
    Status status = Status::Ok;
    QByteArray bytes;   // the whole frame when Ok
    int dataLength = 0; // N, also when TooLong
};

// Builds the whole frame. A command outside 0xA2..0xA5 builds nothing; data
// longer than 255 bytes (the length byte's limit) is refused, never cut.
MessageFrame buildMessageFrame(const MessageRequest& request);

// The check byte of a message frame: the XOR of every byte from the address
// on (the two header bytes left out), over the frame without its check byte.
quint8 messageCheck(const QByteArray& frameWithoutCheck);

// A message frame as a screen reads it.
struct ReceivedMessage {
    quint8 address = 0;
    quint8 command = 0;
    int boardType = 0;
    int chineseColour = 0, asciiColour = 0; // colour codes of the attribute byte
    QByteArray text;                        // the padded text, GBK bytes
    QList<quint8> colours;                  // the colour index of each text byte
};

// Reads the data bytes back into text and colours (the reverse of colourData).
void splitColourData(const QByteArray& data, QByteArray* text, QList<quint8>* colours);

// The whole frame A0 90 ... check, with a true check byte; nullopt otherwise.
std::optional<ReceivedMessage> readMessageFrame(const QByteArray& frame);

// "A" and three digits numbering a call: the 2nd to 4th characters of the
// decimal text of callNumber + 1000 (1 gives "A001", 1000 gives "A000").
QString callText(int callNumber);

// The call template with every "@X" (exact case) replaced by callText(callNumber).
QString fillCallTemplate(QString callTemplate, int callNumber);

} // namespace winscreen
