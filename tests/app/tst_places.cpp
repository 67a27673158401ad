// Where the window keeps its files when it cannot write its own folder (an
// installed program in /usr/bin): "Setup.ini" and "Kivolux.exe" in the user's
// configuration folder, glyphs from the installed glyph folder; and the hint
// for a user who may open none of the serial ports.

#include "app/form1.h"
#include "serial/portopen.h"
#include "support/pty.h"
#include "support/recordingdialogs.h"
#include "support/testwindow.h"
#include "support/tmpfs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

using namespace winscreen;
using winscreen::test::DialogLog;
using winscreen::test::counting;
using winscreen::test::glyphValues;
using winscreen::test::readFile;
using winscreen::test::writeFile;
using winscreen::test::PtyPair;
using winscreen::test::RecordingDialogs;
using winscreen::test::SmallDisk;
using winscreen::test::TestWindow;

namespace {

// A program folder this process may not write: a read-only mount as root,
// a folder without write permission otherwise.
class ProgramFolder {
public:
    // Files to leave in the folder before it turns read-only.
    explicit ProgramFolder(const QList<std::pair<QString, QByteArray>>& files = {}) {
        if (::geteuid() == 0) {
            m_disk = std::make_unique<SmallDisk>("size=256k");
            if (!m_disk->isMounted())
                return;
            m_path = m_disk->path();
        } else {
            m_path = m_dir.path();
        }
        for (const auto& [name, bytes] : files)
            writeFile(QDir(m_path).filePath(name), bytes);
        m_ready = m_disk ? m_disk->makeReadOnly()
                         : QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ProgramFolder() {
        if (!m_disk)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ready() const { return m_ready; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SmallDisk> m_disk;
    QString m_path;
    bool m_ready = false;
};

// The window as installed: its program folder read-only, a working folder, the
// user's configuration folder and the installed glyph folder of its own.
struct InstalledWindow {
    ProgramFolder program;
    QTemporaryDir work, config, glyphs;
    DialogLog log;
    std::unique_ptr<TForm1> form;

    explicit InstalledWindow(const QList<std::pair<QString, QByteArray>>& programFiles = {})
        : program(programFiles) {}
    // Starts the window (after the test has put its files in place).
    TForm1& start() {
        form = std::make_unique<TForm1>(Places{program.path(), work.path(), config.filePath(QStringLiteral("winscreen")),
                                               glyphs.path()});
        form->setDialogs(std::make_unique<RecordingDialogs>(log));
        return *form;
    }
    QString configFile(const QString& name) const { return config.filePath(QStringLiteral("winscreen/") + name); }
};

const QByteArray Ini = "[SystemSetting]\r\nTelephone=0571-1234\r\n[DefaultValue]\r\nOldLedAddr=7\r\n";

} // namespace

class TestPlaces : public QObject {
    Q_OBJECT
private slots:
    void programFileChoice_data();
    void programFileChoice();
    void settingsLiveInTheConfigFolder();
    void settingsBesideTheProgramStayThere();
    void glyphFromTheInstalledFolder_data();
    void glyphFromTheInstalledFolder();
    void noPortMayBeOpened_data();
    void noPortMayBeOpened();
};

void TestPlaces::programFileChoice_data() {
    QTest::addColumn<bool>("fileBeside");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("configKnown");
    QTest::addColumn<bool>("expectBeside");
    QTest::newRow("a portable copy: folder writable") << false << true << true << true;
    QTest::newRow("the file already beside a read-only program") << true << false << true << true;
    QTest::newRow("installed: neither") << false << false << true << false;
    QTest::newRow("no configuration folder known") << false << false << false << true;
}

void TestPlaces::programFileChoice() {
    QFETCH(bool, fileBeside);
    QFETCH(bool, folderWritable);
    QFETCH(bool, configKnown);
    QFETCH(bool, expectBeside);
    QTemporaryDir writable;
    QList<std::pair<QString, QByteArray>> files;
    if (fileBeside)
        files.append({QStringLiteral("Setup.ini"), Ini});
    ProgramFolder readOnly(files);
    if (!folderWritable && !readOnly.ready())
        QSKIP("no read-only folder here (needs root for a read-only mount)");
    const QString folder = folderWritable ? writable.path() : readOnly.path();
    if (fileBeside && folderWritable)
        writeFile(QDir(folder).filePath(QStringLiteral("Setup.ini")), Ini);
    const QString config = configKnown ? QStringLiteral("/home/op/.config/winscreen") : QString();
    const Places places(folder, QStringLiteral("/work"), config);
    QCOMPARE(places.programFile(QStringLiteral("Setup.ini")),
             QDir(expectBeside ? folder : config).filePath(QStringLiteral("Setup.ini")));
    // No "Kivolux.exe" lies beside: it is beside only where the folder is writable or no other place is known.
    QCOMPARE(places.programFile(QStringLiteral("Kivolux.exe")),
             QDir(folderWritable || !configKnown ? folder : config).filePath(QStringLiteral("Kivolux.exe")));
}

void TestPlaces::settingsLiveInTheConfigFolder() {
    InstalledWindow w;
    if (!w.program.ready())
        QSKIP("no read-only folder here (needs root for a read-only mount)");
    QVERIFY(writeFile(w.configFile(QStringLiteral("Setup.ini")), Ini));
    TForm1& f = w.start();
    QCOMPARE(f.Edit11->text(), QStringLiteral("7"));          // read from the configuration folder
    QCOMPARE(f.StatusBar1->panelText(2), QStringLiteral("技术支持：0571-1234"));

    TestWindow::type(f.Edit11, QStringLiteral("9"));
    w.log.answer = false;
    TestWindow::click(f.Button10); // 修改参数: saved, then the question
    QCOMPARE(w.log.errors, QStringList());
    QCOMPARE(w.log.questions.size(), 1);
    QVERIFY(!QFile::exists(w.program.filePath(QStringLiteral("Setup.ini"))));
    const QByteArray saved = readFile(w.configFile(QStringLiteral("Setup.ini")));
    QVERIFY2(saved.contains("OldLedAddr=9"), saved.constData());
    QVERIFY(saved.contains("Telephone=0571-1234")); // the other keys stay

    // A first save makes the configuration folder.
    InstalledWindow fresh;
    TForm1& g = fresh.start();
    fresh.log.answer = false;
    TestWindow::click(g.Button10);
    QCOMPARE(fresh.log.errors, QStringList());
    QVERIFY(readFile(fresh.configFile(QStringLiteral("Setup.ini"))).contains("OldLedAddr=1"));
}

void TestPlaces::settingsBesideTheProgramStayThere() {
    // A read-only program folder that has its own Setup.ini keeps using it:
    // the file is read, and a save fails loudly instead of going elsewhere.
    InstalledWindow w({{QStringLiteral("Setup.ini"), Ini}});
    if (!w.program.ready())
        QSKIP("no read-only folder here (needs root for a read-only mount)");
    TForm1& f = w.start();
    QCOMPARE(f.Edit11->text(), QStringLiteral("7"));
    TestWindow::click(f.Button10);
    QCOMPARE(w.log.errors.size(), 1);
    QVERIFY(w.log.errors[0].startsWith(QStringLiteral("Unable to write to ")));
    QVERIFY(!QFile::exists(w.configFile(QStringLiteral("Setup.ini"))));
}

void TestPlaces::glyphFromTheInstalledFolder_data() {
    QTest::addColumn<bool>("inWorkFolder");
    QTest::addColumn<bool>("inInstalledFolder");
    QTest::addColumn<int>("firstValue"); // 0: "文件不存在！"
    QTest::newRow("only installed") << false << true << 0x40;
    QTest::newRow("the working folder's own comes first") << true << true << 0x10;
    QTest::newRow("only the working folder's") << true << false << 0x10;
    QTest::newRow("neither") << false << false << 0;
}

void TestPlaces::glyphFromTheInstalledFolder() {
    QFETCH(bool, inWorkFolder);
    QFETCH(bool, inInstalledFolder);
    QFETCH(int, firstValue);
    InstalledWindow w;
    if (inWorkFolder)
        QVERIFY(writeFile(w.work.filePath(QStringLiteral("WinNoPic/W16-12.Txt")), glyphValues(32, 0x10)));
    if (inInstalledFolder)
        QVERIFY(writeFile(w.glyphs.filePath(QStringLiteral("W16-12.Txt")), glyphValues(32, 0x40)));
    TForm1& f = w.start();
    PtyPair pty;
    f.ComboBox1->setEditText(pty.slavePath());
    TestWindow::click(f.OpenCom);
    QVERIFY(f.ComPort->isStarted());
    TestWindow::type(f.Edit14, QStringLiteral("12"));
    f.ComboBox7->setCurrentIndex(0); // 0=16点阵(上)
    TestWindow::click(f.Button4);
    if (firstValue == 0) {
        QCOMPARE(w.log.messages, QStringList{QStringLiteral("文件不存在！")});
        QVERIFY(pty.readUntilQuiet(200).isEmpty());
        return;
    }
    const QByteArray expected = QByteArray::fromHex("A0 90 01 A0 0C 01 20") + counting(32, firstValue) + QByteArray(1, 0);
    QCOMPARE(pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
    // The copy of what was sent goes to the working folder, wherever the glyph came from.
    QCOMPARE(readFile(w.work.filePath(QStringLiteral("test1.bin"))), counting(32, firstValue) + QByteArray(96, 0));
    QCOMPARE(w.log.messages, QStringList());
}

namespace {
bool onlyTtyUsb1(const QString& name) { return name == QStringLiteral("ttyUSB1"); }
bool none(const QString&) { return false; }
} // namespace

void TestPlaces::noPortMayBeOpened_data() {
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("oneAllowed");
    QTest::addColumn<bool>("hint");
    QTest::newRow("none allowed") << QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")} << false << true;
    QTest::newRow("one allowed") << QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1")} << true << false;
    QTest::newRow("no ports at all") << QStringList{} << false << false;
}

void TestPlaces::noPortMayBeOpened() {
    QFETCH(QStringList, ports);
    QFETCH(bool, oneAllowed);
    QFETCH(bool, hint);
    const QString text = noPortAccessHint(ports, oneAllowed ? onlyTtyUsb1 : none);
    QCOMPARE(text.contains(QStringLiteral("dialout")), hint);
    QCOMPARE(text.isEmpty(), !hint);
}

QTEST_MAIN(TestPlaces)
#include "tst_places.moc"
