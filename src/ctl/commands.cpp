/*
 * Carries out the ports, send, set, glyph and radio commands, each a function that returns the
 * program's exit status. A command describes its options on a local parser and gives runCommand a
 * lambda that does the work with the values read. Inside the lambda the input is checked before a
 * port is opened, and a missing or unusable value is thrown as a Refusal. Most commands then send
 * through a Session; radio kind 2, whose second command depends on the module's reply, runs a
 * RadioExchange instead. Results go out through sayOut and sayErr, and the status tells a script
 * how it ended.
 */
#include "ctl/commands.h"

#include "base/signalwatch.h"
#include "ctl/frame.h"
#include "link/portwords.h"
#include "link/radioexchange.h"
#include "protocol/radiocommands.h"
#include "protocol/screenframe.h"
#include "rules/requests.h"
#include "serial/portlist.h"

#include <cstdio>

namespace winscreen::ctl {

namespace {

QCommandLineOption option(const char* name, const QString& help, const char* value = nullptr,
                          const QString& defaultValue = {}) {
    // A null value name makes the option a flag, and a default given with it is dropped. An option
    // without a default reads as an empty string when it is not given, which the commands use to
    // notice what is missing.
    return value ? QCommandLineOption(QLatin1String(name), help, QLatin1String(value), defaultValue)
                 : QCommandLineOption(QLatin1String(name), help);
}

QString valueOf(const QCommandLineParser& p, const char* name) {
    return p.value(QLatin1String(name));
}

// The values of a command's options by name: an option given (even empty)
// or its default, a flag "1" when set.
GivenValues optionValues(const QCommandLineParser& p) {
    // The returned function keeps a reference to the parser, so it must not outlive it. The
    // callers use it up within the expression that makes it.
    return [&p](const QString& name) -> std::optional<QString> {
        // Flags carry no value, so they are answered by isSet. A new flag has to be named here as
        // well, or it would come back as an empty string when set instead of "1".
        if (name == QLatin1String("centred") || name == QLatin1String("oe") ||
            name == QLatin1String("data-polarity") || name == QLatin1String("latch"))
            return p.isSet(name) ? std::optional(QStringLiteral("1")) : std::nullopt;
        // Nothing is returned only when the option was not given and has no default either. Thus
        // --length left out gives "128", --text given as an empty string gives that empty string,
        // and --line left out gives nothing.
        if (!p.isSet(name) && p.value(name).isEmpty()) return std::nullopt;
        return p.value(name);
    };
}

// The line a test text goes to, by its name.
quint8 lineOption(const QCommandLineParser& p) {
    const QString line = valueOf(p, "line");
    // The name must match exactly, case included. An empty --line matches nothing and ends in the
    // refusal below too.
    for (const TextLine& l : TextLines)
        if (line == QLatin1String(l.name)) return l.command;
    throw Refusal{
        Ctl::tr("--line: upper-stored, upper-temporary, lower-stored or lower-call, not '%1'")
            .arg(line)};
}

} // namespace

int runPorts(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Ctl::tr("Lists the serial ports, with the USB adapter's description where there is one, "
                "and the simulated screens' ports with their addresses and process."));
    return runCommand("ports", parser, arguments, [&] {
        for (const PortEntry& port : availablePorts()) {
            QString about = port.description;
            // A process number other than 0 marks a simulated screen, and its words then replace
            // the port's own description.
            if (port.simulatorProcess != 0)
                about = port.simulatedAddresses.isEmpty()
                            ? Ctl::tr("simulated screen (winscreen-sim), process %1")
                                  .arg(port.simulatorProcess)
                            : Ctl::tr("simulated screen (winscreen-sim), addresses %1, process %2")
                                  .arg(port.simulatedAddresses)
                                  .arg(port.simulatorProcess);
            // The tab is printed only when a description follows, so a script can split each line
            // at the first tab and a bare port name has nothing trailing.
            std::printf("%s%s%s\n", qPrintable(escapedControls(port.name)),
                        about.isEmpty() ? "" : "\t", qPrintable(escapedControls(about)));
        }
        // An empty list is a success too: it prints nothing and ends with the same status.
        return Done;
    });
}

int runSend(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "Sends a test text to one line of a screen (commands A2-A5), as \"发送测试数据\" does. "
        "In a lower-call text \"@X\" becomes the call number (A001 for 1)."));
    addLineOptions(parser);
    parser.addOptions({
        option("address", Ctl::tr("The screen's address (default 254)."), "A",
               QStringLiteral("254")),
        option("line", Ctl::tr("upper-stored, upper-temporary, lower-stored or lower-call."),
               "LINE"),
        option("text", Ctl::tr("The text."), "T"),
        option("chinese-colour",
               Ctl::tr("Colour of Chinese characters, 1-7 or \"3=红绿\" (default 1)."), "C",
               QStringLiteral("1")),
        option("ascii-colour", Ctl::tr("Colour of other characters (default 1)."), "C",
               QStringLiteral("1")),
        option("window-kind",
               Ctl::tr("Window number at the head: 0 none, 1 16 dots, 2 24, 3 32 round, 4 32 "
                       "square (default 0)."),
               "K", QStringLiteral("0")),
        option("length", Ctl::tr("The screen's length in dots (default 128)."), "L",
               QStringLiteral("128")),
        option("board", Ctl::tr("dual (default) or full colour."), "B", QStringLiteral("dual")),
        option("centred", Ctl::tr("Centre the text (default: left).")),
        option("call-number", Ctl::tr("The call number for \"@X\" (default 1)."), "N",
               QStringLiteral("1")),
    });
    return runCommand("send", parser, arguments, [&] {
        // isSet tells an option left out from one given empty. An empty --text passes here and is
        // left to checkedMessage to judge.
        if (!parser.isSet(QStringLiteral("line"))) throw Refusal{Ctl::tr("--line is required")};
        if (!parser.isSet(QStringLiteral("text"))) throw Refusal{Ctl::tr("--text is required")};
        const TextToSend text{lineOption(parser), QStringLiteral("text"), valueOf(parser, "text")};
        // The frame is built in full before the session is opened, so a text or colour that is
        // refused leaves the port untouched.
        const MessageFrame frame =
            checked([&] { return checkedMessage(text, optionValues(parser)); });
        const auto session = openSession(parser);
        session->link().sendMessageFrame(frame);
        return finish(*session, "send"); // the frame leaves before the port closes
    });
}

int runSet(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Ctl::tr("Gives a screen new parameters (the 17-byte frame of \"修改参数\") and waits for "
                "its success reply. "
                "Exit status 0 when the screen confirmed the new address, 3 when no try was "
                "confirmed, 4 when the port "
                "went away, 130 or 143 when interrupted."));
    addLineOptions(parser);
    parser.addOptions({
        option("address", Ctl::tr("The screen's present address (default 1)."), "OLD",
               QStringLiteral("1")),
        option("new-address", Ctl::tr("Its new address (default 2)."), "NEW", QStringLiteral("2")),
        option("length", Ctl::tr("Length in dots (default 128)."), "L", QStringLiteral("128")),
        option("speed", Ctl::tr("Scroll speed (default 1)."), "S", QStringLiteral("1")),
        option("window", Ctl::tr("Window number (default 0)."), "W", QStringLiteral("0")),
        option("window-colour", Ctl::tr("Colour of the window number (default 1)."), "C",
               QStringLiteral("1")),
        option("chinese-call-colour", Ctl::tr("Call texts, Chinese characters (default 1)."), "C",
               QStringLiteral("1")),
        option("ascii-call-colour", Ctl::tr("Call texts, other characters (default 1)."), "C",
               QStringLiteral("1")),
        option("window-background", Ctl::tr("Background of the window number (default 0)."), "C",
               QStringLiteral("0")),
        option("content-background", Ctl::tr("Background of the texts (default 0)."), "C",
               QStringLiteral("0")),
        option("oe", Ctl::tr("OE polarity (\"OE极性\").")),
        option("data-polarity", Ctl::tr("Data polarity (\"数据±\").")),
        option("latch", Ctl::tr("Latch (\"锁存\").")),
    });
    addWaitOptions(parser);
    return runCommand("set", parser, arguments, [&] {
        // Address, colours and the three flags are checked together before the port is opened. The
        // wait options are read before that point as well.
        const ParameterValues values =
            checked([&] { return checkedParameters(optionValues(parser)); });
        const WaitOptions wait = waitOptions(parser);
        const auto opened = openSession(parser);
        // opened owns the session until the lambda returns; this is only a shorter name for it.
        Session& session = *opened;
        const ParameterOutcome outcome = session.changeParameters(values, wait);
        // A dry run had no screen to answer it, so its outcome is not judged and it counts as
        // done.
        if (session.dryRun()) return Done;
        session.close(); // a server that reset the connection at the end is a lost port
        const int from = values.address, to = values.newAddress;
        ParameterOutcome::Status status = outcome.status;
        // A missing reply has another meaning when the session had to stop, so it is reported as a
        // lost port with the reason for the stop. The test comes after close() to include a loss
        // found only there. A confirmation already received is kept, even if the port is lost
        // while closing.
        if (status == ParameterOutcome::Status::NoReply && session.mustStop())
            status = ParameterOutcome::Status::PortLost;
        switch (status) {
        case ParameterOutcome::Status::Confirmed:
            sayOut(Ctl::tr("confirmed: the screen at %1 is now at %2 (%3)")
                       .arg(from)
                       .arg(to)
                       .arg(outcome.describe()));
            return Done;
        case ParameterOutcome::Status::NoReply:
            // The new address is mentioned only when it was tried as well. From 1 to 2 the message
            // then reads "from the screen at 1 (or at 2)".
            sayErr(wait.retryAtNewAddress
                       ? Ctl::tr("winscreenctl set: no confirmation from the screen at %1 (or at "
                                 "%2): %3")
                             .arg(from)
                             .arg(to)
                             .arg(outcome.describe())
                       : Ctl::tr("winscreenctl set: no confirmation from the screen at %1: %2")
                             .arg(from)
                             .arg(outcome.describe()));
            return NoAnswer;
        case ParameterOutcome::Status::AnsweredAtNewAddress:
            // Not a confirmation: whatever screen is at the new address answered.
            sayErr(Ctl::tr("winscreenctl set: not confirmed by the screen at %1: %2")
                       .arg(from)
                       .arg(outcome.describe()));
            return NoAnswer;
        // Both leave the switch for the shared ending below, where the session's stop supplies the
        // words and the exit status.
        case ParameterOutcome::Status::PortLost:
        case ParameterOutcome::Status::Interrupted:
            break;
        }
        const Stop stop = session.stop();
        sayErr(Ctl::tr("winscreenctl set: %1; the screen at %2 did not confirm %3")
                   .arg(stop.words)
                   .arg(from)
                   .arg(to));
        return exitStatusOf(stop);
    });
}

int runGlyph(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Ctl::tr("Uploads a window-number glyph from the glyph folder, as \"发送窗口数据\" does."));
    addLineOptions(parser);
    parser.addOptions({
        option("address", Ctl::tr("The screen's address (default 1)."), "A", QStringLiteral("1")),
        option("window", Ctl::tr("The window number, as the file is named."), "W"),
        option("kind", Ctl::tr("0 16 dots, 1 24 dots, 2 32 round (default), 3 32 square."), "K",
               QStringLiteral("2")),
        option("window-colour", Ctl::tr("Colour of the number (default 1)."), "C",
               QStringLiteral("1")),
        option(
            "folder",
            Ctl::tr(
                "The glyph folder (default WinNoPic, then the user's and the installed glyphs)."),
            "DIR", QStringLiteral("WinNoPic")),
    });
    return runCommand("glyph", parser, arguments, [&] {
        const QString number = valueOf(parser, "window");
        // There is no default, so this catches --window left out and --window given empty alike.
        if (number.isEmpty()) throw Refusal{Ctl::tr("--window is required")};
        // Only the text "0" gets this clearer message. Another spelling such as "00" goes on to
        // the range check below, which starts at 1.
        if (number == QLatin1String("0"))
            throw Refusal{Ctl::tr("--window: window number 0 needs no glyph")};
        const int address = checked([&] {
            return checkedInteger(QStringLiteral("address"), valueOf(parser, "address"),
                                  AddressRange);
        });
        const int window = checked([&] {
            return checkedInteger(QStringLiteral("window"), number, {1, WindowNumberRange.high});
        });
        const int kind = checked([&] {
            return checkedCode(QStringLiteral("kind"), valueOf(parser, "kind"), GlyphKindRange);
        });
        const int colour = checked([&] {
            return checkedCode(QStringLiteral("window-colour"), valueOf(parser, "window-colour"),
                               ColourRange);
        });
        // The file is looked up by the number as it was typed, not by the integer checked above,
        // because the option names the file. The frame below carries the integer.
        const LoadedGlyph loaded =
            checked([&] { return checkedGlyphFile(glyphFolders(parser), kind, number); });
        const auto session = openSession(parser);
        // The casts to one byte rely on the checks above having limited all three values.
        session->link().sendGlyph(quint8(address), quint8(window), quint8(colour), loaded);
        return finish(*session, "glyph");
    });
}

int runRadio(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Ctl::tr("Programs the radio module on the port, as \"写无线信道\" does: kind 0 and 1 the "
                "channel, kind 2 "
                "the setting after the module's challenge. A dry run of kind 2 shows the query and "
                "the setting; "
                "the answer between them depends on the module's challenge. Kind 2 sends all three "
                "commands as the window does, "
                "whatever the replies, and says what came back to each; it stops only without a "
                "challenge (no reply to the query, "
                "or one of fewer than 11 bytes: exit status 3), when the port goes (4) or on a "
                "signal. Exit status 0 means the "
                "commands were sent, not that the module took them."));
    addLineOptions(parser);
    parser.addOptions({
        option("kind", Ctl::tr("The module's kind: 0, 1 or 2."), "K"),
        option("channel", Ctl::tr("Kinds 0 and 1: the channel, 1-9 or \"5-信道\" (default 1)."),
               "N", QStringLiteral("1")),
        option("setting", Ctl::tr("Kind 2: the setting digit (default 1)."), "D",
               QStringLiteral("1")),
        option("masks", Ctl::tr("Kind 2: the three masks of the answer (default 0,0,0)."), "A,B,C",
               QStringLiteral("0,0,0")),
    });
    return runCommand("radio", parser, arguments, [&] {
        const QString kind = valueOf(parser, "kind");
        if (kind != QLatin1String("0") && kind != QLatin1String("1") && kind != QLatin1String("2"))
            throw Refusal{Ctl::tr("--kind: 0, 1 or 2, not '%1'").arg(kind)};
        // Channel, setting and masks are checked whatever the kind, so a bad --masks is refused
        // for kind 0 as well, although only kind 2 uses it. The defaults pass when an option does
        // not apply.
        const int channel = checked([&] {
            return checkedCode(QStringLiteral("channel"), valueOf(parser, "channel"), ChannelRange,
                               u'-');
        });
        // The setting is held to the same limits as a colour.
        const auto setting = quint8(checked([&] {
            return checkedCode(QStringLiteral("setting"), valueOf(parser, "setting"), ColourRange);
        }));
        const std::array<quint8, 3> masks = masksOption(parser, QStringLiteral("masks"));
        // Kinds 0 and 1 take the channel as an ASCII digit: channel 5 becomes the character '5',
        // 0x35. This works for a single digit only, so the channel must not exceed 9.
        const auto channelChar = static_cast<quint8>('0' + channel);
        // Kinds 0 and 1 go through a session like the other commands and do not read a reply here.
        if (kind != QLatin1String("2")) {
            const auto session = openSession(parser);
            if (kind == QLatin1String("0"))
                session->link().programKind0(channelChar);
            else
                session->link().programKind1(channelChar);
            return finish(*session, "radio");
        }
        // This comes before the port test, so a dry run of kind 2 needs no --port. The frames are
        // printed directly, as there is no session to do it.
        if (parser.isSet(QStringLiteral("dry-run"))) {
            HexPrinter printer;
            printer.traffic(Direction::Out, Channel::Direct, radio::kind2Query());
            printer.traffic(Direction::Out, Channel::Direct, radio::kind2Setting(setting));
            return Done;
        }
        if (valueOf(parser, "port").isEmpty())
            throw Refusal{Ctl::tr("--port: no port given (or --dry-run)")};
        RadioExchange exchange;
        // The line is watched between the commands, and SIGINT or SIGTERM
        // ends the exchange at its next step; the module's replies stop it
        // only where it cannot go on (no challenge), as in the window.
        exchange.setWatchedLine(true);
        // The function is empty because the exchange reads the flag itself. The watch still has to
        // exist, since it installs the handlers that raise the flag, and it needs a name: an
        // unnamed one would be destroyed at once and the signals would end the process again.
        const SignalWatch watch([](int) {});
        exchange.setCancelFlag(SignalWatch::caughtFlag());
        TrafficLog traffic;
        // The log must be attached before run() starts, or the first command would be missing from
        // it.
        attachTrafficLog(sessionOptions(parser), exchange.observers(), traffic);
        const RadioResult exchanged = exchange.run(valueOf(parser, "port"), setting, masks);
        // A garbage flood is shown by its head and its size.
        constexpr qsizetype Shown = 32;
        // A reply of 32 bytes is shown whole. One of 40 bytes shows its first 32, followed by " …
        // (40 bytes)".
        const auto hexOf = [](const QByteArray& reply) {
            QString hex = QString::fromLatin1(reply.left(Shown).toHex(' ').toUpper());
            if (reply.size() > Shown) hex += Ctl::tr(" … (%1 bytes)").arg(reply.size());
            return hex;
        };
        const QString replyHex = hexOf(exchanged.replyA);
        // What came back to a command: nothing, or its bytes and whether they
        // are a frame in the commands' own layout (which no module is known to use).
        const auto said = [&](const QByteArray& reply) {
            if (reply.isEmpty()) return Ctl::tr("nothing");
            return Ctl::tr("%1 (%2)").arg(
                hexOf(reply), isModuleAnswer(reply)
                                  ? Ctl::tr("a frame in the commands' layout, its sum true")
                                  : Ctl::tr("not in the commands' layout"));
        };
        switch (exchanged.status) {
        case RadioResult::Status::Done:
            sayOut(Ctl::tr("query: %1").arg(said(exchanged.replyA)));
            sayOut(Ctl::tr("answer to the challenge: %1").arg(said(exchanged.replyB)));
            sayOut(Ctl::tr("setting %1: %2").arg(setting).arg(said(exchanged.replyC)));
            sayOut(Ctl::tr("the three commands were sent; the replies do not say whether the "
                           "module took the setting"));
            return Done;
        case RadioResult::Status::NoPort:
            // A port that cannot be opened is treated as bad input, in the same form as a missing
            // --port, and not as a port lost on the way.
            throw Refusal{Ctl::tr("--port: %1").arg(exchanged.portFault)};
        case RadioResult::Status::Silent:
            sayErr(Ctl::tr("winscreenctl radio: the module did not answer"));
            return NoAnswer;
        case RadioResult::Status::Incomplete:
            sayErr(
                Ctl::tr("winscreenctl radio: the module's answer is incomplete: %1").arg(replyHex));
            return NoAnswer;
        case RadioResult::Status::Lost:
            // The loss is read without a test, so the exchange must have filled it in whenever it
            // reports Lost.
            sayErr(Ctl::tr("winscreenctl radio: port %1 lost: %2")
                       .arg(valueOf(parser, "port"), portLossWords(*exchanged.loss)));
            return LostPort;
        case RadioResult::Status::Interrupted: {
            // The exchange reports only that it was interrupted. Which signal it was comes from
            // the watch, which is still alive here, and it decides both the words and the exit
            // status.
            const Stop stop = signalStop(SignalWatch::lastSignal());
            sayErr(QStringLiteral("winscreenctl radio: %1").arg(stop.words));
            return exitStatusOf(stop);
        }
        }
        // The cases above all return or throw, so this is reached only by a status that the switch
        // does not name.
        return Failed;
    });
}

} // namespace winscreen::ctl
