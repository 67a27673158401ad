/*
 * Registers Qt's own options with the program's parser, writes their help text, and judges from
 * the parsed line and the environment whether a style was chosen and a display can be reached.
 * acceptQtOptions has to run before the command line is parsed, because the other checks query the
 * options it adds. The display check first settles which platform is meant, then looks for a
 * display name, and for X11 also tries to connect to it. It returns text instead of failing, and
 * an empty string means that nothing stands in the way.
 */
#include "base/qtoptions.h"

#include <utility>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace winscreen {

namespace {

// QGuiApplication's and QApplication's options, and the X11 platform's,
// with whether each takes a value.
const std::pair<const char*, bool> Options[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"style", true},           {"stylesheet", true},
    {"display", true},         {"geometry", true},
    {"title", true},           {"name", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
};

// The option wins over the environment as soon as it is given, even with an empty value. An empty
// result means that no platform was asked for.
QString platformOf(const QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("platform"))) return parser.value(QStringLiteral("platform"));
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

} // namespace

void acceptQtOptions(QCommandLineParser& parser) {
    // Without this mode "-style" would be read as a cluster of the short options s, t, y, l and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const auto& [name, takesValue] : Options) {
        // QCommandLineOption expects a value only when it has a value name, so the empty name
        // makes "reverse" or "sync" a plain flag. The word "value" itself is not seen, as the
        // option is hidden from the help.
        QCommandLineOption option(QLatin1String(name), QString(),
                                  takesValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString qtOptionsHelp() {
    const QList<QPair<QString, QString>> options = {
        {QStringLiteral("-platform <name[:options]>"),
         QtOptions::tr("The platform plugin: xcb, wayland, offscreen …")},
        {QStringLiteral("-display <name>"), QtOptions::tr("The X display (instead of DISPLAY).")},
        {QStringLiteral("-style <name>"),
         QtOptions::tr("The widget style (Fusion by default, or QT_STYLE_OVERRIDE).")},
        {QStringLiteral("-stylesheet <file>"), QtOptions::tr("A style sheet for the application.")},
        {QStringLiteral("-platformtheme <name>"),
         QtOptions::tr("The platform theme (qt6ct, gtk3 …).")},
        {QStringLiteral("-reverse"), QtOptions::tr("Lay the window out from right to left.")},
        {QStringLiteral("-qwindowgeometry <geometry>"),
         QtOptions::tr("The first window's geometry, e.g. 800x600+10+10.")},
        {QStringLiteral("-qwindowtitle <title>"), QtOptions::tr("The first window's title.")},
        {QStringLiteral("-qwindowicon <file>"), QtOptions::tr("The default window icon.")},
        {QStringLiteral("-session <id>"), QtOptions::tr("The session to restore.")},
        {QStringLiteral("-plugin <name>"), QtOptions::tr("An extra plugin to load.")},
        {QStringLiteral("-platformpluginpath <folder>"),
         QtOptions::tr("Where platform plugins are found.")},
    };
    QString text = QtOptions::tr("\nQt's options, taken as every Qt program takes them:\n");
    // The width -30 pads the option on the right to 30 columns so that the descriptions line up.
    // The longest entry, "-platformpluginpath <folder>", has 28 characters, and a longer one than
    // 30 would push its text out of the column.
    for (const auto& [name, help] : options)
        text += QStringLiteral("  %1 %2\n").arg(name, -30).arg(help);
    return text;
}

bool styleChosen(const QCommandLineParser& parser) {
    // A QT_STYLE_OVERRIDE that is set but empty counts as no choice.
    return parser.isSet(QStringLiteral("style")) ||
           !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
namespace {

// Whether the X server a display name ("[HOST]:N[.S]") names takes a
// connection: its local socket, or its TCP port 6000 + N on HOST, within a
// second. Only whether it is there: what it then says is Qt's business.
bool displayAnswers(const QString& name) {
    // The last colon splits the name: "host:10.0" gives the host "host" and the number 10, the
    // screen after the dot being dropped. A name with no colon cannot be a display and counts as
    // not answering.
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon < 0) return false;
    const QString host = name.left(colon);
    bool ok = false;
    const int number = name.mid(colon + 1).section(u'.', 0, 0).toInt(&ok);
    // The upper limit keeps the socket path at 20 bytes or fewer, well within sun_path for both
    // copies below, and the highest TCP port at 15999.
    if (!ok || number < 0 || number > 9999) return false;
    if (host.isEmpty() || host == QLatin1String("unix")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::memcpy(at.sun_path, path.constData(), size_t(path.size()));
        bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        if (!answers) {
            // The abstract socket of the same name, where the file is not shared.
            sockaddr_un abstract{};
            abstract.sun_family = AF_UNIX;
            // An abstract name starts with a zero byte, which the cleared structure already holds,
            // and has no terminator. Its end comes from the address length alone, so the length
            // must be exact: for display 0 the path is 17 bytes, and one byte for the leading zero
            // is added. Passing sizeof here would make the trailing zeros part of the name.
            std::memcpy(abstract.sun_path + 1, path.constData(), size_t(path.size()));
            answers = ::connect(fd, reinterpret_cast<sockaddr*>(&abstract),
                                socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
        }
        ::close(fd);
        return answers;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), QByteArray::number(6000 + number).constData(),
                      &hints, &found) != 0)
        return false;
    bool answers = false;
    // A host can resolve to several addresses, IPv6 and IPv4 for instance. They are tried in turn
    // until one accepts, each with its own wait of up to 1000 ms.
    for (addrinfo* a = found; a && !answers; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answers = true;
        } else if (errno == EINPROGRESS) {
            // The socket is non-blocking, so a connection under way is waited for here. poll also
            // reports a refused connection as ready, and only SO_ERROR being 0 tells that it was
            // made.
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            answers = ::poll(&p, 1, 1000) == 1 &&
                      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answers;
}

} // namespace
#endif

QString missingDisplay(const QCommandLineParser& parser) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The platform's name before its arguments ("xcb:…").
    const QString platform = platformOf(parser).section(u':', 0, 0).section(u';', 0, 0);
    // With no platform named, X11 is assumed only when WAYLAND_DISPLAY is empty. If that is set,
    // both flags stay false and the function finds nothing missing. A named platform decides
    // alone: "xcb" is X11, and the prefix test also takes names such as "wayland-egl".
    const bool x11 = platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                        : platform == QLatin1String("xcb");
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (x11 && qEnvironmentVariableIsEmpty("DISPLAY") && !parser.isSet(QStringLiteral("display")))
        return QtOptions::tr(
            "no display: DISPLAY is not set (for no window at all: -platform offscreen)");
    if (x11) {
        // The option overrides DISPLAY, as the test above already allowed for. An empty -display
        // value passes that test but fails here, since it has no colon.
        const QString display = parser.isSet(QStringLiteral("display"))
                                    ? parser.value(QStringLiteral("display"))
                                    : qEnvironmentVariable("DISPLAY");
        if (!displayAnswers(display))
            return QtOptions::tr("no display: the X display '%1' does not answer (for no window at "
                                 "all: -platform offscreen)")
                .arg(display.left(100));
    }
    if (wayland && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QtOptions::tr(
            "no display: WAYLAND_DISPLAY is not set (for no window at all: -platform offscreen)");
#else
    Q_UNUSED(parser);
#endif
    return {};
}

} // namespace winscreen
