#include "support/pty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace winscreen::test {

PtyPair::PtyPair() {
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    // Raw slave until the tool opens it, so nothing written early is changed.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    // Kept open, so the master never sees a hang-up while the tool has the
    // slave closed (between a stop and a start).
    m_slave = slave;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Not handed to the programs a test starts: a child holding the master
    // would keep the line up after closeMaster().
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    closeMaster();
}

int PtyPair::toolOpens() const {
    int opens = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == m_slavePath) ++opens;
    return opens - (m_slave >= 0 ? 1 : 0);
}

void PtyPair::closeMaster() {
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
    m_master = m_slave = -1;
}

bool PtyPair::waitReadable(int timeoutMs) {
    pollfd p{m_master, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

QByteArray PtyPair::read(qsizetype count, int timeoutMs) {
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (out.size() < count) {
        const int left = timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0 || !waitReadable(left)) break;
        char buf[4096];
        const auto wanted =
            static_cast<size_t>(std::min<qsizetype>(count - out.size(), sizeof buf));
        const ssize_t n = ::read(m_master, buf, wanted); // never more than asked for
        if (n > 0)
            out.append(buf, n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return out;
}

QByteArray PtyPair::readUntilQuiet(int quietMs) {
    QByteArray out;
    while (waitReadable(quietMs)) {
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, n);
    }
    return out;
}

void PtyPair::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

} // namespace winscreen::test
