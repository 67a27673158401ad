// The port field and the port toggle as an operator meets them: why a port
// will not open, a port held elsewhere, and a list that follows plugging.

#include "app/form1.h"
#include "app/portfaults.h"
#include "app/widgets.h"
#include "serial/portlist.h"
#include "serial/portopen.h"
#include "support/pty.h"
#include "support/testwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace winscreen;
using winscreen::test::PtyPair;
using winscreen::test::TestWindow;

namespace {

QStringList items(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// The window's closed state: caption, indicator, no box.
void verifyClosed(const TestWindow& w) {
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
    QVERIFY(!w.form.ComPort->isStarted());
    QVERIFY(w.nothingShown());
}

// A link in the simulators' folder, as a running simulated screen leaves one.
struct SimLink {
    QString path;
    explicit SimLink(const QString& target) {
        QDir().mkpath(simulatorPortFolder());
        path = QDir(simulatorPortFolder())
                   .filePath(QStringLiteral("sim-%1").arg(QCoreApplication::applicationPid()));
        QFile::remove(path);
        QFile::link(target, path);
    }
    ~SimLink() { QFile::remove(path); }
};

} // namespace

class TestPort : public QObject {
    Q_OBJECT
private slots:
    void reasonInPanel_data();
    void reasonInPanel();
    void heldByAnotherInstance();
    void heldByAnotherProgram();
    void otherUserCannotTakeIt();
    void staleLockSaidPlainly();
    void nextReplyReplacesReason();
    void listFollowsPlugging();
    void lostPortSaysWhy();
};

void TestPort::reasonInPanel_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("fault");
    QTest::newRow("gone") << false << true << int(QSerialPort::DeviceNotFoundError)
                          << int(PortFault::NoSuchDevice);
    QTest::newRow("not allowed") << true << false << int(QSerialPort::PermissionError)
                                 << int(PortFault::NoPermission);
    QTest::newRow("locked") << true << true << int(QSerialPort::PermissionError)
                            << int(PortFault::InUse);
    QTest::newRow("other") << true << true << int(QSerialPort::OpenError) << int(PortFault::Other);
}

void TestPort::reasonInPanel() {
    QFETCH(bool, exists);
    QFETCH(bool, accessible);
    QFETCH(int, error);
    QFETCH(int, fault);
    QCOMPARE(int(classifyOpenFailure(exists, accessible, QSerialPort::SerialPortError(error))),
             fault);
    // And through the window, for the fault this machine can make: a missing device.
    TestWindow w;
    w.openPort(QStringLiteral("/dev/winscreen-no-such-port"));
    verifyClosed(w);
    QCOMPARE(w.form.StatusBar1->panelText(0),
             QStringLiteral("/dev/winscreen-no-such-port：设备不存在"));
    QCOMPARE(portFaultText(QStringLiteral("ttyUSB0"), {PortFault::NoPermission, {}}),
             QStringLiteral("ttyUSB0：无权限，请把用户加入dialout组"));
}

void TestPort::heldByAnotherInstance() {
    PtyPair pty;
    TestWindow first, second;
    first.openPort(pty.slavePath());
    QVERIFY(first.form.ComPort->isStarted());
    second.openPort(pty.slavePath());
    verifyClosed(second);
    QCOMPARE(second.form.StatusBar1->panelText(0),
             pty.slavePath() + QStringLiteral("：已被其他程序占用"));
    // Free again once the first lets go.
    TestWindow::click(first.form.OpenCom);
    second.openPort(pty.slavePath());
    QVERIFY(second.form.ComPort->isStarted());
}

void TestPort::heldByAnotherProgram() {
    // A program that takes the usual lock on the device keeps the tool out ...
    PtyPair pty;
    const QByteArray path = QFile::encodeName(pty.slavePath());
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    TestWindow w;
    w.openPort(pty.slavePath());
    verifyClosed(w);
    QCOMPARE(w.form.StatusBar1->panelText(0),
             pty.slavePath() + QStringLiteral("：已被其他程序占用"));
    ::close(fd);
    // ... and the tool's open port keeps such a program out.
    w.openPort(pty.slavePath());
    QVERIFY(w.form.ComPort->isStarted());
    const int other = ::open(path.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
    QCOMPARE(errno, EWOULDBLOCK);
    ::close(other);
}

void TestPort::otherUserCannotTakeIt() {
    if (::geteuid() != 0) QSKIP("needs root to act as a second user");
    PtyPair pty;
    const QByteArray path = QFile::encodeName(pty.slavePath());
    QCOMPARE(::chmod(path.constData(), 0666), 0);
    TestWindow w;
    w.openPort(pty.slavePath());
    QVERIFY(w.form.ComPort->isStarted());
    // A process of the user "nobody" opens the device and asks for the lock:
    // exit status 0 locked, 1 lock refused as held, 5 open refused as busy
    // (the terminal's exclusive mode), others failures of the test itself.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) ::_exit(errno == EBUSY ? 5 : 2);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? 1 : 4));
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QVERIFY2(WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 5,
             qPrintable(QString::number(WEXITSTATUS(status))));
}

void TestPort::staleLockSaidPlainly() {
    // A lock left by a killed program of another user: this user may not
    // remove it, and is told so with the file and the process, never "in
    // use"; root (who may) takes it over.
    if (::geteuid() != 0) QSKIP("needs root to act as a second user");
    PtyPair pty;
    const QByteArray device = QFile::encodeName(pty.slavePath());
    QCOMPARE(::chmod(device.constData(), 0666), 0);
    // The lock folder and name the serial library uses.
    QString folder;
    for (const char* candidate : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                  "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isDir() && info.isReadable() && info.isWritable()) {
            folder = info.filePath();
            break;
        }
    }
    QVERIFY(!folder.isEmpty());
    const QString lockPath =
        folder + QStringLiteral("/LCK..") + pty.slavePath().mid(5).replace(u'/', u'_');
    const auto removeLock = qScopeGuard([&] { QFile::remove(lockPath); });
    // A process that has ended: its number names nothing now.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    QVERIFY(gone > 0);
    QCOMPARE(::waitpid(gone, nullptr, 0), gone);
    {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(gone) + "\nwinscreen\n" +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
    QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), 0644), 0);
    QVERIFY(staleLockOf(pty.slavePath()));
    // The user "nobody" asks for the port through winscreenctl.
    QTemporaryFile said;
    QVERIFY(said.open());
    QCOMPARE(::fchmod(said.handle(), 0666), 0);
    // The program opened here, as root, and started from that descriptor
    // once the child is the other user: wherever the build lives (under a
    // folder that user may not enter, on a file system mounted noexec for
    // temporary files) no path is looked up as that user.
    const int program = ::open(WINSCREENCTL_PATH, O_RDONLY | O_CLOEXEC);
    QVERIFY(program >= 0);
    const auto closeProgram = qScopeGuard([&] { ::close(program); });
    char arg0[] = "winscreenctl", send[] = "send", port[] = "--port", line[] = "--line",
         upper[] = "upper-stored", text[] = "--text", x[] = "x";
    char* const argv[] = {arg0, send, port,   const_cast<char*>(device.constData()), line, upper,
                          text, x,    nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir("/") != 0) ::_exit(89);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        ::dup2(said.handle(), STDERR_FILENO);
        ::fexecve(program, argv, environ);
        ::_exit(91);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    said.seek(0);
    const QString words = QString::fromUtf8(said.readAll());
    QVERIFY2(WEXITSTATUS(status) == 2, qPrintable(QString::number(WEXITSTATUS(status)) + words));
    QVERIFY2(
        words.contains(QStringLiteral("a stale lock: %1 names process %2, which no longer runs")
                           .arg(lockPath)
                           .arg(gone)),
        qPrintable(words));
    QVERIFY(!words.contains(QStringLiteral("in use")));
    // Root may remove it: the window takes the port.
    TestWindow w;
    w.openPort(pty.slavePath());
    QVERIFY2(w.form.ComPort->isStarted(), qPrintable(w.form.StatusBar1->panelText(0)));
}

void TestPort::nextReplyReplacesReason() {
    PtyPair pty;
    TestWindow w;
    w.openPort(QStringLiteral("/dev/winscreen-no-such-port"));
    QVERIFY(w.form.StatusBar1->panelText(0).endsWith(QStringLiteral("设备不存在")));
    w.openPort(pty.slavePath());
    QVERIFY(w.form.ComPort->isStarted());
    pty.write(QByteArray::fromHex("01 02"));
    QTRY_COMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码：01 02 "));
    w.form.StatusBar1->setPanelText(0, QStringLiteral("/dev/x：设备不存在"));
    QTest::mouseClick(w.form.StatusBar1, Qt::LeftButton);
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
}

void TestPort::listFollowsPlugging() {
    TestWindow w;
    QComboBox* ports = w.form.ComboBox1;
    ports->setEditText(QStringLiteral("ttyTyped9")); // typed by the operator
    PtyPair plugged;                                 // appears after start-up
    QVERIFY(!items(ports).contains(plugged.slavePath()));
    {
        SimLink link(plugged.slavePath());
        ports->showPopup();
        QVERIFY2(items(ports).contains(plugged.slavePath()), qPrintable(items(ports).join(u' ')));
        const int at = ports->findText(plugged.slavePath());
        QVERIFY(!ports->itemData(at, Qt::ToolTipRole).toString().isEmpty());
        ports->hidePopup();
        QCOMPARE(ports->currentText(), QStringLiteral("ttyTyped9"));
        // A picked item stays picked when the list is read again.
        ports->setCurrentIndex(at);
        ports->showPopup();
        ports->hidePopup();
        QCOMPARE(ports->currentText(), plugged.slavePath());
    }
    // Gone once its link is.
    ports->showPopup();
    ports->hidePopup();
    QVERIFY(!items(ports).contains(plugged.slavePath()));
    QCOMPARE(ports->currentText(), plugged.slavePath()); // still what the operator picked
}

void TestPort::lostPortSaysWhy() {
    TestWindow w;
    PtyPair pty;
    w.openPort(pty.slavePath());
    QVERIFY(w.form.ComPort->isStarted());
    pty.closeMaster(); // the line hangs up, the device goes
    QTRY_COMPARE(w.log.messages.size(), 1);
    const QString message = w.log.messages[0];
    // Not what an earlier call left behind ("Inappropriate ioctl for device",
    // from the modem lines a pseudo-terminal does not have).
    QVERIFY2(!message.contains(QStringLiteral("ioctl")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("（设备已移除）")) ||
                 message.contains(QStringLiteral("（读取失败，线路已挂断）")),
             qPrintable(message));
    QCOMPARE(portLostReason(QSerialPort::ReadError, false), QStringLiteral("设备已移除"));
    QCOMPARE(portLostReason(QSerialPort::WriteError, true), QStringLiteral("写入失败"));
}

QTEST_MAIN(TestPort)
#include "tst_port.moc"
