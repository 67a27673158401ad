/*
 * Tells from the first bytes of a block which frame begins there and how long it is. recognise()
 * deals with empty input, then hands the bytes to toScreens or toTool by direction; both read the
 * first byte unchecked and rely on that. They answer TooShort while the bytes so far leave the
 * matter open, so a caller can ask again with more. No sum is tested here: a Frame result speaks
 * for the start and the length, not for the contents.
 */
#include "protocol/recognise.h"

#include "protocol/glyph.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/screenframe.h"

#include <algorithm>

namespace winscreen::frame {

namespace {

constexpr Recognised Undecided{Recognised::State::TooShort, Kind::Noise, 0};
constexpr Recognised NoFrame{Recognised::State::NoFrame, Kind::Noise, 0};

constexpr Recognised whole(Kind kind, qsizetype length) {
    return {Recognised::State::Frame, kind, length};
}
constexpr Recognised shortOf(Kind kind) {
    return {Recognised::State::TooShort, kind, 0};
}

Recognised toScreens(QByteArrayView b) {
    auto at = [&](qsizetype i) { return static_cast<quint8>(b[i]); };
    if (at(0) == Header0) {
        if (b.size() < 2) return Undecided;
        if (at(1) != Header1) return NoFrame;
        if (b.size() < 4) return Undecided;
        const quint8 command = at(3);
        if (isMessageCommand(command))
            return b.size() < 6 ? shortOf(Kind::Message)
                                : whole(Kind::Message, messageFrameLength(at(5)));
        if (command == ParametersCommand) return whole(Kind::Parameters, ParameterFrameSize);
        if (command == GlyphHeader)
            return b.size() < GlyphHeaderSize ? shortOf(Kind::Glyph)
                                              : whole(Kind::Glyph, glyphUploadLength(at(6)));
        // Four bytes reach just through the command, as an unknown command tells no length.
        return whole(Kind::UnknownCommand, 4);
    }
    if (at(0) == quint8(RadioKind0Attention) || at(0) == quint8(RadioKind0Channel)) {
        // Looked for within the longest such line only, so that a run of
        // noise is not searched to its end from every byte.
        const qsizetype end =
            b.first(std::min<qsizetype>(b.size(), RadioTextLimit + 1)).indexOf('\n');
        // Without a newline, 33 bytes are noise, while up to 32 may still become a line.
        if (end < 0) return b.size() > RadioTextLimit ? NoFrame : Undecided;
        return whole(Kind::RadioText, end + 1);
    }
    if (at(0) == RadioKind1Start) {
        // A lone 0x55 already counts as the fixed-length command; a second byte other than 0xAA
        // turns it down.
        if (b.size() >= 2 && at(1) != RadioKind1Second) return NoFrame;
        return whole(Kind::RadioKind1, radio::Kind1Size);
    }
    if (at(0) == RadioKind2Start)
        return b.size() < 2 ? shortOf(Kind::RadioKind2)
                            : whole(Kind::RadioKind2, radio::kind2Length(at(1)));
    return NoFrame;
}

Recognised toTool(QByteArrayView b) {
    auto at = [&](qsizetype i) { return static_cast<quint8>(b[i]); };
    if (at(0) == EchoStart)
        return b.size() < 3 ? shortOf(Kind::EchoFrame)
                            : whole(Kind::EchoFrame, at(EchoLengthAt) + EchoOverhead);
    // The prefix moves the length value one position on and adds one byte to the whole: a value of
    // 5 gives 12 bytes without it and 13 with it. When 0xFF is followed by something else, the
    // block goes on to the success marks.
    if (at(0) == EchoPrefix && (b.size() < 2 || at(1) == EchoStart)) {
        if (b.size() < 2) return Undecided; // 0xFF may also open a success reply
        return b.size() < 4 ? shortOf(Kind::EchoFrame)
                            : whole(Kind::EchoFrame, 1 + at(1 + EchoLengthAt) + EchoOverhead);
    }
    if (at(0) == RadioKind2Start)
        return b.size() < 2 ? shortOf(Kind::RadioReply)
                            : whole(Kind::RadioReply, radio::kind2Length(at(1)));
    // A success reply is told by its marks alone, whatever its first byte.
    if (b.size() < 2) return Undecided;
    if (at(1) != SuccessMark && at(1) != SuccessMarkOther) return NoFrame;
    if (b.size() < 3) return shortOf(Kind::SuccessReply);
    return isSuccessMark(at(1), at(2)) ? whole(Kind::SuccessReply, SuccessLength) : NoFrame;
}

} // namespace

Recognised recognise(QByteArrayView bytes, Towards towards) {
    if (bytes.isEmpty()) return Undecided;
    return towards == Towards::Screens ? toScreens(bytes) : toTool(bytes);
}

} // namespace winscreen::frame
