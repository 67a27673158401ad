/*
 * Works out where windows go and lets running copies of the program learn of each other's windows.
 * WindowTracker reads the other copies' rectangles from WindowRegistry, moves its window to the
 * place placeAmong picks, and publishes the frame once the window has come to rest. The registry
 * is a folder with one file per process, so a copy writes its own file and reads the rest.
 * placeBeside serves companion windows and falls back on placeAmong. The tracker keeps a reference
 * to the registry, which must outlive it.
 */
#include "desktop/placement.h"

#include "files/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace winscreen {

namespace {

// An overlap counts once for each window under it: 100 by 100 covered over two stacked windows
// comes to 20000.
qint64 coveredArea(const QRect& window, const QList<QRect>& others) {
    qint64 area = 0;
    for (const QRect& other : others) {
        const QRect both = window.intersected(other);
        if (!both.isEmpty()) area += qint64(both.width()) * both.height();
    }
    return area;
}

bool sameCorner(const QPoint& at, const QList<QRect>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const QRect& r) { return r.topLeft() == at; });
}

bool processRunning(qint64 pid) {
#ifdef Q_OS_UNIX
    // Signal 0 sends nothing and merely tests whether the process exists; EPERM means it does but
    // may not be signalled. The pid must be positive because kill takes 0 and negative numbers as
    // groups of processes.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return pid > 0;
#endif
}

} // namespace

// For a work area of 1920 by 1040 at 0,0 and a window of 800 by 600, the centre is 560,220. With
// another such window exactly there, that place is passed over; the right edge (1120,220) and the
// left both cover 240 by 600, the steps more, and the right wins as the first.
QPoint placeAmong(const QRect& workArea, const QSize& size, const QList<QRect>& others) {
    const QPoint centred(workArea.left() + (workArea.width() - size.width()) / 2,
                         workArea.top() + (workArea.height() - size.height()) / 2);
    if (others.isEmpty()) return centred;
    // Kept inside the work area where it fits; a window larger than the
    // work area keeps its top-left corner on it.
    const auto inside = [&](QPoint at) {
        // QRect's right() is left plus width less one, hence the + 1.
        at.setX(std::max(workArea.left(), std::min(at.x(), workArea.right() + 1 - size.width())));
        at.setY(std::max(workArea.top(), std::min(at.y(), workArea.bottom() + 1 - size.height())));
        return at;
    };
    QList<QPoint> candidates{centred, inside({workArea.right() + 1 - size.width(), centred.y()}),
                             inside({workArea.left(), centred.y()})};
    for (int step = 1; step <= 8; ++step)
        candidates.append(inside(centred + QPoint(32 * step, 32 * step)));
    QPoint best = centred;
    // -1 marks that no candidate has been taken yet. If they all share a corner with other
    // windows, best remains the centred place.
    qint64 bestArea = -1;
    for (const QPoint& at : candidates) {
        if (sameCorner(at, others)) continue;
        const qint64 area = coveredArea(QRect(at, size), others);
        if (bestArea < 0 || area < bestArea) {
            best = at;
            bestArea = area;
        }
    }
    return best;
}

QRect placeBeside(const QRect& workArea, const QSize& preferred, const QSize& minimum,
                  const QRect& mainFrame, const QRect& keepClear) {
    // The free strips on the four sides of a rectangle, within the work area.
    const auto sidesOf = [&](const QRect& r) {
        return QList<QRect>{
            QRect(QPoint(r.right() + 1, workArea.top()), workArea.bottomRight()),   // right
            QRect(workArea.topLeft(), QPoint(r.left() - 1, workArea.bottom())),     // left
            QRect(QPoint(workArea.left(), r.bottom() + 1), workArea.bottomRight()), // below
            QRect(workArea.topLeft(), QPoint(workArea.right(), r.top() - 1)),       // above
        };
    };
    // The second round, around keepClear, lets the companion cover the rest of the main window.
    for (const QRect& around : {mainFrame, keepClear}) {
        QRect best;
        for (const QRect& side : sidesOf(around)) {
            const QRect free = side.intersected(workArea);
            if (free.width() < minimum.width() || free.height() < minimum.height()) continue;
            // Strictly larger, so on a tie the order of sidesOf decides, right first.
            if (best.isNull() ||
                qint64(free.width()) * free.height() > qint64(best.width()) * best.height())
                best = free;
        }
        if (best.isNull()) continue;
        // As large as it likes within the strip, at the strip's edge nearest
        // the main window, centred along it.
        const QSize size(std::min(preferred.width(), best.width()),
                         std::min(preferred.height(), best.height()));
        QPoint at(best.left() + (best.width() - size.width()) / 2,
                  best.top() + (best.height() - size.height()) / 2);
        // Replaces one coordinate so that the companion touches around: a strip starting at 1200
        // beside a frame ending at 1199 gives x 1200.
        if (best.left() > around.right())
            at.setX(best.left());
        else if (best.right() < around.left())
            at.setX(best.right() + 1 - size.width());
        else if (best.top() > around.bottom())
            at.setY(best.top());
        else
            at.setY(best.bottom() + 1 - size.height());
        return QRect(at, size);
    }
    // No room beside: over the main window, no larger than the work area
    // (a display that the preferred size overflows, as at 2x on a small one).
    const QSize size = preferred.boundedTo(workArea.size()).expandedTo(minimum);
    return QRect(placeAmong(workArea, size, {mainFrame}), size);
}

QString windowRegistryFolder(const QString& base, const QString& platform, const QString& display) {
    // The name as a file's: ":0.0" as "_0.0"; "localhost:10" as "localhost_10".
    QString key = platform + u'-' + display;
    // Slashes are replaced too, so a display's name cannot add a folder level.
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-') c = u'_';
    return QDir(base).filePath(QStringLiteral("windows-") + key.left(100));
}

QString windowRegistryFolderHere(const QString& base) {
    const QString platform = QGuiApplication::platformName();
    return windowRegistryFolder(
        base, platform,
        qEnvironmentVariable(platform == QLatin1String("wayland") ? "WAYLAND_DISPLAY" : "DISPLAY"));
}

WindowRegistry::WindowRegistry(QString folder)
    : m_folder(std::move(folder)) {
    m_own = QDir(m_folder).filePath(
        QStringLiteral("window-%1").arg(QCoreApplication::applicationPid()));
}

WindowRegistry::~WindowRegistry() {
    // A copy that is killed leaves its file behind, for others() in another copy to clear away.
    if (!m_own.isEmpty()) QFile::remove(m_own);
}

QList<QRect> WindowRegistry::others() const {
    QList<QRect> windows;
    const QDir folder(m_folder);
    // Filtered here rather than by a name filter, which Qt turns into a
    // regular expression compiled at every start.
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!name.startsWith(QLatin1String("window-"))) continue;
        bool number = false;
        const qint64 pid = name.mid(7).toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid()) continue;
        if (!processRunning(pid)) {
            QFile::remove(folder.filePath(name));
            continue;
        }
        const FileRead read = readRegularFile(folder.filePath(name), 256);
        const QList<QByteArray> fields = read.bytes.trimmed().split(' ');
        // A file that is too long, unreadable or without four fields is passed over but left in
        // place, since its process still counts as running.
        if (!read.ok() || fields.size() != 4) continue;
        int v[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            v[i] = fields[i].toInt(&ok);
        if (ok && v[2] > 0 && v[3] > 0) windows.append(QRect(v[0], v[1], v[2], v[3]));
    }
    return windows;
}

void WindowRegistry::publish(const QRect& window) {
    if (!QDir().mkpath(m_folder)) return;
    // Best effort: a copy that cannot tell the others only makes the next
    // window open where it would have anyway.
    replaceFile(m_own,
                QStringLiteral("%1 %2 %3 %4\n")
                    .arg(window.x())
                    .arg(window.y())
                    .arg(window.width())
                    .arg(window.height())
                    .toLatin1(),
                {false, false});
}

QSize framedSizeOf(const QWidget* window) {
    // Equal sizes are taken to mean no frame yet: 800 by 600 then counts as 810 by 640.
    const QSize frame = window->frameGeometry().size();
    return frame != window->size() ? frame : frame + QSize(10, 40);
}

WindowTracker::WindowTracker(QWidget* window, WindowRegistry& registry, const QRect& workArea)
    : QObject(window)
    , m_window(window)
    , m_registry(registry) {
    // The place is worked out from the window's present size, so the window must be sized before
    // the tracker is made.
    if (const QList<QRect> others = registry.others(); !others.isEmpty()) {
        window->move(placeAmong(workArea, framedSizeOf(window), others));
        window->setProperty(PlacedAmongOthers, true);
    }
    m_settle.setSingleShot(true);
    m_settle.setInterval(250);
    connect(&m_settle, &QTimer::timeout, this,
            [this] { m_registry.publish(m_window->frameGeometry()); });
    window->installEventFilter(this);
}

bool WindowTracker::eventFilter(QObject* watched, QEvent* event) {
    // Starting a running timer begins its 250 ms anew, so a drag's stream of moves ends in one
    // write.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                                event->type() == QEvent::Resize))
        m_settle.start();
    return false;
}

} // namespace winscreen
