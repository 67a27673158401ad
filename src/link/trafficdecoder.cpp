/*
 * Turns one block of bytes into a log entry: its kind, one translated line saying what it is, and
 * the text forms for the log, a window and CSV. decode first settles from direction and side
 * whether the block holds replies, which go to replies, or something meant for the screens, which
 * passes the glyph block check, then frame::recognise, then a helper for its kind. The size of the
 * glyph block that a bare header announces is the one state kept between calls, so blocks must be
 * decoded in the order they travelled, without mixing two lines in one decoder.
 */
#include "link/trafficdecoder.h"

#include "sheets/csv.h"

#include "protocol/glyph.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/recognise.h"
#include "protocol/reply.h"
#include "protocol/screenframe.h"
#include "text/gbk.h"

namespace winscreen {

namespace {

QString hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

// Which line and how a test text is kept, in the log's language.
QString lineName(quint8 command) {
    switch (command) {
    case frame::UpperStored:
        return TrafficDecoder::tr("upper line, stored");
    case frame::UpperTemporary:
        return TrafficDecoder::tr("upper line, temporary");
    case frame::LowerStored:
        return TrafficDecoder::tr("lower line, stored");
    case frame::LowerTemporary:
        return TrafficDecoder::tr("lower line, temporary");
    // Takes in other values too, since message passes on the raw command byte when
    // readMessageFrame has refused the frame.
    default:
        return TrafficDecoder::tr("no line");
    }
}

// For a refused frame, bytes 2, 3 and 5 are read without a size test, so the caller must pass at
// least 6 bytes, as decode does.
QString message(const QByteArray& f) {
    const auto at = [&](int i) { return static_cast<quint8>(f[i]); };
    if (const std::optional<ReceivedMessage> m = readMessageFrame(f))
        return TrafficDecoder::tr("message %1 to %2: \"%3\", board %4, colours %5/%6, check OK")
            .arg(lineName(m->command))
            .arg(m->address)
            .arg(fromGbk(m->text).trimmed())
            .arg(m->boardType)
            .arg(m->chineseColour)
            .arg(m->asciiColour);
    // The length byte agrees with the size here, so the refusal is put down to the check byte. The
    // last byte is set against messageCheck over the bytes before it, both shown as two hex digits
    // (10 reads as 0a).
    if (f.size() == frame::messageFrameLength(at(5)))
        return TrafficDecoder::tr("message %1 to %2: check WRONG (is %3, should be %4)")
            .arg(lineName(at(3)))
            .arg(at(2))
            .arg(at(int(f.size()) - 1), 2, 16, QChar(u'0'))
            .arg(messageCheck(f.left(f.size() - 1)), 2, 16, QChar(u'0'));
    return TrafficDecoder::tr("message %1 to %2: length WRONG (%3 bytes, the length byte says %4)")
        .arg(lineName(at(3)))
        .arg(at(2))
        .arg(f.size())
        .arg(at(5));
}

// Needs at least 3 bytes, because the WRONG line still reads the address from byte 2.
QString parameters(const QByteArray& f) {
    if (const std::optional<ParameterValues> v = readParameterFrame(f)) {
        const ColourDigits c = v->colours();
        return TrafficDecoder::tr(
                   "parameters to %1: new address %2, %3 dots, window %4 in colour %5, call "
                   "colours %6/%7, "
                   "backgrounds %8/%9, speed %10, OE %11, data %12, latch %13, sum OK")
            .arg(v->address)
            .arg(v->newAddress)
            .arg(frame::dotsOfCells(v->textCells))
            .arg(v->windowNumber)
            .arg(c.window)
            .arg(c.chineseCall)
            .arg(c.asciiCall)
            .arg(c.windowBackground)
            .arg(c.contentBackground)
            .arg(v->speed)
            .arg(int(v->oePolarity))
            .arg(int(v->dataPolarity))
            .arg(int(v->latch));
    }
    // readParameterFrame gives no reason when it refuses a frame, so a bad sum and a bad length
    // share this line; the byte count helps to tell them apart.
    return TrafficDecoder::tr("parameters to %1: sum WRONG or length WRONG (%2 bytes)")
        .arg(static_cast<quint8>(f[2]))
        .arg(f.size());
}

// Tries the two text forms, then kind 1, and takes whatever is left as kind 2. Bytes that fit no
// form therefore end in the kind 2 WRONG line, which is also where unplaced blocks of the direct
// channel can land.
QString radioCommand(const QByteArray& b) {
    if (b == radio::kind0Attention()) return TrafficDecoder::tr("radio kind 0: attention %^CTS");
    if (b.size() == 6 && b.startsWith("XD:"))
        return TrafficDecoder::tr("radio kind 0: channel %1").arg(QChar::fromLatin1(b[3]));
    // The sum is judged by building the right frame for this channel and comparing the whole of
    // it. Byte 4 holds the channel as a number while kind1Channel is given the digit character, so
    // 3 becomes '3' (0x33). A difference elsewhere in the frame also shows as a WRONG sum.
    if (b.size() == radio::Kind1Size && static_cast<quint8>(b[0]) == frame::RadioKind1Start)
        return TrafficDecoder::tr("radio kind 1: channel %1, sum %2")
            .arg(static_cast<quint8>(b[4]))
            .arg(b == radio::kind1Channel(quint8(static_cast<quint8>(b[4]) + '0'))
                     ? TrafficDecoder::tr("OK")
                     : TrafficDecoder::tr("WRONG"));
    const QByteArray data = radio::kind2Data(b);
    // Empty data stands for a refused frame; returning here also keeps the read of data[0] within
    // bounds.
    if (data.isEmpty()) return TrafficDecoder::tr("radio kind 2 frame: sum or form WRONG");
    const quint8 what = static_cast<quint8>(data[0]);
    const QString name = what == radio::Kind2QueryCode    ? TrafficDecoder::tr("query")
                         : what == radio::Kind2AnswerCode ? TrafficDecoder::tr("answer")
                         : what == radio::Kind2SettingCode
                             ? TrafficDecoder::tr("setting")
                             : TrafficDecoder::tr("command %1").arg(what, 2, 16, QChar(u'0'));
    return TrafficDecoder::tr("radio kind 2 %1: %2, sum OK").arg(name, hex(data));
}

// The replies in one delivery, in order.
QString replies(const QByteArray& d, TrafficKind* kind) {
    QStringList parts;
    qsizetype at = 0;
    *kind = TrafficKind::Unknown;
    while (at < d.size()) {
        const QByteArray rest = d.mid(at);
        const frame::Recognised r = frame::recognise(rest, frame::Towards::Tool);
        if (r.isFrame() && r.kind == frame::Kind::SuccessReply) {
            // Only the marks and the value are read: the other bytes of a
            // success reply say nothing (the screens send zeros there).
            if (const std::optional<quint8> value = successValue(rest))
                parts << TrafficDecoder::tr("success: now at %1").arg(*value);
            else
                parts << TrafficDecoder::tr("success reply cut short (%1 of %2 bytes)")
                             .arg(rest.size())
                             .arg(r.length);
            *kind = TrafficKind::Reply;
            // A reply cut short uses up the rest of the delivery, so the position stops at the end
            // and not beyond it.
            at += std::min(rest.size(), r.length);
        } else if (r.isFrame() && r.kind == frame::Kind::EchoFrame) {
            // A leading prefix byte is not echoed: with it, a frame of 10 bytes is reported as
            // echoed in 9.
            const qsizetype skip = static_cast<quint8>(rest[0]) == frame::EchoPrefix ? 1 : 0;
            const qsizetype taken = std::min(rest.size(), r.length);
            parts << TrafficDecoder::tr("0x68 frame (%1 bytes): echoed as %2 bytes after 100 ms")
                         .arg(taken)
                         .arg(r.length - skip);
            *kind = TrafficKind::Echo;
            at += taken;
        } else if (r.isFrame() && r.kind == frame::Kind::RadioReply && rest.size() >= 5 &&
                   rest.size() >= r.length) {
            // The condition above asks for the whole reply, so a radio reply cut short is counted
            // as unknown instead of getting a verdict on its sum.
            const QByteArray f = rest.left(r.length);
            parts << (radio::kind2Data(f).isEmpty()
                          ? TrafficDecoder::tr("radio module reply: sum WRONG")
                          : TrafficDecoder::tr("radio module reply, sum OK"));
            *kind = TrafficKind::Radio;
            at += f.size();
        } else {
            // Without a length to step over, the start of a next reply cannot be found, so the
            // rest counts as one part and the walk ends. A success reply with 3 stray bytes after
            // it gives "2 replies: success: now at 5; unknown reply (3 bytes)".
            parts << TrafficDecoder::tr("unknown reply (%1 bytes)").arg(rest.size());
            break;
        }
    }
    if (parts.size() > 1)
        return TrafficDecoder::tr("%1 replies: ").arg(parts.size()) +
               parts.join(TrafficDecoder::tr("; "));
    // An empty delivery skips the loop and reads "empty", with the kind left at Unknown.
    return parts.value(0, TrafficDecoder::tr("empty"));
}

} // namespace

// These words do not go through tr, so the kind column of the CSV reads the same in every
// language.
QString trafficKindName(TrafficKind kind) {
    switch (kind) {
    case TrafficKind::Message:
        return QStringLiteral("message");
    case TrafficKind::Parameters:
        return QStringLiteral("parameters");
    case TrafficKind::Glyph:
        return QStringLiteral("glyph");
    case TrafficKind::Radio:
        return QStringLiteral("radio");
    case TrafficKind::Reply:
        return QStringLiteral("reply");
    case TrafficKind::Echo:
        return QStringLiteral("echo");
    case TrafficKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

TrafficEntry TrafficDecoder::decode(Direction direction, Channel channel, const QByteArray& bytes,
                                    Side side) {
    TrafficEntry e;
    // The time is that of decoding, so a block should be decoded as it passes and not later.
    e.time = QDateTime::currentDateTime();
    e.direction = direction;
    e.channel = channel;
    e.bytes = bytes;
    const auto at = [&](int i) { return static_cast<quint8>(bytes[i]); };
    // Replies are what the tool receives (In, Side::Tool) or what a screen sends (Out,
    // Side::Screen). They return before the glyph check, so a reply that comes between a glyph
    // header and its block does not use up the expectation.
    if ((direction == Direction::In) != (side == Side::Screen)) {
        e.decoded = replies(bytes, &e.kind);
        return e;
    }
    // Comes before recognise, because glyph bytes carry no marks of their own and could happen to
    // look like a frame.
    if (m_glyphBlockExpected) {
        const int expected = *m_glyphBlockExpected;
        // Cleared whether or not the size fits: a header without its block affects just the next
        // block to the screens, which is then decoded in the usual way.
        m_glyphBlockExpected.reset();
        if (bytes.size() == expected) {
            e.kind = TrafficKind::Glyph;
            e.decoded =
                TrafficDecoder::tr("glyph block: %1 glyph bytes and one more").arg(expected - 1);
            return e;
        }
    }
    const frame::Recognised r = frame::recognise(bytes, frame::Towards::Screens);
    const auto unknownCommand = [&] {
        e.decoded =
            TrafficDecoder::tr("screen frame, command %1 unknown").arg(at(3), 2, 16, QChar(u'0'));
        return e;
    };
    switch (r.kind) {
    case frame::Kind::Message:
        // message reads the length byte at index 5, so a shorter piece must not reach it.
        if (bytes.size() < 6) return unknownCommand();
        e.kind = TrafficKind::Message;
        e.decoded = message(bytes);
        return e;
    case frame::Kind::Parameters:
        e.kind = TrafficKind::Parameters;
        e.decoded = parameters(bytes);
        return e;
    case frame::Kind::Glyph:
        if (const std::optional<GlyphHeader> h = readGlyphHeader(bytes)) {
            // The header alone (as the tool writes it), or the whole upload in
            // one block (as the simulator receives it).
            e.kind = TrafficKind::Glyph;
            e.decoded = TrafficDecoder::tr("glyph header to %1: window %2 in colour %3, %4 bytes")
                            .arg(h->address)
                            .arg(h->windowNumber)
                            .arg(h->colour)
                            .arg(h->count);
            // A bare 7-byte header arms the check at the top of decode: a count of 72 makes it
            // wait for 73 bytes. A whole upload of 7 + 72 + 1 = 80 bytes already holds its block,
            // so nothing is left to wait for.
            if (bytes.size() == GlyphHeaderSize)
                m_glyphBlockExpected = h->count + 1;
            else if (r.isFrame() && bytes.size() == r.length)
                e.decoded += TrafficDecoder::tr(", with the glyph block");
            return e;
        }
        // Reached when the first 7 bytes are not a header glyphHeader would build, or when the
        // count is not 32, 72 or 128.
        return unknownCommand();
    case frame::Kind::UnknownCommand:
        return unknownCommand();
    case frame::Kind::RadioText:
    case frame::Kind::RadioKind1:
    case frame::Kind::RadioKind2:
        e.kind = TrafficKind::Radio;
        e.decoded = radioCommand(bytes);
        return e;
    default:
        break;
    }
    // On the direct channel, a block that matched no case above is still read as a radio command
    // and filed under Radio, even with a WRONG verdict. The echo test below therefore sees
    // component blocks alone.
    if (channel == Channel::Direct) {
        e.kind = TrafficKind::Radio;
        e.decoded = radioCommand(bytes);
        return e;
    }
    // The tool sends a screen's 0x68 frame back.
    if (const frame::Recognised echo = frame::recognise(bytes, frame::Towards::Tool);
        echo.isFrame() && echo.kind == frame::Kind::EchoFrame) {
        e.kind = TrafficKind::Echo;
        e.decoded = TrafficDecoder::tr("echo of a 0x68 frame (%1 bytes)").arg(bytes.size());
        return e;
    }
    e.decoded = TrafficDecoder::tr("unknown block");
    return e;
}

QString TrafficEntry::text() const {
    // The three strings go in with one arg call, so a percent sign and digit inside the decoded
    // text are not taken for a place marker.
    return QStringLiteral("%1  %2  | %3")
        .arg(direction == Direction::Out ? QStringLiteral("OUT") : QStringLiteral("IN "),
             hex(bytes), decoded);
}

QString TrafficEntry::shownText() const {
    if (bytes.size() <= ShownBytes) return text();
    // The decoded text goes in last for the same reason: no later arg call can replace something
    // inside it.
    return QStringLiteral("%1  %2 … (%3 bytes)  | %4")
        .arg(direction == Direction::Out ? QStringLiteral("OUT") : QStringLiteral("IN "),
             hex(bytes.left(ShownBytes)))
        .arg(bytes.size())
        .arg(decoded);
}

QString TrafficEntry::line() const {
    // The time must stay 12 characters wide, because TrafficLog::writeLine cuts the line there to
    // insert the line's name.
    return time.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ") + text();
}

QString TrafficEntry::shownLine() const {
    return time.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ") + shownText();
}

QString TrafficEntry::csvRow() const {
    // Only the decoded text goes through csvCell; the time, the fixed words and the spaced hex
    // hold no comma or quote.
    return QStringList{time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                       direction == Direction::Out ? QStringLiteral("out") : QStringLiteral("in"),
                       channel == Channel::Direct ? QStringLiteral("direct")
                                                  : QStringLiteral("component"),
                       trafficKindName(kind),
                       hex(bytes),
                       csvCell(decoded)}
        .join(u',');
}

} // namespace winscreen
