// Prints how long the tool's window takes to appear, and how much memory it
// holds then, beside a window with one bold KaiTi label (bench_onelabel), the
// floor of any window that draws Chinese in the tool's face.
//
// Each start is a fresh process on a real X server; the time runs from just
// before the process is made to the X server's MapNotify of its window, read
// from the server's event stream (the root window's SubstructureNotify), not
// polled. The two programs take turns, 11 starts each; medians and ranges.
// Memory is the resident set (VmRSS) at the map event and a second later.
//
// Run: build/bench/bench_startup [RUNS [TOOL]]   (an Xvfb of its own when DISPLAY
// is not set; TOOL another build's winscreen, to compare before and after)
//      build/bench/bench_startup --trace [RUNS [TOOL]]   where the tool's start
// goes, stage by stage (WINSCREEN_STARTUP_TRACE), beside the label's: each
// stage's median moment and median step from the one before, the process's
// own start the first.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double ms = 0;          // process made to window mapped
    long long mapKiB = 0;   // resident at the map event
    long long laterKiB = 0; // resident a second later
};

long long residentKiB(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Waits on the X connection (select, not polling) for a MapNotify, up to ms.
bool waitForMap(Display* x, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(x), &fds);
        timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        if (select(ConnectionNumber(x) + 1, &fds, nullptr, nullptr, &tv) < 0) return false;
    }
}

// Throws away what came before this start (the last window's unmap and so on).
void drain(Display* x) {
    XSync(x, False);
    while (XPending(x) > 0) {
        XEvent e;
        XNextEvent(x, &e);
    }
}

// traceFile: where the program's standard error goes, the trace asked of it
// (WINSCREEN_STARTUP_TRACE: the moment it was made); empty: nowhere, no trace.
bool startOnce(Display* x, const std::string& program, const QString& folder, Start& out,
               const std::string& traceFile = {}) {
    drain(x);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string dir = folder.toStdString();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2,
                                     traceFile.empty() ? "/dev/null" : traceFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    if (!traceFile.empty())
        setenv(
            "WINSCREEN_STARTUP_TRACE",
            std::to_string(
                std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count())
                .c_str(),
            1);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("WINSCREEN_STARTUP_TRACE");
    if (spawned != 0) return false;
    const bool mapped = waitForMap(x, 20000);
    const auto t1 = Clock::now();
    if (mapped) {
        out.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        out.mapKiB = residentKiB(pid);
        QThread::msleep(1000);
        out.laterKiB = residentKiB(pid);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return mapped;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    std::vector<double> ms, mapKiB, laterKiB;
    void add(const Start& s) {
        ms.push_back(s.ms);
        mapKiB.push_back(double(s.mapKiB));
        laterKiB.push_back(double(s.laterKiB));
    }
    void print(const char* name) const {
        std::printf("%-28s %6.1f ms (%.1f-%.1f)   %6.0f KiB at the map, %6.0f KiB a second later\n",
                    name, median(ms), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()), median(mapKiB), median(laterKiB));
    }
};

// An X server of our own when there is none: Xvfb on the first free display.
std::unique_ptr<QProcess> ownServer() {
    for (int n = 80; n < 120; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        auto xvfb = std::make_unique<QProcess>();
        xvfb->start(QStringLiteral("Xvfb"),
                    {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        if (!xvfb->waitForStarted(5000)) return nullptr;
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
            QThread::msleep(50);
        qputenv("DISPLAY", QByteArray(":") + QByteArray::number(n));
        return xvfb;
    }
    return nullptr;
}

// The stages of one traced start: (stage, moment in ms), in their order.
std::vector<std::pair<std::string, double>> stagesOf(const QString& file) {
    std::vector<std::pair<std::string, double>> stages;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return stages;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // "startup   41.2 ms   +3.1 ms  stage"
        if (!line.startsWith("startup ")) continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 6) continue;
        const double at = words[1].toDouble();
        stages.emplace_back(
            line.mid(line.indexOf("ms  ", line.indexOf("ms") + 2) + 4).toStdString(), at);
    }
    return stages;
}

// Each stage's median moment and median step, over the starts traced.
void printTrace(const char* whose,
                const std::vector<std::vector<std::pair<std::string, double>>>& starts) {
    if (starts.empty()) return;
    const auto& first = starts.front();
    std::printf("%s start, stage by stage (median of %zu starts; ms from the process "
                "being made):\n",
                whose, starts.size());
    std::printf("%9s %9s  %s\n", "at", "step", "stage");
    for (size_t i = 0; i < first.size(); ++i) {
        std::vector<double> at, step;
        for (const auto& s : starts)
            if (i < s.size() && s[i].first == first[i].first) {
                at.push_back(s[i].second);
                step.push_back(s[i].second - (i > 0 ? s[i - 1].second : 0));
            }
        std::printf("%9.1f %9.1f  %s\n", median(at), median(step), first[i].first.c_str());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const bool traced = argc > 1 && std::string(argv[1]) == "--trace";
    if (traced) {
        --argc;
        ++argv;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::unique_ptr<QProcess> server;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        server = ownServer();
        if (!server) {
            std::fprintf(stderr, "bench_startup: no DISPLAY and no Xvfb to start\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LC_ALL", "C.UTF-8");
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "bench_startup: cannot open the display\n");
        return 2;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    QTemporaryDir
        folder; // the tool's working folder: its Setup.ini and glyphs stay out of the tree
    // Absolute: each program starts in the temporary folder.
    const std::string tool =
        QFileInfo(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(WINSCREEN_PATH))
            .absoluteFilePath()
            .toStdString();
    const std::string label = ONELABEL_PATH;
    Figures toolFigures, labelFigures;
    Start s;
    if (traced) {
        // The label traced too, taking turns with the tool: each stage of the
        // tool's beside the floor's.
        startOnce(x, label, folder.path(), s); // warm, not counted
        startOnce(x, tool, folder.path(), s);
        const std::string file = folder.filePath(QStringLiteral("trace.txt")).toStdString();
        std::vector<std::vector<std::pair<std::string, double>>> toolStarts, labelStarts;
        for (int run = 0; run < runs; ++run) {
            for (const bool isTool : {run % 2 == 1, run % 2 == 0}) {
                if (!startOnce(x, isTool ? tool : label, folder.path(), s, file)) {
                    std::fprintf(stderr, "bench_startup: %s did not map a window\n",
                                 isTool ? "the tool" : "the label");
                    if (server) server->terminate();
                    return 1;
                }
                auto stages = stagesOf(QString::fromStdString(file));
                stages.emplace_back("map event (the X server's)", s.ms);
                (isTool ? toolStarts : labelStarts).push_back(std::move(stages));
            }
        }
        XCloseDisplay(x);
        if (server) {
            server->terminate();
            server->waitForFinished(5000);
        }
        printTrace("the one-label window's", labelStarts);
        printTrace("the tool's", toolStarts);
        return 0;
    }
    // One start of each first, not counted: the disk cache and fontconfig's cache warm.
    startOnce(x, label, folder.path(), s);
    startOnce(x, tool, folder.path(), s);
    for (int run = 0; run < runs; ++run) {
        const bool toolFirst = run % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isTool = (turn == 0) == toolFirst;
            if (!startOnce(x, isTool ? tool : label, folder.path(), s)) {
                std::fprintf(stderr, "bench_startup: %s did not map a window\n",
                             isTool ? "the tool" : "the label");
                if (server) server->terminate();
                return 1;
            }
            (isTool ? toolFigures : labelFigures).add(s);
        }
    }
    XCloseDisplay(x);
    if (server) {
        server->terminate();
        server->waitForFinished(5000);
    }
    std::printf(
        "start-up to the window's map event, median of %d fresh processes each, taking turns:\n",
        runs);
    labelFigures.print("one bold KaiTi label");
    toolFigures.print("winscreen");
    const double time = median(toolFigures.ms) / median(labelFigures.ms);
    const double memory = median(toolFigures.mapKiB) / median(labelFigures.mapKiB);
    const double later = median(toolFigures.laterKiB) / median(labelFigures.laterKiB);
    std::printf("ratios, the tool to the label: time %.2f x (target 1.3), memory %.2f x at the "
                "map, %.2f x a second later (target 1.3)\n",
                time, memory, later);
    return 0;
}
