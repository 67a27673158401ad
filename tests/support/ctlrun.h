#pragma once
// Runs winscreenctl as its own process while this process's event loop keeps
// running (simulated screens and scripted lines live here), its output as text.

#include "support/program.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace winscreen::test {

struct CtlRun {
    int status = -1; // the exit code; -1 when it crashed or did not start
    QString out, err;
    qint64 ms = 0;
};

// A program's run with its output as text (UTF-8). Run in a folder of its
// own, it keeps its record of hall runs there too: a test's runs meet no
// other test's, nor an earlier test run's.
inline CtlRun runProgram(const QString& program, const QStringList& arguments,
                         const QString& workFolder,
                         const std::function<void(QProcess&)>& duringRun = {}) {
    std::optional<QProcessEnvironment> environment;
    if (!workFolder.isEmpty()) {
        environment = QProcessEnvironment::systemEnvironment();
        environment->insert(QStringLiteral("XDG_DATA_HOME"), workFolder + QStringLiteral("/.data"));
    }
    const ProgramRun run = runProgram(
        program, arguments, ProgramOptions{workFolder, environment, {}, {}, 60000, duringRun});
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

// The results file the newest run of the sheet STEM.* left in folder
// (STEM.results-DATE-TIME.csv); empty when there is none.
inline QString resultsFileIn(const QString& folder, const QString& stem) {
    const QStringList names =
        QDir(folder).entryList({stem + QStringLiteral(".results-*.csv")}, QDir::Files, QDir::Time);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

// A results file's table: its header line and rows, after the run's facts
// and the empty line, with the file's mark before it.
inline QByteArray resultsTable(const QByteArray& file) {
    const qsizetype blank = file.indexOf("\r\n\r\n");
    return blank < 0 ? QByteArray() : "\xEF\xBB\xBF" + file.mid(blank + 4);
}

} // namespace winscreen::test
