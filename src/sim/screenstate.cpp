/*
 * Applies one received frame at a time to the state of a screen or a radio module and tells the
 * caller what came of it. handleFrame picks a handler by the frame's kind; the handler turns away
 * bytes that do not parse or are meant for another address or module. Text, parameter and glyph
 * frames change the ScreenState, while a kind 2 query leaves its reply in the RadioModule for the
 * answer that follows. Nothing is sent or logged here: Handled carries the words, any reply bytes
 * and whether the picture changed.
 */
#include "sim/screenstate.h"

#include "protocol/glyph.h"
#include "protocol/glyphlayout.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/reply.h"
#include "protocol/screenframe.h"
#include "text/gbk.h"

#include <QRandomGenerator>

namespace winscreen::sim {

namespace {

QString hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

// What the screen made of a frame, after the traffic log's decode of it: the
// decode says what the frame holds, this what the screen did with it.
QString ignored(int myAddress) {
    return Sim::tr("ignored: this screen is at %1").arg(myAddress);
}

// Both checks come before the first write, so a bad or foreign frame leaves the state as it was. A
// text frame gets no reply, whatever its outcome.
Handled message(const QByteArray& bytes, ScreenState& s) {
    const std::optional<ReceivedMessage> m = readMessageFrame(bytes);
    if (!m) return {Sim::tr("REJECTED: wrong length or check, nothing shown"), {}, false};
    if (m->address != s.address) return {ignored(s.address), {}, false};
    const int line =
        (m->command == frame::UpperStored || m->command == frame::UpperTemporary) ? 0 : 1;
    const bool temporary =
        m->command == frame::UpperTemporary || m->command == frame::LowerTemporary;
    // A temporary text has its own slot and leaves the stored one intact. A stored text clears the
    // line's flag below, so it takes the place of a temporary text at once; ScreenState::shown
    // picks the slot by that flag.
    LineText& t = temporary ? s.temporary[line] : s.stored[line];
    t = {m->text, m->colours, m->boardType, true};
    s.showsTemporary[line] = temporary;
    if (temporary)
        return {line == 0 ? Sim::tr("shown on the upper line until the next text")
                          : Sim::tr("shown on the lower line until the next text"),
                {},
                true};
    return {line == 0 ? Sim::tr("stored and shown on the upper line")
                      : Sim::tr("stored and shown on the lower line"),
            {},
            true};
}

Handled parameters(const QByteArray& bytes, ScreenState& s) {
    const std::optional<ParameterValues> values = readParameterFrame(bytes);
    if (!values) return {Sim::tr("REJECTED: wrong sum, nothing changed"), {}, false};
    if (values->address != s.address) return {ignored(s.address), {}, false};
    // Kept for the log line, since the next statement overwrites the address the frame was sent
    // to.
    const int old = s.address;
    // From here on the new address counts: a screen moved from 1 to 7 ignores the next frame for
    // 1, and the success reply below is already built with 7.
    s.address = quint8(values->newAddress);
    s.lengthDots = frame::dotsOfCells(quint8(values->textCells));
    s.windowNumber = quint8(values->windowNumber);
    s.colours = values->colours();
    // The window colour is held twice, here and in colours, so the two are set together.
    s.windowColour = s.colours.window;
    s.speed = quint8(values->speed);
    s.oePolarity = values->oePolarity;
    s.dataPolarity = values->dataPolarity;
    s.latch = values->latch;
    return {Sim::tr("taken: the screen at %1 is now at %2, %3 dots long; success reply")
                .arg(old)
                .arg(s.address)
                .arg(s.lengthDots),
            successReply(quint8(s.address), s.replyMark), true};
}

Handled glyph(const QByteArray& bytes, ScreenState& s) {
    const std::optional<GlyphHeader> h = readGlyphHeader(bytes);
    if (!h) return {Sim::tr("REJECTED: bad header, no glyph taken"), {}, false};
    if (h->address != s.address) return {ignored(s.address), {}, false};
    // Only the glyph's bytes are kept, without the header; glyphSize later tells the side from
    // their number alone.
    s.glyph = bytes.mid(GlyphHeaderSize, h->count);
    // This overwrites the number set by the last parameter frame, so whichever of the two frames
    // came last decides it.
    s.windowNumber = h->windowNumber;
    s.glyphColour = h->colour;
    return {Sim::tr("taken: window number %1 in a %2 x %2 glyph")
                .arg(h->windowNumber)
                .arg(glyphSideOfCount(h->count)),
            {},
            true};
}

// Also the outcome when no module is set, as an empty optional equals no kind.
QString notThisModule(int kind) {
    return Sim::tr("no module of kind %1 here: nothing done").arg(kind);
}

Handled radioText(const QByteArray& bytes, RadioModule& r) {
    if (bytes == radio::kind0Attention())
        return {r.kind == 0 ? Sim::tr("the module listens") : notThisModule(0), {}, false};
    // The command is checked by building the expected one around its own channel byte and
    // comparing the whole. The size test comes first so that byte 3 exists when it is read.
    if (bytes.size() == 6 && bytes == radio::kind0Channel(quint8(bytes[3])))
        return {r.kind == 0 ? Sim::tr("channel %1 set").arg(QChar::fromLatin1(bytes[3]))
                            : notThisModule(0),
                {},
                false};
    return {Sim::tr("not understood"), {}, false};
}

Handled radioKind1(const QByteArray& bytes, RadioModule& r) {
    // The frame holds the channel as a number and the builder is given a digit character: 5
    // becomes '5'. Byte 4 is read without a size test, so the caller must pass at least five
    // bytes.
    const auto n = static_cast<quint8>(bytes[4]);
    if (bytes != radio::kind1Channel(static_cast<quint8>(n + '0')))
        return {Sim::tr("REJECTED: not a channel command"), {}, false};
    return {r.kind == 1 ? Sim::tr("channel %1 set").arg(n) : notThisModule(1), {}, false};
}

Handled radioKind2(const QByteArray& bytes, RadioModule& r) {
    const QByteArray data = radio::kind2Data(bytes);
    if (data.isEmpty()) return {Sim::tr("REJECTED: wrong frame or check"), {}, false};
    if (r.kind != 2) return {notThisModule(2), {}, false};
    if (bytes == radio::kind2Query()) {
        QByteArray challenge(3, '\0');
        for (char& c : challenge)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        // The whole reply is kept, not just the challenge, because the expected answer is worked
        // out from it. A new query replaces it, so an answer is held against the latest challenge.
        r.lastReplyA = radio::kind2QueryReply(challenge);
        return {Sim::tr("query; challenge %1").arg(hex(challenge)), r.lastReplyA, false};
    }
    if (radio::isKind2AnswerData(data)) {
        // Without an earlier query lastReplyA is too short, and the size test settles the result
        // before an answer is computed from it. Right or wrong, a reply goes back that tells
        // which.
        const bool right = r.lastReplyA.size() >= radio::ChallengeEnd &&
                           bytes == radio::kind2Answer(r.lastReplyA, r.masks);
        return {right ? Sim::tr("answer accepted") : Sim::tr("answer WRONG for the masks"),
                radio::kind2AnswerReply(right), false};
    }
    if (radio::isKind2SettingData(data))
        return {Sim::tr("setting %1 taken").arg(quint8(data[2])),
                radio::kind2SettingReply(quint8(data[2])), false};
    return {Sim::tr("not understood"), {}, false};
}

} // namespace

// The side follows from the byte count at one bit a dot: 32 bytes are 256 dots, 16 x 16; 72 bytes
// are 24 x 24; 128 bytes are 32 x 32.
WindowNumberSize ScreenState::glyphSize() const {
    switch (glyphSideOfCount(static_cast<int>(glyph.size()))) {
    case 16:
        return WindowNumberSize::Dots16;
    case 24:
        return WindowNumberSize::Dots24;
    case 32:
        return WindowNumberSize::Round32; // round or square: the same room
    default:
        return WindowNumberSize::None;
    }
}

QString shownText(const QByteArray& gbk) {
    return fromGbk(gbk);
}

Handled handleFrame(const LineFrame& f, ScreenState& screen, RadioModule& module) {
    // There is no default label, so a compiler that warns of unhandled enum values points out a
    // new kind; until it has a case, it is answered as stray bytes.
    switch (f.kind) {
    case LineFrame::Kind::Message:
        return message(f.bytes, screen);
    case LineFrame::Kind::Parameters:
        return parameters(f.bytes, screen);
    case LineFrame::Kind::Glyph:
        return glyph(f.bytes, screen);
    case LineFrame::Kind::RadioText:
        return radioText(f.bytes, module);
    case LineFrame::Kind::RadioKind1:
        return radioKind1(f.bytes, module);
    case LineFrame::Kind::RadioKind2:
        return radioKind2(f.bytes, module);
    case LineFrame::Kind::UnknownCommand:
        return {Sim::tr("unknown command, ignored"), {}, false};
    case LineFrame::Kind::SuccessReply: // what screens send, never read from the tool's side
    case LineFrame::Kind::EchoFrame:
    case LineFrame::Kind::RadioReply:
    case LineFrame::Kind::Noise:
        break;
    }
    return {Sim::tr("stray bytes, ignored"), {}, false};
}

} // namespace winscreen::sim
