#pragma once
// What a block on the line is, from its first bytes: the one place that knows
// which bytes begin which frame and how long it is, in both directions. The
// simulator splits what it receives by it, the traffic log names blocks by it,
// and what it says of a success reply is what the window reads (reply.h).

#include <QByteArrayView>
#include <QtGlobal>

namespace winscreen::frame {

// The bytes that begin the frames other than the screen frames (A0 90, see
// screenframe.h).
constexpr quint8 RadioKind1Start = 0x55, RadioKind1Second = 0xAA;  // kind 1 channel command
constexpr quint8 RadioKind2Start = 0x6C;                           // kind 2 commands and replies
constexpr char RadioKind0Attention = '%', RadioKind0Channel = 'X'; // "%^CTS", "XD:n" lines
constexpr int RadioTextLimit = 32;                                 // those lines are short
constexpr quint8 EchoStart = 0x68;  // a screen's frame that the tool sends back
constexpr quint8 EchoPrefix = 0xFF; // may stand before it
constexpr int EchoLengthAt = 2,
              EchoOverhead = 7; // sent back: the value at position 2, plus 7 bytes
// A success reply, the screen's word that it took new parameters: nine bytes
// whose position 1 is 0x32 or 0x61 and position 2 is 0xB0 (the marks), and
// whose position 8 is the value the tool shows, the screen's new address.
// Positions 0 and 3 to 7 carry nothing the tool reads: the screens answer
// A0 32 B0 00 00 00 00 00 <new address>.
constexpr quint8 SuccessFirst = 0xA0, SuccessMark = 0x32, SuccessMarkOther = 0x61,
                 SuccessCommand = 0xB0;
constexpr int SuccessLength = 9;
constexpr int SuccessNewAddressAt = 8;

// The one test of a success reply, for the window's "修改成功" and the
// command line's confirmation alike: the marks at positions 1 and 2.
constexpr bool isSuccessMark(quint8 at1, quint8 at2) {
    return (at1 == SuccessMark || at1 == SuccessMarkOther) && at2 == SuccessCommand;
}

enum class Kind {
    // What the tool sends: to the screens, and to the radio module.
    Message,
    Parameters,
    Glyph, // the header; its length covers the glyph block after it
    UnknownCommand,
    RadioText,
    RadioKind1,
    RadioKind2,
    // What comes back to the tool.
    SuccessReply,
    EchoFrame, // from its first byte 0x68, or 0xFF 0x68
    RadioReply,
    Noise,
};

// Which way the bytes go: they are read by what that side sends.
enum class Towards { Screens, Tool };

struct Recognised {
    enum class State {
        Frame,    // a frame of this kind and length begins here (whether or not so many bytes have
                  // come yet)
        TooShort, // too few bytes to tell its length, or whether a frame begins here
        NoFrame,  // no frame begins here: noise
    };
    State state = State::NoFrame;
    Kind kind = Kind::Noise; // with TooShort, the kind when it is known already
    qsizetype length = 0;    // with Frame
    bool isFrame() const { return state == State::Frame; }
};

Recognised recognise(QByteArrayView bytes, Towards towards);

} // namespace winscreen::frame
