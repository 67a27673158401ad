#pragma once
// Where a window goes when another copy of the program already has one on
// the desktop: not exactly over it (the operator would take the two for
// one), but beside it, both wholly in the work area (the screen without the
// panels and docks).

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

class QWidget;

namespace winscreen {

// The top-left corner for a window of size in workArea: centred when no
// other window is in the way; else, of the centred place, the places at the
// work area's right and left edges and steps down and right of the centre,
// the one that covers least of the others' windows (the first on a tie).
QPoint placeAmong(const QRect& workArea, const QSize& size, const QList<QRect>& others);

// Where a companion window goes beside a main window (its frame), in the
// work area: a free side of the main window where one holds at least
// minimum (the roomiest, the companion no larger than preferred); else a
// side of keepClear (the part of the main window that must stay in sight:
// its port row and status bar) with such room; else, where nothing has
// room, placeAmong's place at the preferred size bounded by the work area.
QRect placeBeside(const QRect& workArea, const QSize& preferred, const QSize& minimum,
                  const QRect& mainFrame, const QRect& keepClear);

// The windows of the program's running copies, one small file each in the
// user's runtime folder ("window-<process id>": left top width height), so
// that the next copy can place its window beside them. Files of processes
// that have ended are ignored and removed.
// Where the copies on one display tell each other where their windows are:
// a folder of base's a display (the platform and the display's name), so that
// a copy on another display is never in the way.
QString windowRegistryFolder(const QString& base, const QString& platform, const QString& display);
// That folder for the display this program's windows are on.
QString windowRegistryFolderHere(const QString& base);

class WindowRegistry {
public:
    explicit WindowRegistry(QString folder);
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // The other running copies' windows.
    QList<QRect> others() const;
    // Tells the others where this copy's window is now.
    void publish(const QRect& window);

private:
    QString m_folder;
    QString m_own;
};

// The size of a window's frame; before a window manager has framed it, its
// size with room for the frame one will draw (a title bar and borders), so
// that a window placed by it stays wholly in the work area once framed.
QSize framedSizeOf(const QWidget* window);

// The property a window placed among the others' windows is given (true), so
// that its own first placement leaves it there.
inline constexpr char PlacedAmongOthers[] = "winscreenPlacedAmongOthers";

// Places a program's main window among the other copies' windows before it
// is first shown (setting PlacedAmongOthers), and keeps the registry told
// where it is (when shown, and a moment after it was moved).
class WindowTracker : public QObject {
    Q_OBJECT
public:
    WindowTracker(QWidget* window, WindowRegistry& registry, const QRect& workArea);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    WindowRegistry& m_registry;
    QTimer m_settle;
};

} // namespace winscreen
