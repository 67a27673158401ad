// winscreenctl site: a hall's screens from one sheet, row by row.

#include "ctl/commands.h"
#include "ctl/session.h"
#include "link/fields.h"
#include "protocol/conversion.h"
#include "protocol/screenframe.h"
#include "files/safefile.h"
#include "serial/portopen.h"
#include "serial/hostlookup.h"
#include "serial/transport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <future>
#include <latch>
#include <mutex>
#include <vector>

namespace winscreen::ctl {

namespace {

constexpr qint64 MaxSheetBytes = 1024 * 1024;

// The columns a sheet may have; address is the one it must have.
const QStringList Columns = {
    QStringLiteral("port"), QStringLiteral("address"), QStringLiteral("new-address"), QStringLiteral("window"), QStringLiteral("length"),
    QStringLiteral("speed"), QStringLiteral("window-colour"), QStringLiteral("chinese-call-colour"),
    QStringLiteral("ascii-call-colour"), QStringLiteral("window-background"), QStringLiteral("content-background"),
    QStringLiteral("oe"), QStringLiteral("data-polarity"), QStringLiteral("latch"), QStringLiteral("glyph-kind"),
    QStringLiteral("upper-stored"), QStringLiteral("upper-temporary"), QStringLiteral("lower-stored"),
    QStringLiteral("lower-call"), QStringLiteral("chinese-colour"), QStringLiteral("ascii-colour"),
    QStringLiteral("window-kind"), QStringLiteral("board"), QStringLiteral("centred"), QStringLiteral("call-number"),
};
const char* const TextColumns[] = {"upper-stored", "upper-temporary", "lower-stored", "lower-call"};
const quint8 TextCommands[] = {frame::UpperStored, frame::UpperTemporary, frame::LowerStored, frame::LowerTemporary};

// RFC 4180 rows: commas, double quotes around a cell, "" for a quote in it.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !cell.isEmpty())
                rows << (row << cell);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty())
        rows << (row << cell);
    return rows;
}

QString csvCell(const QString& s) {
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n'))
        return s;
    return u'"' + QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

bool flag(const QString& cell) {
    const QString c = cell.trimmed().toLower();
    return c == QLatin1String("1") || c == QLatin1String("yes") || c == QLatin1String("true") || c == QLatin1String("x");
}

// One screen of the sheet, every request built before anything is sent.
struct Screen {
    int row = 0; // in the sheet, the header being row 1
    QString port; // the line it hangs on: the row's port, or --port
    QString address, newAddress;
    int addressValue = 0, targetValue = 0; // as checked
    std::optional<ParameterValues> parameters;
    std::optional<LoadedGlyph> glyph;
    quint8 glyphAddress = 0, glyphWindow = 0, glyphColour = 0;
    QList<MessageRequest> texts;
    // The outcome.
    QString result, detail;
};

// A row of the sheet as a screen to set up; a cell out of range is refused
// naming the sheet, the row and the column.
Screen screenOf(const QString& sheet, int rowNumber, const QHash<QString, QString>& cells, const QStringList& folders) {
    auto cell = [&](const char* name, const QString& fallback = {}) {
        const QString c = cells.value(QLatin1String(name)).trimmed();
        return c.isEmpty() ? fallback : c;
    };
    Screen s;
    s.row = rowNumber;
    s.port = cell("port");
    try {
        if (isNetworkPort(s.port) && !networkAddressOf(s.port))
            throw FieldRefusal{QStringLiteral("port"),
                               Ctl::tr("'%1' is not a server: tcp://HOST:PORT or rfc2217://HOST:PORT, the port 1-65535 in plain digits")
                                   .arg(s.port)};
        s.address = cell("address");
        if (s.address.isEmpty())
            throw FieldRefusal{QStringLiteral("address"), QStringLiteral("empty")};
        const int address = checkedInteger(QStringLiteral("address"), s.address, AddressRange);
        s.newAddress = cell("new-address", s.address);
        const int target = checkedInteger(QStringLiteral("new-address"), s.newAddress, AddressRange); // where glyph and texts go
        s.addressValue = address;
        s.targetValue = target;
        if (!cell("new-address").isEmpty()) {
            ParameterFields f;
            f.address = s.address;
            f.newAddress = s.newAddress;
            f.window = cell("window", QStringLiteral("0"));
            f.length = cell("length", QStringLiteral("128"));
            f.colours = {cell("window-colour", QStringLiteral("1")), cell("chinese-call-colour", QStringLiteral("1")),
                         cell("ascii-call-colour", QStringLiteral("1")), cell("window-background", QStringLiteral("0")),
                         cell("content-background", QStringLiteral("0"))};
            f.speed = cell("speed", QStringLiteral("1"));
            f.oe = flag(cell("oe"));
            f.dataPolarity = flag(cell("data-polarity"));
            f.latch = flag(cell("latch"));
            s.parameters = checkedParameters(f);
        }
        const QString window = cell("window");
        const QString glyphKindText = cell("glyph-kind");
        if (!glyphKindText.isEmpty() && !window.isEmpty() && window != QLatin1String("0")) {
            const int kind = checkedCode(QStringLiteral("glyph-kind"), glyphKindText, GlyphKindRange);
            const int number = checkedInteger(QStringLiteral("window"), window, {1, WindowNumberRange.high});
            LoadedGlyph g = ScreenLink::loadGlyph(folders, glyphSizeOfBox(QString::number(kind)), window);
            if (g.status == LoadedGlyph::Status::NoFile)
                throw FieldRefusal{QStringLiteral("window"), Ctl::tr("no glyph file %1 in %2").arg(g.kind.fileName, folders.front())};
            if (g.status == LoadedGlyph::Status::Unreadable)
                throw FieldRefusal{QStringLiteral("window"), Ctl::tr("cannot read %1: %2").arg(g.path, g.reason)};
            if (const std::optional<QString> shortBy = glyphShortfall(g))
                throw FieldRefusal{QStringLiteral("window"), *shortBy};
            s.glyph = g;
            s.glyphAddress = quint8(target);
            s.glyphWindow = quint8(number);
            s.glyphColour = quint8(checkedCode(QStringLiteral("window-colour"), cell("window-colour", QStringLiteral("1")), ColourRange));
        }
        for (int i = 0; i < 4; ++i) {
            const QString text = cells.value(QLatin1String(TextColumns[i]));
            if (text.isEmpty())
                continue;
            MessageOptions m;
            m.address = QString::number(target);
            m.command = TextCommands[i];
            m.textField = QLatin1String(TextColumns[i]);
            m.text = text;
            m.board = cell("board", QStringLiteral("dual"));
            m.length = cell("length", QStringLiteral("128"));
            m.chineseColour = cell("chinese-colour", QStringLiteral("1"));
            m.asciiColour = cell("ascii-colour", QStringLiteral("1"));
            // After a glyph upload the window keeps room for it, as the window does.
            const GlyphSize uploaded = s.glyph ? glyphSizeOfBox(glyphKindText) : GlyphSize::Other;
            m.windowKind = cell("window-kind", QString::number(boxIndexOf(windowNumberSizeOf(uploaded))));
            m.centred = flag(cell("centred"));
            m.callNumber = cell("call-number", QStringLiteral("1"));
            s.texts << checkedMessage(m);
        }
    } catch (const FieldRefusal& r) {
        throw Refusal{Ctl::tr("%1, row %2, column %3: %4").arg(sheet).arg(rowNumber).arg(r.field, r.message)};
    }
    return s;
}

// The result words of the results file and the summary; the same in every run.
constexpr const char* Confirmed = "confirmed"; // a success reply came
constexpr const char* Sent = "sent";           // written; the protocol has no reply for it
constexpr const char* NoReply = "no reply";    // a parameter frame that no try confirmed
constexpr const char* NotSent = "not sent";    // the run stopped before this row

// A screen is named once: two rows for one address, or a new address that
// another row's screen has or gets, would set up one screen twice.
void refuseRepeatedScreens(const QString& sheet, const QList<Screen*>& screens) {
    struct Claim {
        int value, row;
        const char* what;
    };
    QList<Claim> claims;
    for (const Screen* screen : screens) {
        const Screen& s = *screen;
        const int address = s.addressValue, target = s.targetValue;
        for (const Claim& c : claims) {
            const bool same = c.value == address || (c.value == target && target != address);
            if (same)
                throw Refusal{Ctl::tr("%1: rows %2 and %3 both name the screen at %4 (%5 in row %2, %6 in row %3)")
                                  .arg(sheet).arg(c.row).arg(s.row).arg(c.value)
                                  .arg(QLatin1String(c.what),
                                       c.value == address ? QStringLiteral("address") : QStringLiteral("new-address"))};
        }
        claims << Claim{address, s.row, "address"};
        if (target != address)
            claims << Claim{target, s.row, "new-address"};
    }
}

// One row: the parameters with their confirmation, then the glyph, then the
// texts. A stop (lost port, signal) ends the row after the frame in flight.
void runScreen(Session& session, Screen& s, const WaitOptions& wait) {
    QStringList done;
    if (s.parameters) {
        const ParameterOutcome o = session.changeParameters(*s.parameters, wait.retries, wait.timeoutMs);
        if (session.dryRun()) {
            s.result = Ctl::tr("dry run");
        } else if (o.status != ParameterOutcome::Status::Confirmed) {
            s.result = QLatin1String(NoReply);
            s.detail = o.describe();
            if (s.glyph || !s.texts.isEmpty())
                s.detail += Ctl::tr("; glyph and texts not sent");
            if (session.mustStop())
                s.detail += QStringLiteral("; ") + session.stopReason();
            sayOut(Ctl::tr("row %1: screen %2: %3 (%4)").arg(s.row).arg(s.address, QLatin1String(NoReply), s.detail));
            return;
        } else {
            s.result = QLatin1String(Confirmed);
            done << Ctl::tr("address %1 -> %2, %3").arg(s.address, s.newAddress, o.describe());
        }
    }
    // Each frame only while the run goes on; what was written is known only
    // once it has left (settle), which is also when a lost port shows.
    QStringList left;
    int written = 0;
    if (s.glyph) {
        if (session.settle()) {
            session.link().sendGlyph(s.glyphAddress, s.glyphWindow, s.glyphColour, *s.glyph);
            ++written;
            done << Ctl::tr("glyph %1").arg(s.glyph->kind.fileName);
        } else {
            left << QStringLiteral("glyph");
        }
    }
    int texts = 0;
    for (const MessageRequest& r : s.texts) {
        if (!session.settle())
            break;
        session.link().sendMessage(r);
        ++texts;
        ++written;
    }
    if (texts > 0)
        done << Ctl::tr("%1 text(s)").arg(texts);
    if (texts < s.texts.size())
        left << Ctl::tr("%1 text(s)").arg(s.texts.size() - texts);
    const bool stopped = !session.settle();
    if (session.dryRun())
        return;
    // Sent only when every frame written has left (a signal after that
    // changes nothing); a frame still queued, or a line lost before the
    // frames were known to have left, leaves the row not sent.
    const bool leftWhole = written > 0 && session.allLeft();
    if (written > 0 && !leftWhole)
        left.prepend(Ctl::tr("what was written did not all leave"));
    if (s.result.isEmpty())
        s.result = QLatin1String(leftWhole ? Sent : NotSent);
    if (!left.isEmpty())
        done << left.join(QStringLiteral(", ")) +
                    (stopped ? QStringLiteral(": ") + session.stopReason() : Ctl::tr(" not sent"));
    s.detail = done.join(QStringLiteral("; "));
    sayOut(Ctl::tr("row %1: screen %2: %3 (%4)").arg(s.row).arg(s.address, s.result, s.detail));
}

// Why a run stopped before its end, if it did, and the exit status that goes with it.
struct Stop {
    QString reason; // empty: it did not stop
    int status = Done;
};

// The table on standard output, the results beside the sheet, the exit status.
int report(const QString& sheet, const QList<Screen>& screens, const Stop& stop, qint64 ms) {
    QByteArray csv = "row,address,new-address,result,detail\r\n";
    sayOut(QString());
    sayOut(QStringLiteral("%1 %2 %3 %4 %5").arg(Ctl::tr("row"), -4).arg(Ctl::tr("address"), -8)
               .arg(Ctl::tr("new address"), -12).arg(Ctl::tr("result"), -10).arg(Ctl::tr("detail")));
    QHash<QString, int> counts;
    for (const Screen& s : screens) {
        ++counts[s.result];
        sayOut(QStringLiteral("%1 %2 %3 %4 %5").arg(s.row, -4).arg(s.address, -8).arg(s.newAddress, -12)
                   .arg(s.result, -10).arg(s.detail));
        csv += QStringLiteral("%1,%2,%3,%4,%5\r\n").arg(s.row).arg(csvCell(escapedControls(s.address)),
                                                          csvCell(escapedControls(s.newAddress)), csvCell(s.result),
                                                          csvCell(escapedControls(s.detail))).toUtf8();
    }
    const QFileInfo info(sheet);
    const QString results = info.dir().filePath(info.completeBaseName() + QStringLiteral(".results.csv"));
    const FileWrite w = replaceFile(results, csv, WriteOptions{});
    sayOut(QString());
    sayOut(Ctl::tr("%1 screens: %2 %3, %4 %5, %6 %7, %8 %9; %10 s; results in %11")
               .arg(screens.size()).arg(counts.value(QLatin1String(Confirmed))).arg(QLatin1String(Confirmed))
               .arg(counts.value(QLatin1String(Sent))).arg(QLatin1String(Sent))
               .arg(counts.value(QLatin1String(NoReply))).arg(QLatin1String(NoReply))
               .arg(counts.value(QLatin1String(NotSent))).arg(QLatin1String(NotSent))
               .arg(double(ms) / 1000.0, 0, 'f', 1).arg(results));
    if (!stop.reason.isEmpty())
        sayErr(Ctl::tr("winscreenctl site: %1; %2 row(s) not sent").arg(stop.reason)
                   .arg(counts.value(QLatin1String(NotSent))));
    if (!w.ok)
        sayErr(Ctl::tr("winscreenctl site: cannot write %1: %2").arg(results, w.reason));
    if (!stop.reason.isEmpty())
        return stop.status;
    if (!w.ok)
        return Failed;
    return counts.value(QLatin1String(NoReply)) > 0 ? NoAnswer : Done;
}

// One line of the sheet: a port and its rows in sheet order.
struct Line {
    QString port;
    QList<Screen*> screens;
    Stop stop;          // how its run ended
    QString openFault;  // the port would not open
};

// The rows of each line in order, then what a stop left unsent.
void runRows(Session& session, Line& line, const WaitOptions& wait) {
    for (Screen* s : line.screens) {
        if (!session.settle())
            break;
        runScreen(session, *s, wait);
    }
    session.close();
    if (session.resetAtClose()) {
        // The server threw away what it had not read: rows only known to have
        // left its TCP may never have reached the line.
        for (Screen* s : line.screens)
            if (s->result == QLatin1String(Sent)) {
                s->result = QLatin1String(NotSent);
                s->detail += Ctl::tr("; the server reset the connection at the end: it may not have read them");
            }
    }
    if (session.mustStop())
        line.stop = {session.stopReason(), session.stopStatus()};
}

// What a port reaches, so that two spellings of one line are one line: a
// device by its real path (a link followed, "ttyUSB0" is /dev/ttyUSB0), a
// server by its port and the addresses its name has (looked up once, before
// anything is sent: "localhost" and "127.0.0.1" are one server).
struct Reach {
    QString device;              // a device's real path; empty for a server
    QList<QHostAddress> addresses; // a server's
    quint16 serverPort = 0;
    bool sameAs(const Reach& other) const {
        if (!device.isEmpty() || !other.device.isEmpty())
            return device == other.device;
        if (serverPort != other.serverPort)
            return false;
        for (const QHostAddress& a : addresses)
            for (const QHostAddress& b : other.addresses)
                if (a.isEqual(b, QHostAddress::TolerantConversion))
                    return true;
        return false;
    }
};

// Where port leads; a name that cannot be looked up is refused naming the row.
Reach reachOf(const QString& sheet, const Screen& s) {
    Reach reach;
    if (!isNetworkPort(s.port)) {
        const QString path = portDevicePath(s.port);
        const QString real = QFileInfo(path).canonicalFilePath();
        reach.device = real.isEmpty() ? path : real;
        return reach;
    }
    const NetworkAddress address = *networkAddressOf(s.port); // checked with the row
    reach.serverPort = address.port;
    if (const QHostAddress literal(address.host); !literal.isNull()) {
        reach.addresses << literal;
        return reach;
    }
    const HostLookup lookup(address.host);
    QElapsedTimer waited;
    waited.start();
    while (lookup.status() == HostLookup::Status::Pending && waited.elapsed() < LineTransport::ConnectMs)
        QThread::msleep(10);
    const auto refuse = [&](const QString& why) {
        return Refusal{Ctl::tr("%1, row %2, column %3: %4").arg(sheet).arg(s.row).arg(QStringLiteral("port"), why)};
    };
    // Worded as the open words them.
    switch (lookup.status()) {
    case HostLookup::Status::Pending:
        throw refuse(portFaultWords(s.port, {PortFault::LookupTimedOut, {}}));
    case HostLookup::Status::NoSuchHost:
        throw refuse(portFaultWords(s.port, {PortFault::NoHost, {}}));
    case HostLookup::Status::Failed:
        throw refuse(portFaultWords(s.port, {PortFault::Other, lookup.failure()}));
    case HostLookup::Status::Found:
        break;
    }
    reach.addresses = lookup.addresses();
    return reach;
}

// The sheet's rows by line, in the order each line first appears.
QList<Line> linesOf(const QString& sheet, QList<Screen>& screens, const QString& defaultPort, bool dryRun) {
    QList<Line> lines;
    QList<Reach> reaches; // each line's
    for (Screen& s : screens) {
        if (s.port.isEmpty())
            s.port = defaultPort;
        if (s.port.isEmpty() && !dryRun)
            throw Refusal{Ctl::tr("%1, row %2: no port (a port column or --port)").arg(sheet).arg(s.row)};
        qsizetype at = dryRun && !lines.isEmpty() ? 0 : -1; // a dry run has one line, whatever the ports
        if (!dryRun) {
            const Reach reach = reachOf(sheet, s);
            for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
                if (reaches[i].sameAs(reach))
                    at = i;
            if (at >= 0 && lineKindOf(lines[at].port) != lineKindOf(s.port))
                throw Refusal{Ctl::tr("%1, rows %2 and %3: %4 and %5 reach the same server in two ways")
                                  .arg(sheet).arg(lines[at].screens.front()->row).arg(s.row).arg(lines[at].port, s.port)};
            if (at < 0)
                reaches << reach;
        }
        if (at < 0) {
            at = lines.size();
            lines.append(Line{s.port, {}, {}, {}});
        }
        lines[at].screens << &s;
    }
    // A screen is named once on its line; the same address on two lines is two screens.
    for (const Line& line : lines)
        refuseRepeatedScreens(sheet, line.screens);
    if (lines.isEmpty()) // a sheet of no rows still opens --port, as a command does
        lines.append(Line{defaultPort, {}, {}, {}});
    return lines;
}

// Several lines at once, each on a thread of its own with its own session;
// SIGINT and SIGTERM are taken here and handed to every line, also while its
// port opens. A port that will not open refuses the whole run before anything
// is sent.
void runLinesAtOnce(const QCommandLineParser& parser, QList<Line>& lines, const WaitOptions& wait) {
    const auto count = static_cast<std::ptrdiff_t>(lines.size());
    std::latch opened(count);
    std::promise<bool> go;
    const std::shared_future<bool> going = go.get_future().share();
    std::mutex liveMutex;
    std::vector<Session*> live(size_t(count), nullptr); // guarded by liveMutex
    std::atomic<int> caught{0};
    const SignalWatch watch([&](int signal) {
        caught = signal;
        const std::lock_guard lock(liveMutex);
        for (Session* s : live)
            if (s)
                s->interrupt(signal);
    });
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            Line& line = lines[i];
            std::unique_ptr<Session> session;
            try {
                session = std::make_unique<Session>(parser, line.port, Session::Signals::Forwarded);
                session->nameLineInLog(line.port);
                {
                    const std::lock_guard lock(liveMutex);
                    live[size_t(i)] = session.get();
                }
                if (const int signal = caught.load())
                    session->interrupt(signal); // came before the line was listed
                session->open();
            } catch (const Refusal& r) {
                line.openFault = r.message;
            }
            opened.count_down();
            if (going.get() && line.openFault.isEmpty())
                runRows(*session, line, wait);
            const std::lock_guard lock(liveMutex);
            live[size_t(i)] = nullptr;
        }));
    }
    // Each thread has its line before it starts; every end is counted once,
    // by the loop that waits for them all.
    QEventLoop loop;
    std::atomic<int> running{int(count)};
    for (auto& t : threads)
        QObject::connect(t.get(), &QThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        }, Qt::QueuedConnection);
    for (auto& t : threads)
        t->start();
    // Waiting for the opens in an event loop keeps the signal watch awake.
    {
        QEventLoop opening;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &opening, [&] {
            if (opened.try_wait())
                opening.quit();
        });
        tick.start(20);
        if (!opened.try_wait())
            opening.exec();
    }
    QString fault;
    for (const Line& line : lines)
        if (fault.isEmpty() && !line.openFault.isEmpty())
            fault = line.openFault;
    go.set_value(fault.isEmpty());
    if (running > 0)
        loop.exec();
    for (auto& t : threads)
        t->wait();
    if (const int signal = caught.load()) {
        // A line that a signal stopped before it ran says so too.
        for (Line& line : lines)
            if (line.stop.reason.isEmpty())
                line.stop = {interruptedWords(signal), 128 + signal};
        return;
    }
    if (!fault.isEmpty())
        throw Refusal{fault};
}

// The run's stop from its lines': a signal first, then the lost ports.
Stop stopOf(const QList<Line>& lines) {
    Stop stop;
    QStringList lost;
    for (const Line& line : lines) {
        if (line.stop.reason.isEmpty())
            continue;
        if (line.stop.status != LostPort)
            return line.stop;
        lost << line.stop.reason;
    }
    if (!lost.isEmpty())
        stop = {lost.join(QStringLiteral("; ")), LostPort};
    return stop;
}

} // namespace

int runSite(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr("Sets up a hall's screens from a sheet (CSV, UTF-8, a header row naming the columns). Each row "
        "is a screen: parameters (waiting for its confirmation), glyph, test texts. Columns: ") +
        Columns.join(QStringLiteral(", ")) +
        Ctl::tr(". Only address is needed; new-address sends the parameters; window with glyph-kind "
                       "uploads the glyph from --folder. Results go to <sheet>.results.csv, each row confirmed, sent, "
                       "no reply or not sent. Exit status 0 when no row lacks a reply, 3 when one does, 4 when the "
                       "port went away, 130 or 143 when interrupted (results written in each case)."));
    parser.addPositionalArgument(QStringLiteral("SHEET.csv"), Ctl::tr("The site sheet."));
    addLineOptions(parser);
    parser.addOption({QStringLiteral("folder"), Ctl::tr("The glyph folder (default WinNoPic, then the user's and the installed glyphs)."), QStringLiteral("DIR"), QStringLiteral("WinNoPic")});
    addWaitOptions(parser);
    return runCommand("site", parser, arguments, [&] {
        if (parser.positionalArguments().size() != 1)
            throw Refusal{Ctl::tr("one sheet, please: winscreenctl site SHEET.csv --port P")};
        const QString sheet = parser.positionalArguments().front();
        const FileRead file = readRegularFile(sheet, MaxSheetBytes);
        if (!file.ok())
            throw Refusal{QStringLiteral("%1: %2").arg(sheet, file.status == FileRead::Status::Missing ? Ctl::tr("no such file") : file.reason)};
        const WaitOptions wait = waitOptions(parser);
        QList<QStringList> rows = parseCsv(QString::fromUtf8(file.bytes));
        if (rows.isEmpty())
            throw Refusal{Ctl::tr("%1: empty").arg(sheet)};
        QStringList header;
        for (const QString& h : rows.takeFirst())
            header << h.trimmed().toLower();
        for (const QString& h : header)
            if (!Columns.contains(h))
                throw Refusal{Ctl::tr("%1, row 1: no column '%2' (the columns are: %3)").arg(sheet, h, Columns.join(QStringLiteral(", ")))};
        if (!header.contains(QStringLiteral("address")))
            throw Refusal{Ctl::tr("%1, row 1: the column 'address' is needed").arg(sheet)};

        // Every row is checked before anything is sent.
        const QStringList folders = glyphFolders(parser);
        QList<Screen> screens;
        for (int i = 0; i < rows.size(); ++i) {
            QHash<QString, QString> cells;
            for (int c = 0; c < header.size(); ++c)
                cells.insert(header[c], rows[i].value(c));
            screens << screenOf(sheet, i + 2, cells, folders);
        }

        const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
        QList<Line> lines = linesOf(sheet, screens, parser.value(QStringLiteral("port")), dryRun);

        QElapsedTimer total;
        total.start();
        if (lines.size() == 1) {
            // One line (a dry run has one, whatever the ports): on this
            // thread, as every other command runs.
            Session session(parser, lines.front().port, Session::Signals::Watched);
            session.open();
            runRows(session, lines.front(), wait);
            if (dryRun)
                return Done;
        } else {
            runLinesAtOnce(parser, lines, wait);
        }
        for (const Line& line : lines)
            for (Screen* s : line.screens)
                if (s->result.isEmpty()) {
                    s->result = QLatin1String(NotSent);
                    s->detail = line.stop.status >= 128 ? QStringLiteral("interrupted") : line.stop.reason;
                }
        return report(sheet, screens, stopOf(lines), total.elapsed());
    });
}

} // namespace winscreen::ctl
