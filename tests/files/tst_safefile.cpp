// The tool's own files when anything may stand in their place: FIFOs, devices,
// links, huge files and a full disk. Single-threaded, so that a child process
// can act as a second user.

#include "files/safefile.h"
#include "settings/tinifile.h"
#include "support/oddfiles.h"
#include "support/tmpfs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace winscreen;
using winscreen::test::make;
using winscreen::test::SmallDisk;
using winscreen::test::Thing;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs f in a child process as the user nobody; its exit status.
template <class F> int asNobody(F&& f) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        ::_exit(f());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const QByteArray OldIni =
    "; the hall's screens\r\n[DefaultValue]\r\nOldLedAddr=9\r\nLedLength=160\r\n";
const QList<TIniFile::Entry> Save = {
    {"DefaultValue", "OldLedAddr", "3"}, {"DefaultValue", "NewLedAddr", "4"},
    {"DefaultValue", "ShowTime", "100"}, {"DefaultValue", "WindowNo", "5"},
    {"DefaultValue", "LedLength", "64"},
};
const QByteArray NewIni =
    "; the hall's screens\r\n[DefaultValue]\r\nOldLedAddr=3\r\nLedLength=64\r\n"
    "NewLedAddr=4\r\nShowTime=100\r\nWindowNo=5\r\n";

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void largeProfileReadsAsMissing();
    void fullDiskKeepsOldFile();
    void fullDiskInPlaceKeepsOldFile();
    void replaceTakesLinkPlace();
    void replaceRefusesFifo();
    void appendLogOpens_data();
    void appendLogOpens();
    void appendLogFullDiskKeepsWholeLines();
};

void TestSafeFile::readsOnlyRegularFiles_data() {
    QTest::addColumn<int>("thing");
    QTest::addColumn<int>("status");
    QTest::newRow("FIFO") << int(Thing::Fifo) << int(FileRead::Status::Refused);
    QTest::newRow("link to a FIFO") << int(Thing::LinkToFifo) << int(FileRead::Status::Refused);
    QTest::newRow("link to /dev/zero") << int(Thing::LinkToZero) << int(FileRead::Status::Refused);
    QTest::newRow("30 GB sparse file") << int(Thing::Sparse) << int(FileRead::Status::Refused);
    QTest::newRow("folder") << int(Thing::Folder) << int(FileRead::Status::Refused);
    QTest::newRow("missing") << int(Thing::Missing) << int(FileRead::Status::Missing);
    QTest::newRow("small file") << int(Thing::Small) << int(FileRead::Status::Ok);
}

void TestSafeFile::readsOnlyRegularFiles() {
    QFETCH(int, thing);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Setup.ini"));
    make(Thing(thing), path);
    // Neither blocks nor reads without bound: a FIFO with no writer would
    // block an ordinary open for ever, /dev/zero never ends.
    const FileRead read = readRegularFile(path, TIniFile::MaxFileBytes);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.bytes.isEmpty(), status != int(FileRead::Status::Ok));
    // The profile reads such a file as missing: the defaults.
    QCOMPARE(TIniFile(path).ReadInteger("A", "K", 7), 7);
    QCOMPARE(TIniFile(path).ReadString("A", "K", "d"),
             status == int(FileRead::Status::Ok) ? "v" : "d");
    // And a save never replaces it.
    if (status == int(FileRead::Status::Refused)) {
        struct stat before {
        }, after{};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);
        QVERIFY_THROWS_EXCEPTION(IniWriteError, TIniFile(path).WriteString("A", "K", "x"));
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_ino, before.st_ino);
    }
}

void TestSafeFile::largeProfileReadsAsMissing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Setup.ini"));
    // Keys at the end of a file just within the bound are found ...
    QByteArray within(TIniFile::MaxFileBytes - 64, '\n');
    within += "[DefaultValue]\nLedLength=96\n";
    writeBytes(path, within);
    QElapsedTimer clock;
    clock.start();
    TIniFile file(path);
    for (int i = 0; i < 16; ++i) // as many keys as start-up reads
        QCOMPARE(file.ReadInteger("DefaultValue", "LedLength", 128), 96);
    qInfo("16 keys from a %lld-byte file: %lld ms", qint64(within.size()), clock.elapsed());
    // ... one past it reads as missing, and is not replaced by a save.
    QByteArray over(TIniFile::MaxFileBytes + 1, '\n');
    writeBytes(path, over);
    QCOMPARE(TIniFile(path).ReadInteger("DefaultValue", "LedLength", 128), 128);
    QVERIFY_THROWS_EXCEPTION(IniWriteError, TIniFile(path).WriteStrings(Save));
    QCOMPARE(readBytes(path), over);
}

void TestSafeFile::fullDiskKeepsOldFile() {
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    const QString path = disk.filePath(QStringLiteral("Setup.ini"));
    writeBytes(path, OldIni);
    QVERIFY(disk.fill());
    TIniFile file(path);
    try {
        file.WriteStrings(Save);
        QFAIL("a save on a full disk reported success");
    } catch (const IniWriteError& e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + path);
    }
    QCOMPARE(readBytes(path), OldIni);
    QStringList left = leftovers(disk.path()); // no temporary file stays behind
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("Setup.ini"), QStringLiteral("filler")}));
    // With room again, the same save writes the whole new file.
    disk.free();
    TIniFile(path).WriteStrings(Save);
    QCOMPARE(readBytes(path), NewIni);
}

void TestSafeFile::fullDiskInPlaceKeepsOldFile() {
    // The folder is not writable but the file is: the file is written where
    // it stands, and a full disk still leaves every old byte.
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    const QString folder = disk.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("Setup.ini"));
    // Nearly a page of tmpfs, so that the longer new contents need another one.
    const QByteArray old = "; " + QByteArray(4000, '-') + "\r\n" + OldIni;
    const QByteArray wanted = "; " + QByteArray(4000, '-') + "\r\n" + NewIni;
    writeBytes(path, old);
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0); // root's, not nobody's
    QVERIFY(disk.fill());
    auto save = [&] {
        try {
            TIniFile(path).WriteStrings(Save);
            return 0;
        } catch (const IniWriteError&) {
            return 1;
        }
    };
    QCOMPARE(asNobody(save), 1);
    QCOMPARE(readBytes(path), old);
    disk.free();
    QCOMPARE(asNobody(save), 0);
    QCOMPARE(readBytes(path), wanted);
    QCOMPARE(leftovers(folder), QStringList{QStringLiteral("Setup.ini")});
}

void TestSafeFile::replaceTakesLinkPlace() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("precious"));
    const QString path = dir.filePath(QStringLiteral("test1.bin"));
    writeBytes(target, "keep me");
    QVERIFY(QFile::link(target, path));
    WriteOptions replaceLinks;
    replaceLinks.followLinks = false;
    QVERIFY(replaceFile(path, QByteArray(128, 'g'), replaceLinks).ok);
    QCOMPARE(readBytes(target), QByteArray("keep me"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(path), QByteArray(128, 'g'));
    // A linked settings file stays linked: its target takes the contents.
    const QString ini = dir.filePath(QStringLiteral("Setup.ini"));
    QVERIFY(QFile::link(target, ini));
    QVERIFY(replaceFile(ini, "new", WriteOptions{}).ok);
    QVERIFY(QFileInfo(ini).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("new"));
}

void TestSafeFile::replaceRefusesFifo() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test1.bin"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    WriteOptions replaceLinks;
    replaceLinks.followLinks = false;
    const FileWrite w = replaceFile(path, QByteArray(128, 'g'), replaceLinks);
    QVERIFY(!w.ok);
    QCOMPARE(w.reason, QStringLiteral("not a regular file"));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TestSafeFile::appendLogOpens_data() {
    QTest::addColumn<int>("thing");
    QTest::addColumn<QString>("says"); // empty: opened
    QTest::newRow("FIFO, nobody reading")
        << int(Thing::Fifo) << QStringLiteral("a FIFO, not a regular file");
    QTest::newRow("link to a FIFO")
        << int(Thing::LinkToFifo) << QStringLiteral("a FIFO, not a regular file");
    QTest::newRow("link to /dev/null")
        << int(Thing::LinkToNull) << QStringLiteral("a device, not a regular file");
    QTest::newRow("folder") << int(Thing::Folder) << QStringLiteral("Is a directory");
    QTest::newRow("missing: made") << int(Thing::Missing) << QString();
    QTest::newRow("a log already there: appended") << int(Thing::Small) << QString();
}

void TestSafeFile::appendLogOpens() {
    QFETCH(int, thing);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    make(Thing(thing), path);
    const QByteArray before = QFileInfo(path).isFile() ? readBytes(path) : QByteArray();
    QElapsedTimer clock;
    clock.start();
    AppendLog log;
    const FileWrite opened = log.open(path);
    QVERIFY(clock.elapsed() < 1000); // never waits for a reader
    QCOMPARE(opened.ok, says.isEmpty());
    QVERIFY2(opened.reason.contains(says), qPrintable(opened.reason));
    QCOMPARE(log.isOpen(), says.isEmpty());
    if (!says.isEmpty()) return;
    QVERIFY(log.append("one line\n"));
    QCOMPARE(readBytes(path), before + "one line\n");
    // A FIFO with a reader is refused as well: a log is a file.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    make(Thing::Fifo, fifo);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QVERIFY(!log.open(fifo).ok);
    ::close(reader);
}

void TestSafeFile::appendLogFullDiskKeepsWholeLines() {
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    const QString path = disk.filePath(QStringLiteral("traffic.log"));
    AppendLog log;
    QVERIFY(log.open(path).ok);
    QVERIFY(log.append("first line\n"));
    QVERIFY(disk.fill());
    // Lines go on until the page the file has is full; the one that does not
    // fit is taken back whole and ends the log.
    const QByteArray line = QByteArray(99, 'x') + '\n';
    int written = 1;
    while (written < 1000 && log.append(line))
        ++written;
    QVERIFY(written < 1000);
    QVERIFY2(log.failure().contains(QStringLiteral("No space")), qPrintable(log.failure()));
    QVERIFY(!log.isOpen());
    QVERIFY(!log.append("later\n")); // and stays ended
    QCOMPARE(readBytes(path), "first line\n" + line.repeated(written - 1));
}

QTEST_APPLESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
