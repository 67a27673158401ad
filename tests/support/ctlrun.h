#pragma once
// Runs winscreenctl as its own process while this process's event loop keeps
// running (simulated screens and scripted lines live here), its output as text.

#include "support/program.h"

#include <QFile>

#include <functional>

namespace winscreen::test {

struct CtlRun {
    int status = -1; // the exit code; -1 when it crashed or did not start
    QString out, err;
    qint64 ms = 0;
};

// A program's run with its output as text (UTF-8).
inline CtlRun runProgram(const QString& program, const QStringList& arguments,
                         const QString& workFolder,
                         const std::function<void(QProcess&)>& duringRun = {}) {
    const ProgramRun run =
        runProgram(program, arguments, ProgramOptions{workFolder, {}, {}, {}, 60000, duringRun});
    return {run.status, QString::fromUtf8(run.out), QString::fromUtf8(run.err), run.ms};
}

#ifdef WINSCREENCTL_PATH
inline CtlRun winscreenctl(const QStringList& arguments, const QString& workFolder = {},
                           const std::function<void(QProcess&)>& duringRun = {}) {
    return runProgram(QStringLiteral(WINSCREENCTL_PATH), arguments, workFolder, duringRun);
}
#endif

// Writes the sheet into folder and runs "winscreenctl site NAME --port PORT"
// there with the further arguments.
inline CtlRun runSheet(const QString& folder, const QString& name, const QByteArray& sheet,
                       const QString& port, const QStringList& further = {}) {
    QFile f(folder + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(sheet) != sheet.size()) return {};
    f.close();
    return winscreenctl(QStringList{QStringLiteral("site"), name, QStringLiteral("--port"), port} +
                            further,
                        folder);
}

} // namespace winscreen::test
