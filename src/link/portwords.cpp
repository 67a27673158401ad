/*
 * Builds the sentences that tell an operator why a port did not open, why an open one was lost,
 * and what kind of line is in use. Each function picks a source text by the cause or kind, has it
 * translated, and only then fills in names and details, so the translated text must keep the same
 * % markers. Fault and loss texts go through say, which honours a language given by the caller;
 * line descriptions use the program's own translation. A server that drops the connection while it
 * is being opened is worded through portLossWords, so both cases read alike.
 */
#include "link/portwords.h"

#include "serial/transport.h"

namespace winscreen {

namespace {

// The run-time lookup uses this name, while the QT_TRANSLATE_NOOP marks repeat it as a literal for
// the extraction tool. The two must stay equal, or the extracted texts are not found and the
// English source is shown.
constexpr char Context[] = "winscreen::PortWords";

// An empty std::function tests false and selects the program's translator. A caller's function
// receives the untranslated source text as its key.
QString say(const PortWordsLanguage& language, const char* source) {
    return language ? language(source) : QCoreApplication::translate(Context, source);
}

// A lookup concerns the host alone, so the port number is left out; a name that does not parse as
// a network address is returned whole.
QString networkHostOf(const QString& portName) {
    const std::optional<NetworkAddress> address = networkAddressOf(portName);
    return address ? address->host : portName;
}

// What a server that closed or reset the connection said, and that another
// client may hold the line (a server of one client at a time turns the
// second away so).
QString serverClosedWords(const PortWordsLanguage& language, const QString& what,
                          const QString& said) {
    // With nothing said by the server, the bare reason stands alone and the hint about another
    // client is dropped too.
    if (said.isEmpty()) return what;
    // Both values go into one arg call, which replaces the markers in a single pass: a "%2" inside
    // the server's own words stays as it is.
    return say(language, QT_TRANSLATE_NOOP("winscreen::PortWords",
                                           "%1, saying \"%2\"; another client may hold the line"))
        .arg(what, said);
}

} // namespace

QString portLossWords(const PortLoss& loss, const PortWordsLanguage& language) {
    const auto words = [&](const char* source) { return say(language, source); };
    switch (loss.cause) {
    case PortLoss::Removed:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "the device was removed"));
    case PortLoss::ReadFailed:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "a read failed, the line hung up"));
    case PortLoss::WriteFailed:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "a write failed"));
    case PortLoss::ServerClosed:
        return serverClosedWords(
            language,
            words(QT_TRANSLATE_NOOP("winscreen::PortWords", "the server closed the connection")),
            loss.serverSaid);
    case PortLoss::Reset:
        return serverClosedWords(
            language,
            words(QT_TRANSLATE_NOOP("winscreen::PortWords", "the server reset the connection")),
            loss.serverSaid);
    case PortLoss::NetworkFailed:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "network error (%1)"))
            .arg(loss.detail);
    // Leaves the switch for the text below it, which also serves a cause that has no case here.
    case PortLoss::Unavailable:
        break;
    }
    return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "the device is not available"));
}

QString portFaultWords(const QString& portName, const PortOpenResult& result,
                       const PortWordsLanguage& language) {
    // Fits only the texts whose sole marker is %1. Those with more markers call say directly and
    // pass all values at once, so that a percent sign in a port name is not taken for a marker.
    const auto words = [&](const char* source) { return say(language, source).arg(portName); };
    switch (result.fault) {
    case PortFault::None:
        // No fault gives an empty string, not a sentence.
        return {};
    case PortFault::NoSuchDevice:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: no such device"));
    case PortFault::InUse:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: in use by another program"));
    case PortFault::StaleLock:
        // The detail holds two values parted by a line break: "/tmp/lock\n1234" fills %2 with
        // "/tmp/lock" and %3 with "1234". If the second line is absent, %3 becomes empty.
        return say(language, QT_TRANSLATE_NOOP("winscreen::PortWords",
                                               "%1: a stale lock: %2 names process %3, which no "
                                               "longer runs, and this user may not "
                                               "remove it (remove the file, or ask its owner)"))
            .arg(portName, result.detail.section(u'\n', 0, 0), result.detail.section(u'\n', 1, 1));
    case PortFault::NoPermission:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords",
                                       "%1: no permission; add the user to the dialout group"));
    case PortFault::Refused:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: connection refused"));
    case PortFault::NoHost:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: no such host"));
    case PortFault::LookupTimedOut:
        return say(language,
                   QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: timed out looking up %2"))
            .arg(portName, networkHostOf(portName));
    case PortFault::Interrupted:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: the open was interrupted"));
    case PortFault::NoNetworkLines:
        return words(
            QT_TRANSLATE_NOOP("winscreen::PortWords",
                              "%1: network serial servers cannot be reached from this build"));
    case PortFault::Unreachable:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: network unreachable"));
    case PortFault::TimedOut:
        return words(QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: connection timed out"));
    case PortFault::BadAddress:
        return words(
            QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: the address must be HOST:PORT"));
    case PortFault::Dropped:
        // Taken in and turned away at once: a server of one client at a time does so.
        if (result.detail.isEmpty())
            return words(QT_TRANSLATE_NOOP("winscreen::PortWords",
                                           "%1: cannot open (the server closed the connection at "
                                           "once; another client may hold the line)"));
        // The detail here is what the server said. With "busy" the brackets hold: the server
        // closed the connection, saying "busy"; another client may hold the line. The language is
        // passed on so that the inner and outer text match.
        return say(language, QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: cannot open (%2)"))
            .arg(portName, portLossWords({PortLoss::ServerClosed, {}, result.detail}, language));
    case PortFault::Other:
        break;
    }
    // Reached for Other and for a fault without a case; the detail is shown as it came,
    // untranslated.
    return say(language, QT_TRANSLATE_NOOP("winscreen::PortWords", "%1: cannot open (%2)"))
        .arg(portName, result.detail);
}

QString lineDescriptionWords(const LineDescription& line) {
    const auto words = [](const char* source) {
        // These texts belong to another context than the rest of the file, so the literal here
        // must match the one in each mark below.
        return QCoreApplication::translate("winscreen::LineTransport", source);
    };
    using Kind = LineDescription::Kind;
    switch (line.kind) {
    case Kind::None:
        return {};
    case Kind::SerialDevice:
        return words(QT_TRANSLATE_NOOP("winscreen::LineTransport", "serial device %1"))
            .arg(line.name);
    case Kind::RawTcp:
        return words(QT_TRANSLATE_NOOP("winscreen::LineTransport",
                                       "%1: raw TCP; the line's speed and parity are the server's, "
                                       "the tool cannot set them"))
            .arg(line.name);
    case Kind::Rfc2217Set:
        return words(
                   QT_TRANSLATE_NOOP("winscreen::LineTransport", "%1: RFC 2217; the server set %2"))
            .arg(line.name, line.serverSet);
    // Each arg call fills the lowest-numbered marker still left, so the name has to come before
    // the baud rate.
    case Kind::Rfc2217Unconfirmed:
        return words(QT_TRANSLATE_NOOP(
                         "winscreen::LineTransport",
                         "%1: RFC 2217; the tool asked for %2 baud, the server did not confirm it"))
            .arg(line.name)
            .arg(line.askedBaud);
    case Kind::TelnetRefused:
        return words(QT_TRANSLATE_NOOP("winscreen::LineTransport",
                                       "%1: Telnet; the server refused the COM-PORT option, the "
                                       "line's settings are the server's"))
            .arg(line.name);
    case Kind::Rfc2217Unanswered:
        break;
    }
    // The text for Rfc2217Unanswered, and for a kind without a case above.
    return words(QT_TRANSLATE_NOOP("winscreen::LineTransport",
                                   "%1: RFC 2217; the server did not answer the COM-PORT option, "
                                   "the settings were sent anyway"))
        .arg(line.name);
}

} // namespace winscreen
