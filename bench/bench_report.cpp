// Prints what a handover report of a large hall costs: a record holding one
// run of 1,000 rows (most confirmed, some no reply, sent, not sent and
// stopped), then `winscreenctl report` writing it as a PDF and as a
// workbook, each its own process: the time from start to exit and the
// process's peak resident memory, against the targets of 3 s and 150 MB.
// Run: build/bench/bench_report [ROWS]   (BENCH_REPORT_KEEP=1 keeps the files)

#include "support/hallrecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace winscreen;

namespace {

struct Measured {
    int status = -1;
    double seconds = 0, peakMb = 0;
};

// Runs the program to its end: its exit status, time and peak memory.
Measured measure(const QStringList& arguments) {
    QList<QByteArray> bytes;
    for (const QString& a : arguments)
        bytes << a.toLocal8Bit();
    QList<char*> argv;
    for (QByteArray& b : bytes)
        argv << b.data();
    argv << nullptr;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Measured m;
    // Its "written: ..." line is not the benchmark's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return m;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return m;
    m.seconds = double(clock.nsecsElapsed()) / 1e9;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.peakMb = double(usage.ru_maxrss) / 1024.0;
    return m;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
    QTemporaryDir dir;
    // BENCH_REPORT_KEEP=1: the record and the reports stay, to be looked at.
    if (qEnvironmentVariableIsSet("BENCH_REPORT_KEEP")) dir.setAutoRemove(false);
    const QString recordPath = dir.filePath(QStringLiteral("record.sqlite"));
    const test::HallRun run =
        test::writeHallRun(recordPath, dir.filePath(QStringLiteral("大厅.xlsx")), rows);
    if (run.runId == 0) {
        std::fprintf(stderr, "bench_report: the record could not be made: %s\n",
                     qPrintable(run.fault));
        return 1;
    }
    std::printf("a handover report of a run of %d rows (%d confirmed, %d no reply, %d sent, %d "
                "not sent, %d stopped), written by winscreenctl report:\n",
                rows, run.confirmed, run.noReply, run.sent, run.notSent, run.stopped);
    bool met = true;
    for (const char* suffix : {"pdf", "xlsx"}) {
        const QString out = dir.filePath(QStringLiteral("report.") + QLatin1String(suffix));
        const Measured m = measure({QStringLiteral(WINSCREENCTL_PATH), QStringLiteral("report"),
                                    QString::number(run.runId), QStringLiteral("--record"),
                                    recordPath, QStringLiteral("--out"), out});
        const bool ok = m.status == 0 && m.seconds <= 3.0 && m.peakMb <= 150.0;
        met = met && ok;
        std::printf("  %-4s %8lld bytes: %.2f s (target 3 s or less), peak resident memory %.0f MB "
                    "(target 150 MB or less): %s%s\n",
                    suffix, QFileInfo(out).size(), m.seconds, m.peakMb, ok ? "met" : "MISSED",
                    m.status == 0 ? "" : qPrintable(QStringLiteral(" (exit %1)").arg(m.status)));
    }
    return met ? 0 : 1;
}
