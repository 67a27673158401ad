#pragma once
// Runs a program as its own process while this process's event loop keeps
// running (simulated screens and scripted lines live here): the one runner of
// the tests' programs, winscreenctl, the window, the simulator and the
// system's tools alike.

#include "support/processgroup.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <functional>
#include <optional>

namespace winscreen::test {

struct ProgramOptions {
    QString workFolder;                             // empty: this process's
    std::optional<QProcessEnvironment> environment; // empty: this process's
    QStringList unset;                              // variables taken out of it
    QString outFile;                                // standard output to this file instead
    int timeoutMs = 60000;                          // then the program is killed
    std::function<void(QProcess&)> duringRun;       // called once it has started
};

struct ProgramRun {
    int status = -1;       // the exit code; -1 when it crashed, did not start or was killed
    bool finished = false; // it ended by itself within the time
    QByteArray out, err;
    qint64 ms = 0;
    bool ok() const { return status == 0; }
};

inline ProgramRun runProgram(const QString& program, const QStringList& arguments,
                             const ProgramOptions& options = {}) {
    QProcess p;
    QProcessEnvironment env =
        options.environment.value_or(QProcessEnvironment::systemEnvironment());
    for (const QString& name : options.unset)
        env.remove(name);
    p.setProcessEnvironment(env);
    if (!options.workFolder.isEmpty()) p.setWorkingDirectory(options.workFolder);
    if (!options.outFile.isEmpty()) p.setStandardOutputFile(options.outFile);
    QElapsedTimer clock;
    clock.start();
    // In a group of its own, ended with the run: nothing it starts outlives it.
    ProcessGroup group(p);
    ProgramRun r;
    if (!group.start(program, arguments)) return r;
    if (options.duringRun) options.duringRun(p);
    r.finished =
        QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, options.timeoutMs);
    if (!r.finished) group.end();
    r.ms = clock.elapsed();
    r.status = r.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace winscreen::test
