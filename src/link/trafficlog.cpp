#include "link/trafficlog.h"

#include "text/csv.h"

#include "text/gbk.h"
#include "protocol/radiocommands.h"
#include "protocol/recognise.h"
#include "protocol/screenframe.h"

#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <mutex>

namespace winscreen {

namespace {

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ').toUpper()); }

// Which line and how a test text is kept, in the log's language.
QString lineName(quint8 command) {
    switch (command) {
    case frame::UpperStored: return TrafficLog::tr("upper line, stored");
    case frame::UpperTemporary: return TrafficLog::tr("upper line, temporary");
    case frame::LowerStored: return TrafficLog::tr("lower line, stored");
    case frame::LowerTemporary: return TrafficLog::tr("lower line, temporary");
    default: return TrafficLog::tr("no line");
    }
}

QString message(const QByteArray& f) {
    const auto at = [&](int i) { return static_cast<quint8>(f[i]); };
    if (const std::optional<ReceivedMessage> m = readMessageFrame(f))
        return TrafficLog::tr("message %1 to %2: \"%3\", board %4, colours %5/%6, check OK")
            .arg(lineName(m->command))
            .arg(m->address)
            .arg(fromGbk(m->text).trimmed())
            .arg(m->boardType)
            .arg(m->chineseColour)
            .arg(m->asciiColour);
    if (f.size() == frame::messageFrameLength(at(5)))
        return TrafficLog::tr("message %1 to %2: check WRONG (is %3, should be %4)")
            .arg(lineName(at(3)))
            .arg(at(2))
            .arg(at(int(f.size()) - 1), 2, 16, QChar(u'0'))
            .arg(messageCheck(f.left(f.size() - 1)), 2, 16, QChar(u'0'));
    return TrafficLog::tr("message %1 to %2: length WRONG (%3 bytes, the length byte says %4)")
        .arg(lineName(at(3)))
        .arg(at(2))
        .arg(f.size())
        .arg(at(5));
}

QString parameters(const QByteArray& f) {
    if (const std::optional<ParameterValues> v = readParameterFrame(f)) {
        const ColourDigits c = v->colours();
        return TrafficLog::tr("parameters to %1: new address %2, %3 dots, window %4 in colour %5, call colours %6/%7, "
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
    return TrafficLog::tr("parameters to %1: sum WRONG or length WRONG (%2 bytes)")
        .arg(static_cast<quint8>(f[2]))
        .arg(f.size());
}

QString radioCommand(const QByteArray& b) {
    if (b == radio::kind0Attention())
        return TrafficLog::tr("radio kind 0: attention %^CTS");
    if (b.size() == 6 && b.startsWith("XD:"))
        return TrafficLog::tr("radio kind 0: channel %1").arg(QChar::fromLatin1(b[3]));
    if (b.size() == radio::Kind1Size && static_cast<quint8>(b[0]) == frame::RadioKind1Start)
        return TrafficLog::tr("radio kind 1: channel %1, sum %2")
            .arg(static_cast<quint8>(b[4]))
            .arg(b == radio::kind1Channel(quint8(static_cast<quint8>(b[4]) + '0')) ? TrafficLog::tr("OK")
                                                                                      : TrafficLog::tr("WRONG"));
    const QByteArray data = radio::kind2Data(b);
    if (data.isEmpty())
        return TrafficLog::tr("radio kind 2 frame: sum or form WRONG");
    const quint8 what = static_cast<quint8>(data[0]);
    const QString name = what == radio::Kind2QueryCode    ? TrafficLog::tr("query")
                         : what == radio::Kind2AnswerCode  ? TrafficLog::tr("answer")
                         : what == radio::Kind2SettingCode ? TrafficLog::tr("setting") : TrafficLog::tr("command %1").arg(what, 2, 16, QChar(u'0'));
    return TrafficLog::tr("radio kind 2 %1: %2, sum OK").arg(name, hex(data));
}

// The replies in one delivery, in order.
QString replies(const QByteArray& d, TrafficKind* kind) {
    QStringList parts;
    qsizetype at = 0;
    *kind = TrafficKind::Unknown;
    while (at < d.size()) {
        const QByteArray rest = d.mid(at);
        const frame::Recognised r = frame::recognise(rest, frame::Towards::Tool);
        if (r.isFrame() && r.kind == frame::Kind::SuccessReply && rest.size() >= r.length) {
            const std::optional<SuccessReply> ok = findSuccessReply(rest.left(r.length));
            parts << TrafficLog::tr("success: the screen at %1 is now at %2").arg(ok->oldAddress).arg(ok->newAddress);
            *kind = TrafficKind::Reply;
            at += r.length;
        } else if (r.isFrame() && r.kind == frame::Kind::EchoFrame) {
            const qsizetype skip = static_cast<quint8>(rest[0]) == frame::EchoPrefix ? 1 : 0;
            const qsizetype taken = std::min(rest.size(), r.length);
            parts << TrafficLog::tr("0x68 frame (%1 bytes): echoed as %2 bytes after 100 ms").arg(taken).arg(r.length - skip);
            *kind = TrafficKind::Echo;
            at += taken;
        } else if (r.isFrame() && r.kind == frame::Kind::RadioReply && rest.size() >= 5 && rest.size() >= r.length) {
            const QByteArray f = rest.left(r.length);
            parts << (radio::kind2Data(f).isEmpty() ? TrafficLog::tr("radio module reply: sum WRONG")
                                                    : TrafficLog::tr("radio module reply, sum OK"));
            *kind = TrafficKind::Radio;
            at += f.size();
        } else {
            parts << TrafficLog::tr("unknown reply (%1 bytes)").arg(rest.size());
            break;
        }
    }
    if (parts.size() > 1)
        return TrafficLog::tr("%1 replies: ").arg(parts.size()) + parts.join(QStringLiteral("; "));
    return parts.value(0, TrafficLog::tr("empty"));
}

} // namespace

QString trafficKindName(TrafficKind kind) {
    switch (kind) {
    case TrafficKind::Message: return QStringLiteral("message");
    case TrafficKind::Parameters: return QStringLiteral("parameters");
    case TrafficKind::Glyph: return QStringLiteral("glyph");
    case TrafficKind::Radio: return QStringLiteral("radio");
    case TrafficKind::Reply: return QStringLiteral("reply");
    case TrafficKind::Echo: return QStringLiteral("echo");
    case TrafficKind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

TrafficEntry TrafficDecoder::decode(Direction direction, Channel channel, const QByteArray& bytes, bool screenSide) {
    TrafficEntry e;
    e.time = QDateTime::currentDateTime();
    e.direction = direction;
    e.channel = channel;
    e.bytes = bytes;
    const auto at = [&](int i) { return static_cast<quint8>(bytes[i]); };
    if ((direction == Direction::In) != screenSide) {
        e.decoded = replies(bytes, &e.kind);
        return e;
    }
    if (m_glyphBlockExpected) {
        const int expected = *m_glyphBlockExpected;
        m_glyphBlockExpected.reset();
        if (bytes.size() == expected) {
            e.kind = TrafficKind::Glyph;
            e.decoded = TrafficLog::tr("glyph block: %1 glyph bytes and one more").arg(expected - 1);
            return e;
        }
    }
    const frame::Recognised r = frame::recognise(bytes, frame::Towards::Screens);
    const auto unknownCommand = [&] {
        e.decoded = TrafficLog::tr("screen frame, command %1 unknown").arg(at(3), 2, 16, QChar(u'0'));
        return e;
    };
    switch (r.kind) {
    case frame::Kind::Message:
        if (bytes.size() < 6)
            return unknownCommand();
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
            e.decoded = TrafficLog::tr("glyph header to %1: window %2 in colour %3, %4 bytes")
                            .arg(h->address).arg(h->windowNumber).arg(h->colour).arg(h->count);
            if (bytes.size() == GlyphHeaderSize)
                m_glyphBlockExpected = h->count + 1;
            else if (r.isFrame() && bytes.size() == r.length)
                e.decoded += TrafficLog::tr(", with the glyph block");
            return e;
        }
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
    if (channel == Channel::Direct) {
        e.kind = TrafficKind::Radio;
        e.decoded = radioCommand(bytes);
        return e;
    }
    // The tool sends a screen's 0x68 frame back.
    if (const frame::Recognised echo = frame::recognise(bytes, frame::Towards::Tool);
        echo.isFrame() && echo.kind == frame::Kind::EchoFrame) {
        e.kind = TrafficKind::Echo;
        e.decoded = TrafficLog::tr("echo of a 0x68 frame (%1 bytes)").arg(bytes.size());
        return e;
    }
    e.decoded = TrafficLog::tr("unknown block");
    return e;
}

QString TrafficEntry::line() const {
    return QStringLiteral("%1  %2  %3  | %4")
        .arg(time.toString(QStringLiteral("HH:mm:ss.zzz")),
             direction == Direction::Out ? QStringLiteral("OUT") : QStringLiteral("IN "), hex(bytes), decoded);
}

QString TrafficEntry::shownLine() const {
    if (bytes.size() <= ShownBytes)
        return line();
    return QStringLiteral("%1  %2  %3 … (%4 bytes)  | %5")
        .arg(time.toString(QStringLiteral("HH:mm:ss.zzz")),
             direction == Direction::Out ? QStringLiteral("OUT") : QStringLiteral("IN "), hex(bytes.left(ShownBytes)))
        .arg(bytes.size())
        .arg(decoded);
}

QString TrafficEntry::csvRow() const {
    return QStringList{time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                       direction == Direction::Out ? QStringLiteral("out") : QStringLiteral("in"),
                       channel == Channel::Direct ? QStringLiteral("direct") : QStringLiteral("component"),
                       trafficKindName(kind), hex(bytes), csvCell(decoded)}
        .join(u',');
}

TrafficLog::TrafficLog(QObject* parent)
    : QObject(parent) {}

// One writer for each log file the process appends to: lines from several
// lines' threads go in whole, one after another, and a failed write stops
// the file for all of them.
struct TrafficLog::SharedFile {
    std::mutex mutex;
    AppendLog file;
};

namespace {
std::mutex sharedFilesMutex;
QHash<QString, std::weak_ptr<TrafficLog::SharedFile>>& sharedFiles() {
    static QHash<QString, std::weak_ptr<TrafficLog::SharedFile>> files;
    return files;
}
} // namespace

FileWrite TrafficLog::setLogFile(const QString& path) {
    const QString key = QFileInfo(path).absoluteFilePath();
    const std::lock_guard lock(sharedFilesMutex);
    if (std::shared_ptr<SharedFile> shared = sharedFiles().value(key).lock()) {
        m_file = shared;
        return {true, {}};
    }
    auto shared = std::make_shared<SharedFile>();
    const FileWrite opened = shared->file.open(path);
    if (!opened.ok)
        return opened;
    sharedFiles().insert(key, shared);
    m_file = shared;
    return opened;
}

QString TrafficLog::logFilePath() const {
    if (!m_file)
        return {};
    const std::lock_guard lock(m_file->mutex);
    return m_file->file.path();
}

QString TrafficLog::logFileFailure() const {
    if (!m_file)
        return {};
    const std::lock_guard lock(m_file->mutex);
    return m_file->file.failure();
}

void TrafficLog::traffic(Direction direction, Channel channel, const QByteArray& bytes) {
    m_entries.push_back(m_decoder.decode(direction, channel, bytes));
    m_entryBytes += bytes.size();
    int dropped = 0;
    while (m_entries.size() > 1 && (m_entries.size() > MaxEntries || m_entryBytes > MaxEntryBytes)) {
        m_entryBytes -= m_entries.front().bytes.size();
        m_entries.pop_front();
        ++dropped;
    }
    writeLine(m_entries.back().line());
    emit added(dropped);
}

void TrafficLog::note(const QString& text) {
    writeLine(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  --   ") + text);
}

void TrafficLog::setLineDescription(const QString& text) {
    if (!text.isEmpty())
        note(text);
    m_lineDescription = text;
    emit lineDescriptionChanged(text);
}

void TrafficLog::writeLine(const QString& text) {
    // After the time (12 characters), the line's name.
    const QString line = m_lineName.isEmpty() ? text : text.left(12) + QStringLiteral("  [") + m_lineName + u']' + text.mid(12);
    if (m_file) {
        QString failure;
        {
            const std::lock_guard lock(m_file->mutex);
            const bool wasOpen = m_file->file.isOpen();
            if (wasOpen && !m_file->file.append(line.toUtf8() + '\n'))
                failure = m_file->file.failure();
        }
        if (!failure.isEmpty())
            emit logFileFailed(failure);
    }
    if (m_echo) {
        // One write a line: lines of several threads never interleave.
        const QByteArray out = line.toUtf8() + '\n';
        static std::mutex echoMutex;
        const std::lock_guard lock(echoMutex);
        std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace winscreen
