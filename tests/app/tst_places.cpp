// Where the window keeps its files. A copy run where it was built keeps them
// beside itself and in the working folder; an installed copy never writes
// beside the program, whoever runs it: "Setup.ini" in the user's configuration
// folder (the site's default read until the user has one), glyphs and the
// glyph copy in the user's data folder before the installed glyphs. And the
// hint for a user who may open none of the serial ports.

#include "app/form1.h"
#include "app/portfaults.h"
#include "serial/portopen.h"
#include "support/pty.h"
#include "support/recordingdialogs.h"
#include "support/testwindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace winscreen;
using winscreen::test::counting;
using winscreen::test::DialogLog;
using winscreen::test::glyphValues;
using winscreen::test::PtyPair;
using winscreen::test::readFile;
using winscreen::test::RecordingDialogs;
using winscreen::test::TestWindow;
using winscreen::test::writeFile;

namespace {

// The window as installed, in folders of its own: the program's (writable,
// as /usr/bin is to root), a working folder, the user's configuration and data
// folders, the site's default configuration folder and the installed glyphs.
struct InstalledWindow {
    QTemporaryDir program, work, home, site, glyphs;
    DialogLog log;
    std::unique_ptr<TForm1> form;

    Places places() const {
        return Places::installed(program.path(), work.path(),
                                 home.filePath(QStringLiteral(".config/winscreen")),
                                 home.filePath(QStringLiteral(".local/share/winscreen")),
                                 {site.filePath(QStringLiteral("winscreen"))}, glyphs.path());
    }
    // Starts the window (after the test has put its files in place).
    TForm1& start() {
        form = std::make_unique<TForm1>(places());
        form->setDialogs(std::make_unique<RecordingDialogs>(log));
        return *form;
    }
    QString configFile(const QString& name) const {
        return home.filePath(QStringLiteral(".config/winscreen/") + name);
    }
    QString dataFile(const QString& name) const {
        return home.filePath(QStringLiteral(".local/share/winscreen/") + name);
    }
    QString siteFile() const { return site.filePath(QStringLiteral("winscreen/Setup.ini")); }
};

const QByteArray Ini =
    "[SystemSetting]\r\nTelephone=0571-1234\r\n[DefaultValue]\r\nOldLedAddr=7\r\n";
const QByteArray SiteIni =
    "; the site's "
    "default\r\n[SystemSetting]\r\nTelephone=400-800\r\n[DefaultValue]\r\nOldLedAddr=5\r\n";

} // namespace

class TestPlaces : public QObject {
    Q_OBJECT
private slots:
    void placesOfEachCopy_data();
    void placesOfEachCopy();
    void settingsLiveInTheConfigFolder();
    void nothingBesideAnInstalledProgram();
    void siteDefaultUntilTheUserSaves();
    void glyphFromTheInstalledFolder_data();
    void glyphFromTheInstalledFolder();
    void noPortMayBeOpened_data();
    void noPortMayBeOpened();
};

void TestPlaces::placesOfEachCopy_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("userFile");
    QTest::addColumn<bool>("siteFile");
    QTest::addColumn<QString>("read");   // the settings file read at start
    QTest::addColumn<QString>("from");   // what a save starts from ("" none)
    QTest::addColumn<QString>("glyphs"); // the first glyph folder
    QTest::addColumn<QString>("copy");   // test1.bin
    QTest::newRow("as built") << false << false << true << "prog/Setup.ini"
                              << ""
                              << "work/WinNoPic"
                              << "work/test1.bin";
    QTest::newRow("installed, a new user") << true << false << false << "conf/Setup.ini"
                                           << ""
                                           << "data/WinNoPic"
                                           << "data/test1.bin";
    QTest::newRow("installed, the site's default") << true << false << true << "site2/Setup.ini"
                                                   << "site2/Setup.ini"
                                                   << "data/WinNoPic"
                                                   << "data/test1.bin";
    QTest::newRow("installed, the user's own") << true << true << true << "conf/Setup.ini"
                                               << ""
                                               << "data/WinNoPic"
                                               << "data/test1.bin";
}

void TestPlaces::placesOfEachCopy() {
    QFETCH(bool, installed);
    QFETCH(bool, userFile);
    QFETCH(bool, siteFile);
    QFETCH(QString, read);
    QFETCH(QString, from);
    QFETCH(QString, glyphs);
    QFETCH(QString, copy);
    QTemporaryDir root;
    const auto at = [&](const QString& relative) {
        return relative.isEmpty() ? QString() : root.filePath(relative);
    };
    // Every folder a Setup.ini could be read from has one, but the user's and the site's as the row
    // says.
    QVERIFY(writeFile(at(QStringLiteral("prog/Setup.ini")), Ini));
    QVERIFY(writeFile(at(QStringLiteral("work/Setup.ini")), Ini));
    if (userFile) QVERIFY(writeFile(at(QStringLiteral("conf/Setup.ini")), Ini));
    if (siteFile)
        QVERIFY(writeFile(at(QStringLiteral("site2/Setup.ini")),
                          SiteIni)); // site1 has none: the first that has one counts
    const Places places =
        installed ? Places::installed(at(QStringLiteral("prog")), at(QStringLiteral("work")),
                                      at(QStringLiteral("conf")), at(QStringLiteral("data")),
                                      {at(QStringLiteral("site1")), at(QStringLiteral("site2"))},
                                      at(QStringLiteral("share")))
                  : Places(at(QStringLiteral("prog")), at(QStringLiteral("work")));
    QCOMPARE(places.isInstalled(), installed);
    QCOMPARE(places.settingsFile(), at(read));
    QCOMPARE(places.settingsSaveFile(),
             at(installed ? QStringLiteral("conf/Setup.ini") : QStringLiteral("prog/Setup.ini")));
    QCOMPARE(places.settingsSaveTemplate(), at(from));
    QCOMPARE(places.versionFile(), at(installed ? QStringLiteral("conf/Kivolux.exe")
                                                : QStringLiteral("prog/Kivolux.exe")));
    QStringList folders{at(glyphs)};
    if (installed) folders.append(at(QStringLiteral("share")));
    QCOMPARE(places.glyphFolders(), folders);
    QCOMPARE(places.glyphCopyFile(), at(copy));
}

void TestPlaces::settingsLiveInTheConfigFolder() {
    InstalledWindow w;
    QVERIFY(writeFile(w.configFile(QStringLiteral("Setup.ini")), Ini));
    TForm1& f = w.start();
    QCOMPARE(f.Edit11->text(), QStringLiteral("7")); // read from the configuration folder
    QCOMPARE(f.StatusBar1->panelText(2), QStringLiteral("技术支持：0571-1234"));

    TestWindow::type(f.Edit11, QStringLiteral("9"));
    w.log.answer = false;
    TestWindow::click(f.Button10); // 修改参数: saved, then the question
    QCOMPARE(w.log.errors, QStringList());
    QCOMPARE(w.log.questions.size(), 1);
    QVERIFY(!QFile::exists(QDir(w.program.path()).filePath(QStringLiteral("Setup.ini"))));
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

void TestPlaces::nothingBesideAnInstalledProgram() {
    // A Setup.ini beside an installed program (left there by an older copy run
    // as root) is neither read nor written, though the folder is writable.
    InstalledWindow w;
    const QString beside = QDir(w.program.path()).filePath(QStringLiteral("Setup.ini"));
    QVERIFY(writeFile(beside, Ini));
    TForm1& f = w.start();
    QCOMPARE(f.Edit11->text(), QStringLiteral("1"));
    TestWindow::type(f.Edit11, QStringLiteral("3"));
    w.log.answer = false;
    TestWindow::click(f.Button10);
    QCOMPARE(w.log.errors, QStringList());
    QCOMPARE(readFile(beside), Ini);
    QVERIFY(readFile(w.configFile(QStringLiteral("Setup.ini"))).contains("OldLedAddr=3"));
    QVERIFY(!QFile::exists(QDir(w.work.path()).filePath(QStringLiteral("Setup.ini"))));
}

void TestPlaces::siteDefaultUntilTheUserSaves() {
    InstalledWindow w;
    QVERIFY(writeFile(w.siteFile(), SiteIni));
    TForm1& f = w.start();
    QCOMPARE(f.Edit11->text(), QStringLiteral("5"));
    QCOMPARE(f.StatusBar1->panelText(2), QStringLiteral("技术支持：400-800"));
    TestWindow::type(f.Edit11, QStringLiteral("8"));
    w.log.answer = false;
    TestWindow::click(f.Button10);
    QCOMPARE(w.log.errors, QStringList());
    // The user's file is the site's with the change; the site's stays as it was.
    const QByteArray saved = readFile(w.configFile(QStringLiteral("Setup.ini")));
    QVERIFY2(saved.startsWith("; the site's default\r\n"), saved.constData());
    QVERIFY(saved.contains("Telephone=400-800"));
    QVERIFY(saved.contains("OldLedAddr=8"));
    QCOMPARE(readFile(w.siteFile()), SiteIni);

    // From then on the user's file is read.
    w.form.reset();
    TForm1& again = w.start();
    QCOMPARE(again.Edit11->text(), QStringLiteral("8"));
}

void TestPlaces::glyphFromTheInstalledFolder_data() {
    QTest::addColumn<bool>("inDataFolder");
    QTest::addColumn<bool>("inInstalledFolder");
    QTest::addColumn<int>("firstValue"); // 0: "文件不存在！"
    QTest::newRow("only installed") << false << true << 0x40;
    QTest::newRow("the user's own comes first") << true << true << 0x10;
    QTest::newRow("only the user's") << true << false << 0x10;
    QTest::newRow("neither") << false << false << 0;
}

void TestPlaces::glyphFromTheInstalledFolder() {
    QFETCH(bool, inDataFolder);
    QFETCH(bool, inInstalledFolder);
    QFETCH(int, firstValue);
    InstalledWindow w;
    // The working folder's glyph folder is not looked at by an installed copy.
    QVERIFY(
        writeFile(w.work.filePath(QStringLiteral("WinNoPic/W16-12.Txt")), glyphValues(32, 0x70)));
    if (inDataFolder)
        QVERIFY(
            writeFile(w.dataFile(QStringLiteral("WinNoPic/W16-12.Txt")), glyphValues(32, 0x10)));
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
    const QByteArray expected =
        QByteArray::fromHex("A0 90 01 A0 0C 01 20") + counting(32, firstValue) + QByteArray(1, 0);
    QCOMPARE(pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
    // The copy of what was sent goes to the user's data folder, wherever the glyph came from.
    QCOMPARE(readFile(w.dataFile(QStringLiteral("test1.bin"))),
             counting(32, firstValue) + QByteArray(96, 0));
    QVERIFY(!QFile::exists(w.work.filePath(QStringLiteral("test1.bin"))));
    QCOMPARE(w.log.messages, QStringList());
}

namespace {
bool onlyTtyUsb1(const QString& name) {
    return name == QStringLiteral("ttyUSB1");
}
bool none(const QString&) {
    return false;
}
} // namespace

void TestPlaces::noPortMayBeOpened_data() {
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("oneAllowed");
    QTest::addColumn<bool>("hint");
    QTest::newRow("none allowed") << QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}
                                  << false << true;
    QTest::newRow("one allowed") << QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1")}
                                 << true << false;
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
