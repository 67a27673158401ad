#pragma once
// What a test starts ends with it: each program in a process group of its
// own, which the test ends (SIGKILL to the whole group) whatever its result,
// so that nothing the program started outlives the test.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace winscreen::test {

// A process started as the leader of a process group of its own; when the
// guard goes, the group is killed and the process waited for.
class ProcessGroup {
public:
    explicit ProcessGroup(QProcess& process)
        : m_process(process) {
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
    }
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;
    ~ProcessGroup() { end(); }
    // Starts the program; false when it did not start.
    bool start(const QString& program, const QStringList& arguments) {
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000)) return false;
        m_leader = pid_t(m_process.processId());
        return true;
    }
    // Kills every process of the group (the program and what it started).
    void end() {
        if (m_leader > 0) ::kill(-m_leader, SIGKILL);
        m_leader = 0;
        if (m_process.state() != QProcess::NotRunning) m_process.waitForFinished(5000);
    }

private:
    QProcess& m_process;
    pid_t m_leader = 0;
};

} // namespace winscreen::test
