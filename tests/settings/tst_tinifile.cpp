// The profile file against files written by hand: reads, writes that keep every
// other byte, and failures to write.

#include "settings/tinifile.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;

namespace {

// Marks a row whose file does not exist.
const QByteArray NoFile = QByteArray("\x01no file\x01");

// Puts the bytes down exactly, with no text mode to touch line ends, and replaces what the file
// held. For NoFile it creates nothing, so the path stays missing. QVERIFY here leaves only this
// helper: the row is marked failed, but the calling test runs on. The file is closed, and so
// flushed, when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    if (bytes == NoFile) return;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives NoFile when the file can't be opened, so a missing file never compares equal to an empty
// one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : NoFile;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot named the same plus
// _data, so such a pair must be renamed together. The expected results are whole byte strings,
// line ends included.
class TestTIniFile : public QObject {
    Q_OBJECT
private slots:
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readingChangesNothing();
    void write_data();
    void write();
    void writeInteger();
    void unwritable_data();
    void unwritable();

private:
    // One folder serves the whole run and is deleted with the object. Files stay in it between
    // tests, so each test keeps to file names of its own.
    QTemporaryDir m_dir;
};

// Each row is a whole file, the section and key asked for, and the bytes expected back. An
// expected "default" also tells readString that the key must not exist, so a row whose key is
// present needs some other value.
void TestTIniFile::readString_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray def = "default";
    const QByteArray gbk = toGbk(QStringLiteral("请A001号"));
    QTest::newRow("missing file") << NoFile << QByteArray("A") << QByteArray("K") << def;
    QTest::newRow("missing section")
        << QByteArray("[B]\r\nK=v\r\n") << QByteArray("A") << QByteArray("K") << def;
    QTest::newRow("missing key") << QByteArray("[A]\r\nX=v\r\n") << QByteArray("A")
                                 << QByteArray("K") << def;
    QTest::newRow("key of another section")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nK=v\r\n") << QByteArray("A") << QByteArray("K") << def;
    QTest::newRow("plain") << QByteArray("[A]\r\nK=v\r\n") << QByteArray("A") << QByteArray("K")
                           << QByteArray("v");
    QTest::newRow("double quotes removed")
        << QByteArray("[A]\r\nK=\"two words\"\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("two words");
    QTest::newRow("single quotes removed")
        << QByteArray("[A]\r\nK='x'\r\n") << QByteArray("A") << QByteArray("K") << QByteArray("x");
    // The outermost pair goes and the next stays: ""x"" is read as "x", quotes included.
    QTest::newRow("only one pair removed")
        << QByteArray("[A]\r\nK=\"\"x\"\"\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("\"x\"");
    // The value opens with a double quote and ends with a single one, so there is no pair to take
    // off.
    QTest::newRow("unmatched quotes kept") << QByteArray("[A]\r\nK=\"x'\r\n") << QByteArray("A")
                                           << QByteArray("K") << QByteArray("\"x'");
    QTest::newRow("blanks around key and value")
        << QByteArray("[A]\r\n  K \t=  v w \t\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("v w");
    // Blanks outside the quotes go first, then the quotes, and what stood between them is left
    // alone. In the other order the value would start with a blank, not a quote, and the quotes
    // would stay.
    QTest::newRow("blanks inside quotes kept")
        << QByteArray("[A]\r\nK= \" v \" \r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray(" v ");
    QTest::newRow("case of section and key")
        << QByteArray("[defaultVALUE]\r\noldledaddr=7\r\n") << QByteArray("DefaultValue")
        << QByteArray("OldLedAddr") << QByteArray("7");
    QTest::newRow("blanks around the section name")
        << QByteArray(" [ A ] \r\nK=v\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("v");
    // A key with nothing after its equals sign still exists: the read gives no bytes, and
    // ValueExists has to be true.
    QTest::newRow("empty value is empty, not the default")
        << QByteArray("[A]\r\nK=\r\n") << QByteArray("A") << QByteArray("K") << QByteArray();
    // The last 953 of the 3000 bytes are dropped, and the read still succeeds.
    QTest::newRow("3000-byte value cut at 2047")
        << QByteArray("[A]\r\nK=" + QByteArray(3000, 'x') + "\r\n") << QByteArray("A")
        << QByteArray("K") << QByteArray(2047, 'x');
    QTest::newRow("GBK bytes unchanged")
        << QByteArray("[S]\r\nK=" + gbk + "\r\n") << QByteArray("S") << QByteArray("K") << gbk;
    QTest::newRow("LF line ends") << QByteArray("[A]\nK=v\n") << QByteArray("A") << QByteArray("K")
                                  << QByteArray("v");
    QTest::newRow("no final line end")
        << QByteArray("[A]\r\nK=v") << QByteArray("A") << QByteArray("K") << QByteArray("v");
    // The first line wins; a later line with the same key has no effect on reading.
    QTest::newRow("first of two equal keys")
        << QByteArray("[A]\r\nK=1\r\nK=2\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("1");
    QTest::newRow("comment is not a key")
        << QByteArray("[A]\r\n;K=1\r\n") << QByteArray("A") << QByteArray("K") << def;
    // The key ends at the first equals sign; later ones belong to the value.
    QTest::newRow("equals sign inside the value")
        << QByteArray("[A]\r\nK=a=b\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("a=b");
}

void TestTIniFile::readString() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    // The row's tag is part of the file name, so no row finds another's file. A tag must therefore
    // hold no slash, which would point into a folder that does not exist.
    const QString path = m_dir.filePath(
        QStringLiteral("read-%1.ini").arg(QString::fromUtf8(QTest::currentDataTag())));
    writeFile(path, file);
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString(section, key, "default"), expected);
    // The rows that read the default are the ones without the key.
    QCOMPARE(ini.ValueExists(section, key), expected != "default");
}

// The default passed by readInteger is 128, which is what the rows with an unusable value expect.
void TestTIniFile::readInteger_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QByteArray("96") << 96;
    QTest::newRow("0x hexadecimal") << QByteArray("0x80") << 128;
    // The prefix counts in either case, and so do the digits: 1 * 16 + 15 = 31.
    QTest::newRow("0X hexadecimal") << QByteArray("0X1f") << 31;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("blanks around") << QByteArray("  7 ") << 7;
    QTest::newRow("quoted") << QByteArray("\"12\"") << 12;
    QTest::newRow("letters give the default") << QByteArray("abc") << 128;
    // The whole value must be a number; the leading 12 is not taken by itself.
    QTest::newRow("trailing letter gives the default") << QByteArray("12a") << 128;
    QTest::newRow("empty gives the default") << QByteArray() << 128;
    // Above 2147483647, the largest 32-bit int: it is neither wrapped nor clamped.
    QTest::newRow("too large gives the default") << QByteArray("99999999999") << 128;
    QTest::newRow("Chinese gives the default") << toGbk(QStringLiteral("一二八")) << 128;
}

void TestTIniFile::readInteger() {
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    const QString path = m_dir.filePath(QStringLiteral("int.ini"));
    // All the rows share this name, so the file of the row before is cleared away first.
    QFile::remove(path);
    // For the empty row this writes "LedLength=" with nothing after it: the key is present but has
    // no number.
    writeFile(path, "[DefaultValue]\r\nLedLength=" + value + "\r\n");
    QCOMPARE(TIniFile(path).ReadInteger("DefaultValue", "LedLength", 128), expected);
}

// Reading must neither create a missing file nor tidy an existing one.
void TestTIniFile::readingChangesNothing() {
    const QString missing = m_dir.filePath(QStringLiteral("never.ini"));
    TIniFile(missing).ReadString("A", "K", "d");
    TIniFile(missing).ReadInteger("A", "K", 1);
    QVERIFY(!QFileInfo::exists(missing));

    const QString present = m_dir.filePath(QStringLiteral("present.ini"));
    // Mixed line ends, blanks round the key and a line that is no key: a reader that wrote the
    // file back in a regular form would change these bytes.
    const QByteArray bytes = "; note\n[A]\r\n K = v \r\nodd line\r\n";
    writeFile(present, bytes);
    TIniFile(present).ReadString("A", "K", "d");
    TIniFile(present).ReadString("B", "Q", "d");
    QCOMPARE(readFile(present), bytes);
}

// Each row gives the whole file before and after a single WriteString, so a byte changed anywhere
// else fails the row.
void TestTIniFile::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    const QByteArray gbk = toGbk(QStringLiteral("业务一(上行)"));
    QTest::newRow("missing file created")
        << NoFile << QByteArray("DefaultValue") << QByteArray("OldLedAddr") << QByteArray("1")
        << QByteArray("[DefaultValue]\r\nOldLedAddr=1\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("A") << QByteArray("K")
                                << QByteArray("v") << QByteArray("[A]\r\nK=v\r\n");
    QTest::newRow("key replaced in place")
        << QByteArray("[A]\r\nX=1\r\nK=old\r\nY=2\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("new") << QByteArray("[A]\r\nX=1\r\nK=new\r\nY=2\r\n");
    // The key k matches K, and its whole line is replaced: the spacing and the "; was" behind the
    // old value go too. The K of section B stays.
    QTest::newRow("comments, spacing and other sections kept")
        << QByteArray("; site 12\r\n[A]\r\n  X = 1 \r\nk = old ; was\r\n\r\n[B]\r\nK=b\r\nodd\r\n")
        << QByteArray("A") << QByteArray("K") << QByteArray("new")
        << QByteArray("; site 12\r\n[A]\r\n  X = 1 \r\nK=new\r\n\r\n[B]\r\nK=b\r\nodd\r\n");
    // The new line goes after the section's last line with text, before the empty line that parts
    // it from the next section.
    QTest::newRow("key added at the end of its section")
        << QByteArray("[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n") << QByteArray("A") << QByteArray("K")
        << QByteArray("v") << QByteArray("[A]\r\nX=1\r\nK=v\r\n\r\n[B]\r\nY=2\r\n");
    // Section a is found as [A], whose line keeps its spelling, and the key goes directly under it
    // rather than under [B].
    QTest::newRow("key added to an empty section")
        << QByteArray("[A]\r\n[B]\r\n") << QByteArray("a") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\r\nK=v\r\n[B]\r\n");
    QTest::newRow("section added at the end")
        << QByteArray("[A]\r\nX=1\r\n") << QByteArray("B") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nK=v\r\n");
    // X=1 is given a line end first; otherwise the new key would run on as part of its value.
    QTest::newRow("no final line end, key added")
        << QByteArray("[A]\r\nX=1") << QByteArray("A") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\r\nX=1\r\nK=v\r\n");
    QTest::newRow("no final line end, section added")
        << QByteArray("[A]\r\nX=1") << QByteArray("B") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nK=v\r\n");
    // A replaced line keeps the ending it had, here none.
    QTest::newRow("no final line end, key replaced")
        << QByteArray("[A]\r\nK=1") << QByteArray("A") << QByteArray("K") << QByteArray("2")
        << QByteArray("[A]\r\nK=2");
    // The lone CR is completed to CR LF. Adding a full line end after it would leave CR CR LF.
    QTest::newRow("last line ending in a lone CR, section added")
        << QByteArray("[A]\r\nX=1\r") << QByteArray("B") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nK=v\r\n");
    // "[B" without its bracket still counts as section B, so no second section is made; its lone
    // CR is completed before the key is added.
    QTest::newRow("section line without its bracket and line end, key added")
        << QByteArray("[A]\r\n[B\r") << QByteArray("B") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\r\n[B\r\nK=v\r\n");
    QTest::newRow("LF lines kept, new line CR LF")
        << QByteArray("[A]\nX=1\n") << QByteArray("A") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\nX=1\nK=v\r\n");
    QTest::newRow("GBK lines pass through")
        << QByteArray("[ShowSetting]\r\nShowString1=" + gbk + "\r\n") << QByteArray("ShowSetting")
        << QByteArray("ShowString2") << gbk
        << QByteArray("[ShowSetting]\r\nShowString1=" + gbk + "\r\nShowString2=" + gbk + "\r\n");
    // The section line keeps the file's spelling, while the replaced key line takes the caller's.
    QTest::newRow("case-insensitive match replaces the line")
        << QByteArray("[defaultvalue]\r\noldledaddr=5\r\n") << QByteArray("DefaultValue")
        << QByteArray("OldLedAddr") << QByteArray("1")
        << QByteArray("[defaultvalue]\r\nOldLedAddr=1\r\n");
    // A key above the first section belongs to none, so it is not the one replaced.
    QTest::newRow("text before any section kept")
        << QByteArray("K=top\r\n") << QByteArray("A") << QByteArray("K") << QByteArray("v")
        << QByteArray("K=top\r\n[A]\r\nK=v\r\n");
}

void TestTIniFile::write() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    const QString path = m_dir.filePath(
        QStringLiteral("write-%1.ini").arg(QString::fromUtf8(QTest::currentDataTag())));
    writeFile(path, before);
    TIniFile(path).WriteString(section, key, value);
    QCOMPARE(readFile(path), after);
    // A new object reads the value back from the file. Reading trims blanks and takes off a pair
    // of quotes, so a row's value must have neither at its ends.
    QCOMPARE(TIniFile(path).ReadString(section, key, "default"), value);
}

// Both writes go through one object: the second must find the section the first made and add M
// below N. The file is read while that object still exists, so a write cannot wait for its
// destructor.
void TestTIniFile::writeInteger() {
    const QString path = m_dir.filePath(QStringLiteral("integer.ini"));
    TIniFile file(path);
    file.WriteInteger("A", "N", -12);
    file.WriteInteger("A", "M", 1);
    QCOMPARE(readFile(path), QByteArray("[A]\r\nN=-12\r\nM=1\r\n"));
}

// Neither path can be opened for writing, whatever the user's rights; a read-only file would not
// stop root.
void TestTIniFile::unwritable_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no-such-folder/Setup.ini"));
    const QString folderNamedLikeTheFile = m_dir.filePath(QStringLiteral("Setup.ini"));
    // A folder already has the name the file would need.
    QDir().mkpath(folderNamedLikeTheFile);
    QTest::newRow("a folder in the file's place") << folderNamedLikeTheFile;
}

void TestTIniFile::unwritable() {
    QFETCH(QString, path);
    // Constructed outside the try: an unusable path must raise its error on writing, not here.
    TIniFile file(path);
    try {
        file.WriteString("DefaultValue", "OldLedAddr", "1");
        // Reached only when WriteString returns normally; it records the failure and leaves the
        // test.
        QFAIL("no error raised");
    } catch (const IniWriteError& e) {
        // The message names the file by its absolute path, with the platform's own separators.
        QCOMPARE(e.message(), QStringLiteral("Unable to write to ") +
                                  QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTIniFile)
#include "tst_tinifile.moc"
