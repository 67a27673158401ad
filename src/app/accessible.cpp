/*
 * Gives Qt's accessibility layer a factory that picks roles for a few of the program's widgets and
 * leaves the rest to Qt.
 */
#include "app/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include <utility>

namespace winscreen {

namespace {

// Qt asks with the object's own class name first, then with each base class's until a factory
// answers, so a QFrame subclass can also arrive here as "QFrame".
QAccessibleInterface* roleOf(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String("winscreen::TStatusBar"))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (widget->isWindow() && (className == QLatin1String("winscreen::TForm1") ||
                               className == QLatin1String("winscreen::THallWindow") ||
                               className == QLatin1String("winscreen::TLogWindow")))
        return new QAccessibleWidget(widget, QAccessible::Window);
    // A panel of controls (the board type, the keyboard): a group with its name.
    if (className == QLatin1String("QFrame") && !widget->isWindow() &&
        !widget->accessibleName().isEmpty())
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // Null means no answer here, and Qt goes on looking.
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static bool installed = false;
    if (!std::exchange(installed, true)) QAccessible::installFactory(roleOf);
}

} // namespace winscreen
