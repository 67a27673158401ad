// Start-up and the parameter save through the real window, each test with its
// own program folder.

#include "app/form1.h"
#include "app/widgets.h"
#include "support/pebuilder.h"
#include "support/recordingdialogs.h"
#include "text/gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using winscreen::test::DialogLog;
using winscreen::test::RecordingDialogs;

namespace {

// Declare it before any form that uses it. Locals are destroyed in reverse order, so the form goes
// first and QTemporaryDir then removes the directory with whatever the test left in it.
struct Folder {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("Setup.ini")); }
    // Both paths of Places name the same directory, so the settings file and the program file that
    // tests put there are found whichever of the two the form looks in.
    Places places() const { return {dir.path(), dir.path()}; }
    // The file is opened without the Text flag, so CR LF pairs and GBK bytes reach the disk
    // unchanged. The QFile destructor flushes and closes it on return, before a form can be built
    // on it.
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as an empty array. Comparing the result with non-empty
    // bytes therefore also fails when the file is missing.
    QByteArray read(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Collects the texts in index order, so one comparison checks the entries and their order
// together.
QStringList items(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the slot
// it is named after. The form reads its files while it is being constructed, so a test has to
// write them first. The values can then be checked at once, without showing the window or running
// the event loop.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void withoutFile();
    void everyKeyLandsInItsField();
    void fileValues_data();
    void fileValues();
    void version_data();
    void version();
    void firstSaveWritesSixLines();
    void savedFlagStaysSet();
    void saveKeepsTextAsTyped();
    void saveToUnwritableFile();
    void failedWriteKeepsEarlierKeys();
};

// Pins the start-up state that other tests fall back on: a key that is absent or unreadable in
// fileValues ends at the value listed here, such as 1 for Edit11 and 128 for ComboBox8.
void TestStartup::withoutFile() {
    Folder folder;
    TForm1 form(folder.places());
    QCOMPARE(form.Edit11->text(), QStringLiteral("1"));
    QCOMPARE(form.Edit12->text(), QStringLiteral("2"));
    QCOMPARE(form.Edit14->text(), QStringLiteral("0"));
    QCOMPARE(form.ComboBox8->currentText(), QStringLiteral("128"));
    QCOMPARE(form.Edit5->text(), QStringLiteral("1"));
    QVERIFY(!form.CheckBox1->isChecked());
    QVERIFY(!form.CheckBox2->isChecked()); // checked in the design, unchecked by start-up
    QVERIFY(!form.CheckBox3->isChecked());
    QCOMPARE(form.Edit13->text(), QStringLiteral("1"));
    QCOMPARE(form.Edit16->text(), QStringLiteral("1"));
    QCOMPARE(form.Edit3->text(), QStringLiteral("0"));
    QCOMPARE(form.Edit4->text(), QStringLiteral("0"));
    QVERIFY(!form.Label19->isEnabled());
    QCOMPARE(form.Label21->text(), QStringLiteral("呼叫内容颜色(1-3)："));
    // These three boxes must offer the same list in the same order. The whole list is compared,
    // because the number in front of a text has to stay with its colour.
    for (QComboBox* c : {form.ComboBox3, form.ComboBox6, form.ComboBox2}) {
        QCOMPARE(items(c), (QStringList{QStringLiteral("1=红色"), QStringLiteral("2=绿色"),
                                        QStringLiteral("3=红绿")}));
        QCOMPARE(c->currentText(), QStringLiteral("1=红色"));
    }
    QCOMPARE(form.ComboBox7->currentText(), QStringLiteral("2=32点阵(圆)"));
    QCOMPARE(form.ComboBox4->currentText(), QStringLiteral("1-信道"));
    QCOMPARE(form.Edit21->text(), QStringLiteral("254"));
    QCOMPARE(form.ComboBox5->currentText(), QStringLiteral("0=无窗口号"));
    QVERIFY(form.RadioButton1->isChecked() && !form.RadioButton2->isChecked());
    QVERIFY(form.RadioButton3->isChecked() && !form.RadioButton4->isChecked());
    QCOMPARE(form.Edit20->text(), QStringLiteral("业务一(上行)"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("临时信息-1"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("业务一(下行)"));
    QCOMPARE(form.Edit22->text(), QStringLiteral("请A001号"));
    QCOMPARE(form.OpenCom->text(), QStringLiteral("打开通讯口"));
    QCOMPARE(form.Shape1->brushColor(), QColor(255, 0, 0));
    QVERIFY(form.Panel1->isHidden());
    QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("回码："));
    QCOMPARE(form.StatusBar1->panelText(1), QStringLiteral("版本号：V1.0.0.0"));
    QCOMPARE(form.StatusBar1->panelText(2), QStringLiteral("技术支持： "));
    QCOMPARE(form.CallNumber, 1);
    // WirelessType and ShowString6 are read from the settings object, since the checks on the
    // fields above do not cover them.
    QCOMPARE(form.settings.WirelessType, 2);
    QCOMPARE(form.settings.ShowString6, QStringLiteral("请A002号"));
    QVERIFY(!QFile::exists(folder.ini())); // start-up never creates the file
}

// The values are mostly distinct, so a key that lands in the wrong field shows up. The order is
// not the obvious one: ShowString1 goes to Edit20, ShowString2 to Edit1 and ShowString3 to Edit2.
void TestStartup::everyKeyLandsInItsField() {
    Folder folder;
    // Keys and line ends are plain ASCII, while the Chinese values must be GBK bytes, hence toGbk
    // around each. Adjacent literals are joined before + is applied, so the first + already has a
    // QByteArray on its right.
    const QByteArray file =
        "[SystemSetting]\r\nTelephone=0571-88886666\r\nWirelessType=0\r\n"
        "[DefaultValue]\r\nOldLedAddr=9\r\nNewLedAddr=10\r\nShowTime=100\r\nWindowNo=7\r\n"
        "LedLength=192\r\nOEFlag=1\r\nDTFlag=1\r\nSTFlag=1\r\n"
        "[ShowSetting]\r\nShowString1=" +
        toGbk(QStringLiteral("上一")) + "\r\nShowString2=" + toGbk(QStringLiteral("下二")) +
        "\r\nShowString3=" + toGbk(QStringLiteral("临三")) +
        "\r\nShowString5=" + toGbk(QStringLiteral("请@X号")) +
        "\r\nShowString6=" + toGbk(QStringLiteral("请@X号到1号窗口")) + "\r\n";
    folder.write(QStringLiteral("Setup.ini"), file);
    TForm1 form(folder.places());
    QCOMPARE(form.StatusBar1->panelText(2), QStringLiteral("技术支持：0571-88886666"));
    QCOMPARE(form.settings.WirelessType, 0);
    QCOMPARE(form.Edit11->text(), QStringLiteral("9"));
    QCOMPARE(form.Edit12->text(), QStringLiteral("10"));
    // The file holds WindowNo=7, yet the field still starts at 0: the saved window number is not
    // shown at start-up.
    QCOMPARE(form.Edit14->text(), QStringLiteral("0"));
    QCOMPARE(form.ComboBox8->currentText(), QStringLiteral("192"));
    QVERIFY(form.CheckBox1->isChecked() && form.CheckBox2->isChecked() &&
            form.CheckBox3->isChecked());
    QCOMPARE(form.Edit20->text(), QStringLiteral("上一"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("下二"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("临三"));
    QCOMPARE(form.Edit22->text(), QStringLiteral("请@X号"));
    // ShowString5 is checked twice, as it feeds both the field Edit22 and the settings object.
    QCOMPARE(form.settings.ShowString5, QStringLiteral("请@X号"));
    QCOMPARE(form.settings.ShowString6, QStringLiteral("请@X号到1号窗口"));
    // Comparing the complete bytes shows that reading does not reorder, re-encode or complete the
    // file.
    QCOMPARE(folder.read(QStringLiteral("Setup.ini")), file); // untouched
}

// A row holds one key line, the object name of the control to look at, and the text expected
// there. Check boxes have no text to compare, so their state is spelled as "checked" or
// "unchecked".
void TestStartup::fileValues_data() {
    QTest::addColumn<QByteArray>("defaultValues");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("NewLedAddr 5") << QByteArray("NewLedAddr=5") << "Edit12"
                                  << "5";
    QTest::newRow("NewLedAddr 5 leaves Edit14 at 0") << QByteArray("NewLedAddr=5") << "Edit14"
                                                     << "0";
    QTest::newRow("WindowNo 7 not shown") << QByteArray("WindowNo=7") << "Edit14"
                                          << "0";
    QTest::newRow("LedLength 160") << QByteArray("LedLength=160") << "ComboBox8"
                                   << "160";
    // 0x80 is 8 * 16 = 128, which is also the start-up value. The 0X60 row below gives 6 * 16 =
    // 96, a number the fallback cannot produce, and it covers the capital X as well.
    QTest::newRow("LedLength 0x80") << QByteArray("LedLength=0x80") << "ComboBox8"
                                    << "128";
    QTest::newRow("LedLength abc") << QByteArray("LedLength=abc") << "ComboBox8"
                                   << "128";
    QTest::newRow("LedLength $80 is no profile integer")
        << QByteArray("LedLength=$80") << "ComboBox8"
        << "128";
    QTest::newRow("LedLength 0X60") << QByteArray("LedLength=0X60") << "ComboBox8"
                                    << "96";
    // The result is the start-up value 1, neither 5 nor -5, so the text is rejected as a whole
    // instead of being read in part.
    QTest::newRow("OldLedAddr -$5") << QByteArray("OldLedAddr=-$5") << "Edit11"
                                    << "1";
    QTest::newRow("LedLength 96") << QByteArray("LedLength=96") << "ComboBox8"
                                  << "96";
    // Numbers are not clamped to a range: 1000 here and 999 for the address in the next row appear
    // unchanged.
    QTest::newRow("LedLength 1000 taken as it is") << QByteArray("LedLength=1000") << "ComboBox8"
                                                   << "1000";
    QTest::newRow("OldLedAddr 999 taken as it is") << QByteArray("OldLedAddr=999") << "Edit11"
                                                   << "999";
    // The value passes through a number on its way to the field, so leading zeros are lost.
    // saveKeepsTextAsTyped relies on the same rule.
    QTest::newRow("OldLedAddr 007") << QByteArray("OldLedAddr=007") << "Edit11"
                                    << "7";
    // A flag is not simply "nonzero is true": 2 leaves the box unchecked, while 1 and 0x1 check
    // it.
    QTest::newRow("OEFlag 2 leaves the box unchecked") << QByteArray("OEFlag=2") << "CheckBox1"
                                                       << "unchecked";
    QTest::newRow("OEFlag 1") << QByteArray("OEFlag=1") << "CheckBox1"
                              << "checked";
    // Another key is written so that the section exists and only DTFlag is absent. The box must
    // then be unchecked, although its design state is checked.
    QTest::newRow("no DTFlag") << QByteArray("OEFlag=1") << "CheckBox2"
                               << "unchecked";
    QTest::newRow("STFlag 0x1") << QByteArray("STFlag=0x1") << "CheckBox3"
                                << "checked";
}

void TestStartup::fileValues() {
    QFETCH(QByteArray, defaultValues);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    Folder folder;
    // The row's line is the only key in the file, so the other fields take their start-up values
    // and cannot influence the result.
    folder.write(QStringLiteral("Setup.ini"), "[DefaultValue]\r\n" + defaultValues + "\r\n");
    TForm1 form(folder.places());
    // findChild matches on objectName, so the field column must hold the exact object name. A
    // misspelt name gives null and stops the test at the next line.
    QObject* control = form.findChild<QObject*>(field);
    QVERIFY(control);
    // qobject_cast returns null for a different class, so the first cast that succeeds decides
    // which property is compared with the expected text.
    if (auto* e = qobject_cast<QLineEdit*>(control))
        QCOMPARE(e->text(), shown);
    else if (auto* c = qobject_cast<QComboBox*>(control))
        QCOMPARE(c->currentText(), shown);
    else if (auto* b = qobject_cast<QCheckBox*>(control))
        QCOMPARE(b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"), shown);
    // A length from the file becomes the current text only. Even 1000 must not be added to the
    // list, which stays at seven entries.
    QCOMPARE(items(form.ComboBox8).size(), 7);
}

void TestStartup::version_data() {
    QTest::addColumn<QByteArray>("exe"); // empty: no file
    QTest::addColumn<QString>("panel");
    QTest::newRow("version 2.2.1.0")
        << winscreen::test::buildPe() << QStringLiteral("版本号：V2.2.1.0");
    QTest::newRow("no file") << QByteArray() << QStringLiteral("版本号：V1.0.0.0");
    // The first 300 bytes of a valid image are kept, so the reader meets a good beginning and then
    // runs out of data.
    QTest::newRow("truncated file")
        << winscreen::test::buildPe().left(300) << QStringLiteral("版本号：V1.0.0.0");
    // Everything else keeps its default, so this image differs from the first row's only in
    // lacking the version resource.
    winscreen::test::PeOptions noBlock;
    noBlock.withVersionResource = false;
    QTest::newRow("no version record")
        << winscreen::test::buildPe(noBlock) << QStringLiteral("版本号：V1.0.0.0");
    QTest::newRow("not a program")
        << QByteArray("just text\r\n") << QStringLiteral("版本号：V1.0.0.0");
}

void TestStartup::version() {
    QFETCH(QByteArray, exe);
    QFETCH(QString, panel);
    Folder folder;
    // An empty array means that no file is created at all, which is a different case from a file
    // of zero length.
    if (!exe.isEmpty()) folder.write(QStringLiteral("Kivolux.exe"), exe);
    TForm1 form(folder.places());
    QCOMPARE(form.StatusBar1->panelText(1), panel);
}

// The lines are the section header and five keys. ShowTime is written as 100 although no field was
// set for it, and the three unchecked boxes leave no flag line at all.
void TestStartup::firstSaveWritesSixLines() {
    Folder folder;
    TForm1 form(folder.places());
    form.SaveParameters();
    QCOMPARE(folder.read(QStringLiteral("Setup.ini")),
             QByteArray("[DefaultValue]\r\nOldLedAddr=1\r\nNewLedAddr=2\r\nShowTime=100\r\n"
                        "WindowNo=0\r\nLedLength=128\r\n"));
}

// A checked box writes DTFlag=1, and a later save with the box unchecked neither removes the line
// nor sets it to 0. Two saves in a row are needed to show this.
void TestStartup::savedFlagStaysSet() {
    Folder folder;
    folder.write(QStringLiteral("Setup.ini"),
                 "; site notes\r\n[DefaultValue]\r\nShowTime=5\r\n[Other]\r\nX=1\r\n");
    {
        TForm1 form(folder.places());
        form.CheckBox2->setChecked(true);
        form.SaveParameters();
        form.CheckBox2->setChecked(false);
        form.SaveParameters();
    }
    const QByteArray saved = folder.read(QStringLiteral("Setup.ini"));
    // ShowTime is replaced where it stood, going from 5 to 100. Keys that were absent are added at
    // the end of their own section, before [Other], and the comment line and the foreign section
    // survive.
    QCOMPARE(saved, QByteArray("; site notes\r\n[DefaultValue]\r\nShowTime=100\r\nOldLedAddr=1\r\n"
                               "NewLedAddr=2\r\nWindowNo=0\r\nLedLength=128\r\nDTFlag=1\r\n"
                               "[Other]\r\nX=1\r\n"));
    // A second form reads the result back: the flag left by the first save checks the box again,
    // even though it was unchecked at the last save.
    TForm1 next(folder.places());
    QVERIFY(next.CheckBox2->isChecked());
    QVERIFY(!next.CheckBox1->isChecked());
}

// Saving copies the text of the fields, while loading turns it into numbers. So 007 stays 007 in
// the file but comes back as 7, and the saved window number 33 comes back as 0.
void TestStartup::saveKeepsTextAsTyped() {
    Folder folder;
    {
        TForm1 form(folder.places());
        form.Edit11->setText(QStringLiteral("007"));
        form.Edit12->setText(QStringLiteral("12"));
        form.Edit14->setText(QStringLiteral("33"));
        form.ComboBox8->setEditText(QStringLiteral("160"));
        form.SaveParameters();
    }
    const QByteArray saved = folder.read(QStringLiteral("Setup.ini"));
    QVERIFY(saved.contains("OldLedAddr=007\r\n"));
    QVERIFY(saved.contains("WindowNo=33\r\n"));
    TForm1 next(folder.places());
    QCOMPARE(next.Edit11->text(), QStringLiteral("7"));
    QCOMPARE(next.Edit12->text(), QStringLiteral("12"));
    QCOMPARE(next.Edit14->text(), QStringLiteral("0"));
    QCOMPARE(next.ComboBox8->currentText(), QStringLiteral("160"));
}

void TestStartup::saveToUnwritableFile() {
    Folder folder;
    // A directory of that name cannot be opened for writing even by root, which would not hold for
    // a file merely marked read-only. It is there before the form is built, so start-up has to
    // cope with it too.
    QVERIFY(QDir(folder.dir.path()).mkdir(QStringLiteral("Setup.ini"))); // a folder in its place
    TForm1 form(folder.places());
    try {
        form.SaveParameters();
        // QFAIL records the failure and returns from the test, so the catch block runs only when
        // SaveParameters really threw.
        QFAIL("no error raised");
    } catch (const IniWriteError& e) {
        // The path in the message uses the platform's separators, so the expected text has to be
        // converted in the same way.
        QCOMPARE(e.message(),
                 QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(folder.ini()));
    }
}

namespace {
// A settings file on a disk that fills up after a number of writes.
class FillingIniFile : public TIniFile {
public:
    FillingIniFile(const QString& path, int writesLeft)
        : TIniFile(path)
        , m_left(writesLeft) {}

protected:
    // The counter is compared first and lowered afterwards. With writesLeft 1 the first call sees
    // 1 > 0 and stores, and the second sees 0 and returns false. && then skips the base class, so
    // a refused write never touches the disk.
    bool store(const QByteArray& contents) override {
        return m_left-- > 0 && TIniFile::store(contents);
    }

private:
    // Refused calls lower it as well, so it may go below zero, which still means that no write is
    // left.
    int m_left;
};
} // namespace

void TestStartup::failedWriteKeepsEarlierKeys() {
    // One save is one write of the file: when it fails, no key of it is
    // written and the old file keeps every byte.
    Folder folder;
    const QByteArray before = "; site 3\r\n[DefaultValue]\r\nOldLedAddr=9\r\n";
    folder.write(QStringLiteral("Setup.ini"), before);
    // With no writes left, the very first store is refused, which saveParameters must report by
    // throwing.
    FillingIniFile full(folder.ini(), 0);
    // The order of the initialisers matters: the expected text below shows 3 as the old address, 4
    // as the new one, 5 as the window number and 64 as the length, then the three flags. ShowTime
    // is not among them, yet it is written as 100.
    SavedParameters values{QStringLiteral("3"),
                           QStringLiteral("4"),
                           QStringLiteral("5"),
                           QStringLiteral("64"),
                           true,
                           true,
                           true};
    QVERIFY_THROWS_EXCEPTION(IniWriteError, saveParameters(full, values));
    QCOMPARE(folder.read(QStringLiteral("Setup.ini")), before);
    // A budget of one is enough for eight keys, which shows that they are gathered first and
    // stored together. One store per key would throw at the second.
    FillingIniFile once(folder.ini(), 1);
    saveParameters(once, values);
    QCOMPARE(
        folder.read(QStringLiteral("Setup.ini")),
        QByteArray("; site 3\r\n[DefaultValue]\r\nOldLedAddr=3\r\nNewLedAddr=4\r\nShowTime=100\r\n"
                   "WindowNo=5\r\nLedLength=64\r\nOEFlag=1\r\nDTFlag=1\r\nSTFlag=1\r\n"));
}

// QTEST_MAIN creates the application object that must exist before a widget is constructed. The
// .moc include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
