#pragma once
// Runs winscreenctl as its own process while this process's event loop keeps
// running (simulated screens and scripted lines live here).

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <functional>

namespace winscreen::test {

struct CtlRun {
    int status = -1; // the exit code; -1 when it crashed or did not start
    QString out, err;
    qint64 ms = 0;
};

// Runs program with arguments; duringRun, when given, is called once the
// process has started, with it.
inline CtlRun runProgram(const QString& program, const QStringList& arguments, const QString& workFolder = {},
                         const std::function<void(QProcess&)>& duringRun = {}) {
    QProcess p;
    if (!workFolder.isEmpty())
        p.setWorkingDirectory(workFolder);
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    CtlRun r;
    if (!p.waitForStarted(10000))
        return r;
    if (duringRun)
        duringRun(p);
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000))
        p.kill();
    r.ms = clock.elapsed();
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

#ifdef WINSCREENCTL_PATH
inline CtlRun winscreenctl(const QStringList& arguments, const QString& workFolder = {},
                           const std::function<void(QProcess&)>& duringRun = {}) {
    return runProgram(QStringLiteral(WINSCREENCTL_PATH), arguments, workFolder, duringRun);
}
#endif

// Writes the sheet into folder and runs "winscreenctl site NAME --port PORT"
// there with the further arguments.
inline CtlRun runSheet(const QString& folder, const QString& name, const QByteArray& sheet, const QString& port,
                       const QStringList& further = {}) {
    QFile f(folder + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(sheet) != sheet.size())
        return {};
    f.close();
    return winscreenctl(QStringList{QStringLiteral("site"), name, QStringLiteral("--port"), port} + further, folder);
}

} // namespace winscreen::test
