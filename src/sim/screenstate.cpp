#include "sim/screenstate.h"

#include "protocol/gbk.h"
#include "protocol/glyph.h"
#include "protocol/glyphlayout.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/reply.h"
#include "protocol/screenframe.h"

#include <QRandomGenerator>

namespace winscreen::sim {

namespace {

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ').toUpper()); }

Handled message(const QByteArray& bytes, ScreenState& s) {
    const std::optional<ReceivedMessage> m = readMessageFrame(bytes);
    if (!m)
        return {QStringLiteral("message frame REJECTED: wrong length or XOR check (%1)").arg(hex(bytes)), {}, false};
    if (m->address != s.address)
        return {QStringLiteral("message frame for address %1 ignored (this screen is %2)").arg(m->address).arg(s.address),
                {}, false};
    const int line = (m->command == frame::UpperStored || m->command == frame::UpperTemporary) ? 0 : 1;
    const bool temporary = m->command == frame::UpperTemporary || m->command == frame::LowerTemporary;
    LineText& t = temporary ? s.temporary[line] : s.stored[line];
    t = {m->text, m->colours, m->boardType, true};
    s.showsTemporary[line] = temporary;
    return {QStringLiteral("message %1: \"%2\" (%3 bytes), board %4, colours %5/%6, check OK")
                .arg(QLatin1String(messageLineName(m->command)), shownText(m->text))
                .arg(m->text.size())
                .arg(m->boardType)
                .arg(m->chineseColour)
                .arg(m->asciiColour),
            {}, true};
}

Handled parameters(const QByteArray& bytes, ScreenState& s) {
    const std::optional<ParameterValues> v = readParameterFrame(bytes);
    if (!v)
        return {QStringLiteral("parameter frame REJECTED: wrong sum (%1)").arg(hex(bytes)), {}, false};
    if (v->address != s.address)
        return {QStringLiteral("parameter frame for address %1 ignored (this screen is %2)").arg(v->address).arg(s.address),
                {}, false};
    const int old = s.address;
    s.address = quint8(v->newAddress);
    s.lengthDots = frame::dotsOfCells(quint8(v->textCells));
    s.windowNumber = quint8(v->windowNumber);
    s.colours = v->colours();
    s.windowColour = s.colours.window;
    s.speed = quint8(v->speed);
    s.oePolarity = v->oePolarity;
    s.dataPolarity = v->dataPolarity;
    s.latch = v->latch;
    return {QStringLiteral("parameters: address %1 -> %2, length %3 dots, window number %4 in colour %5, "
                           "backgrounds %6/%7, call colours %8/%9, speed %10, OE %11, data %12, latch %13, sum OK")
                .arg(old).arg(s.address).arg(s.lengthDots).arg(s.windowNumber).arg(s.windowColour)
                .arg(s.colours.windowBackground).arg(s.colours.contentBackground).arg(s.colours.chineseCall)
                .arg(s.colours.asciiCall).arg(s.speed).arg(int(s.oePolarity)).arg(int(s.dataPolarity))
                .arg(int(s.latch)),
            successReply(quint8(old), quint8(s.address)), true};
}

Handled glyph(const QByteArray& bytes, ScreenState& s) {
    const std::optional<GlyphHeader> h = readGlyphHeader(bytes);
    if (!h)
        return {QStringLiteral("glyph upload REJECTED: header %1").arg(hex(bytes.left(GlyphHeaderSize))), {}, false};
    if (h->address != s.address)
        return {QStringLiteral("glyph upload for address %1 ignored (this screen is %2)").arg(h->address).arg(s.address),
                {}, false};
    s.glyph = bytes.mid(GlyphHeaderSize, h->count);
    s.windowNumber = h->windowNumber;
    s.glyphColour = h->colour;
    return {QStringLiteral("glyph upload: window number %1, colour %2, %3 bytes (%4 x %4 dots), extra byte %5")
                .arg(h->windowNumber).arg(h->colour).arg(h->count).arg(glyphSideOfCount(h->count))
                .arg(hex(bytes.mid(GlyphHeaderSize + h->count, 1))),
            {}, true};
}

Handled radioText(const QByteArray& bytes, RadioModule& r) {
    if (bytes == radio::kind0Attention())
        return {QStringLiteral("radio module (kind 0): attention %^CTS"), {}, false};
    if (bytes.size() == 6 && bytes == radio::kind0Channel(quint8(bytes[3])))
        return {QStringLiteral("radio module (kind 0): channel %1%2").arg(QChar::fromLatin1(bytes[3]))
                    .arg(r.kind == 0 ? QString() : QStringLiteral(" (not a module of kind 0)")),
                {}, false};
    return {QStringLiteral("radio text not understood: %1").arg(hex(bytes)), {}, false};
}

Handled radioKind1(const QByteArray& bytes, RadioModule& r) {
    const auto n = static_cast<quint8>(bytes[4]);
    if (bytes != radio::kind1Channel(static_cast<quint8>(n + '0')))
        return {QStringLiteral("radio command (kind 1) REJECTED: %1").arg(hex(bytes)), {}, false};
    return {QStringLiteral("radio module (kind 1): channel %1, check OK%2").arg(n)
                .arg(r.kind == 1 ? QString() : QStringLiteral(" (not a module of kind 1)")),
            {}, false};
}

Handled radioKind2(const QByteArray& bytes, RadioModule& r) {
    const QByteArray data = radio::kind2Data(bytes);
    if (data.isEmpty())
        return {QStringLiteral("radio command (kind 2) REJECTED: %1").arg(hex(bytes)), {}, false};
    if (r.kind != 2)
        return {QStringLiteral("radio command (kind 2) %1 not answered: no module of kind 2").arg(hex(bytes)), {}, false};
    if (bytes == radio::kind2Query()) {
        QByteArray challenge(3, '\0');
        for (char& c : challenge)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        r.lastReplyA = radio::kind2Frame(QByteArray::fromHex("3000000000") + challenge);
        return {QStringLiteral("radio module (kind 2): query; challenge %1").arg(hex(challenge)), r.lastReplyA, false};
    }
    if (data.size() == 8 && quint8(data[0]) == 0x31) {
        const bool right = r.lastReplyA.size() >= radio::ChallengeEnd &&
                           bytes == radio::kind2Answer(r.lastReplyA, r.masks);
        return {QStringLiteral("radio module (kind 2): answer %1").arg(right ? QStringLiteral("accepted")
                                                                             : QStringLiteral("WRONG for the masks")),
                radio::kind2Frame(QByteArray::fromHex(right ? "3100" : "3101")), false};
    }
    if (data.size() == 3 && quint8(data[0]) == 0x02 && quint8(data[1]) == 0x23)
        return {QStringLiteral("radio module (kind 2): setting %1").arg(quint8(data[2])),
                radio::kind2Frame(QByteArray::fromHex("0200") + data.right(1)), false};
    return {QStringLiteral("radio command (kind 2) not understood: %1").arg(hex(bytes)), {}, false};
}

} // namespace

WindowNumberSize ScreenState::glyphSize() const {
    switch (glyphSideOfCount(static_cast<int>(glyph.size()))) {
    case 16: return WindowNumberSize::Dots16;
    case 24: return WindowNumberSize::Dots24;
    case 32: return WindowNumberSize::Round32; // round or square: the same room
    default: return WindowNumberSize::None;
    }
}

QString shownText(const QByteArray& gbk) { return fromGbk(gbk); }

Handled handleFrame(const LineFrame& f, ScreenState& screen, RadioModule& module) {
    switch (f.kind) {
    case LineFrame::Kind::Message: return message(f.bytes, screen);
    case LineFrame::Kind::Parameters: return parameters(f.bytes, screen);
    case LineFrame::Kind::Glyph: return glyph(f.bytes, screen);
    case LineFrame::Kind::RadioText: return radioText(f.bytes, module);
    case LineFrame::Kind::RadioKind1: return radioKind1(f.bytes, module);
    case LineFrame::Kind::RadioKind2: return radioKind2(f.bytes, module);
    case LineFrame::Kind::UnknownCommand:
        return {QStringLiteral("unknown command %1 ignored").arg(hex(f.bytes)), {}, false};
    case LineFrame::Kind::SuccessReply: // what screens send, never read from the tool's side
    case LineFrame::Kind::EchoFrame:
    case LineFrame::Kind::RadioReply:
    case LineFrame::Kind::Noise:
        break;
    }
    return {QStringLiteral("%1 stray bytes ignored: %2").arg(f.bytes.size()).arg(hex(f.bytes.left(32))), {}, false};
}

} // namespace winscreen::sim
