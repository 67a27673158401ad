#include "base/qtoptions.h"

#include <utility>

namespace winscreen {

namespace {

// QGuiApplication's and QApplication's options, and the X11 platform's,
// with whether each takes a value.
const std::pair<const char*, bool> Options[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"session", true},
    {"style", true}, {"stylesheet", true}, {"display", true}, {"geometry", true}, {"title", true},
    {"name", true}, {"qmljsdebugger", true}, {"reverse", false}, {"widgetcount", false},
    {"nograb", false}, {"dograb", false}, {"sync", false},
};

QString platformOf(const QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("platform")))
        return parser.value(QStringLiteral("platform"));
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

} // namespace

void acceptQtOptions(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const auto& [name, takesValue] : Options) {
        QCommandLineOption option(QLatin1String(name), QString(), takesValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString qtOptionsHelp() {
    const QList<QPair<QString, QString>> options = {
        {QStringLiteral("-platform <name[:options]>"), QtOptions::tr("The platform plugin: xcb, wayland, offscreen …")},
        {QStringLiteral("-display <name>"), QtOptions::tr("The X display (instead of DISPLAY).")},
        {QStringLiteral("-style <name>"), QtOptions::tr("The widget style (Fusion by default, or QT_STYLE_OVERRIDE).")},
        {QStringLiteral("-stylesheet <file>"), QtOptions::tr("A style sheet for the application.")},
        {QStringLiteral("-platformtheme <name>"), QtOptions::tr("The platform theme (qt6ct, gtk3 …).")},
        {QStringLiteral("-reverse"), QtOptions::tr("Lay the window out from right to left.")},
        {QStringLiteral("-qwindowgeometry <geometry>"), QtOptions::tr("The first window's geometry, e.g. 800x600+10+10.")},
        {QStringLiteral("-qwindowtitle <title>"), QtOptions::tr("The first window's title.")},
        {QStringLiteral("-qwindowicon <file>"), QtOptions::tr("The default window icon.")},
        {QStringLiteral("-session <id>"), QtOptions::tr("The session to restore.")},
        {QStringLiteral("-plugin <name>"), QtOptions::tr("An extra plugin to load.")},
        {QStringLiteral("-platformpluginpath <folder>"), QtOptions::tr("Where platform plugins are found.")},
    };
    QString text = QtOptions::tr("\nQt's options, taken as every Qt program takes them:\n");
    for (const auto& [name, help] : options)
        text += QStringLiteral("  %1 %2\n").arg(name, -30).arg(help);
    return text;
}

bool styleChosen(const QCommandLineParser& parser) {
    return parser.isSet(QStringLiteral("style")) || !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
}

QString missingDisplay(const QCommandLineParser& parser) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The platform's name before its arguments ("xcb:…").
    const QString platform = platformOf(parser).section(u':', 0, 0).section(u';', 0, 0);
    const bool x11 = platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : platform == QLatin1String("xcb");
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (x11 && qEnvironmentVariableIsEmpty("DISPLAY") && !parser.isSet(QStringLiteral("display")))
        return QtOptions::tr("no display: DISPLAY is not set (for no window at all: -platform offscreen)");
    if (wayland && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QtOptions::tr("no display: WAYLAND_DISPLAY is not set (for no window at all: -platform offscreen)");
#else
    Q_UNUSED(parser);
#endif
    return {};
}

} // namespace winscreen
