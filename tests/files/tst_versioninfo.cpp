// The version reader against PE files built by hand, whole and damaged.

#include "files/versioninfo.h"
#include "support/pebuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using winscreen::test::buildPe;
using winscreen::test::PeOptions;

// Builds small PE images in memory, damages them one way at a time, and checks that the version
// reader yields four numbers for a whole image and no value for a damaged one. The _data methods
// fill the rows that the method of the same name fetches, and each damaged row starts from a fresh
// copy or build, so faults never add up. The last test goes through a file on disk, where a failed
// read shows up as fallback text.
class TestVersionInfo : public QObject {
    Q_OBJECT
private slots:
    void versions_data();
    void versions();
    void everyTruncationIsRefused();
    void corruptHeadersAreRefused_data();
    void corruptHeadersAreRefused();
    void text();
};

void TestVersionInfo::versions_data() {
    QTest::addColumn<bool>("pe32plus");
    QTest::addColumn<QList<int>>("version");
    QTest::newRow("PE32 2.2.1.0") << false << QList<int>{2, 2, 1, 0};
    // 65535 is the largest value a 16-bit part holds, so a signed read would show here as -1.
    QTest::newRow("PE32+ 10.65535.0.7") << true << QList<int>{10, 65535, 0, 7};
}

void TestVersionInfo::versions() {
    QFETCH(bool, pe32plus);
    QFETCH(QList<int>, version);
    PeOptions o;
    o.pe32plus = pe32plus;
    for (int i = 0; i < 4; ++i)
        o.version[i] = quint16(version[i]);
    const auto v = readFileVersion(buildPe(o));
    QVERIFY(v.has_value());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(int((*v)[i]), version[i]);
}

void TestVersionInfo::everyTruncationIsRefused() {
    // Cut anywhere before the end of the fixed part, the file has no version;
    // the reader must say so without reading past the cut (the sanitizer build
    // would catch a read beyond it).
    const QByteArray whole = buildPe();
    const qsizetype fixedEnd = whole.size(); // the record is the file's last part
    for (qsizetype n = 0; n < fixedEnd; ++n) {
        // left() copies the first n bytes into a buffer of their own, so the rest of the image
        // does not lie behind the cut.
        const QByteArray cut = whole.left(n);
        QVERIFY2(!readFileVersion(QByteArrayView(cut.constData(), n)).has_value(),
                 qPrintable(QString::number(n)));
    }
    QVERIFY(readFileVersion(whole).has_value());
}

void TestVersionInfo::corruptHeadersAreRefused_data() {
    QTest::addColumn<QByteArray>("image");
    QByteArray b = buildPe();
    QByteArray noMz = b;
    noMz[0] = 'X';
    QTest::newRow("no MZ") << noMz;
    QByteArray farPe = b;
    // Added in 32 bits, this offset plus 24 wraps to 8, back inside the file; a bounds check must
    // not be fooled by that.
    winscreen::test::put32(farPe, 0x3C, 0xFFFFFFF0u);
    QTest::newRow("PE offset past the end") << farPe;
    QByteArray badMagic = b;
    // The PE header starts at 0x40; 4 signature bytes and a 20-byte file header put the optional
    // header's magic at 0x58.
    winscreen::test::put16(badMagic, 0x40 + 24, 0x999);
    QTest::newRow("unknown optional header") << badMagic;
    QByteArray loop = b;
    // A directory is a 16-byte header plus 8-byte entries, so the first entry's offset field is at
    // 16 + 4 = 20. The high bit marks a subdirectory.
    winscreen::test::put32(loop, 0x200 + 0x18 + 20,
                           0x80000000u | 0x18); // name level points to itself
    winscreen::test::put32(loop, 0x200 + 0x30 + 20, 0x80000000u | 0x30);
    QTest::newRow("directory pointing at itself") << loop;
    QByteArray hugeCount = b;
    winscreen::test::put16(hugeCount, 0x200 + 14, 0xFFFF);
    // The first entry no longer matches the version type, 16, so the search has to go on into the
    // entries that the count only claims.
    winscreen::test::put32(hugeCount, 0x200 + 16, 6);
    QTest::newRow("entry count past the end") << hugeCount;
    QByteArray farData = b;
    winscreen::test::put32(farData, 0x200 + 0x48, 0x7FFFFFFF);
    QTest::newRow("data address outside every section") << farData;
    QByteArray longData = b;
    winscreen::test::put32(longData, 0x200 + 0x48 + 4, 0xFFFFFFFF);
    QTest::newRow("data size past the end") << longData;
    PeOptions other;
    other.withVersionResource = false;
    QTest::newRow("no version resource") << buildPe(other);
    PeOptions badSig;
    badSig.signature = 0xFEEF04BC;
    QTest::newRow("wrong fixed-part signature") << buildPe(badSig);
    QTest::newRow("empty") << QByteArray();
}

void TestVersionInfo::corruptHeadersAreRefused() {
    QFETCH(QByteArray, image);
    QVERIFY(!readFileVersion(image).has_value());
}

void TestVersionInfo::text() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kivolux.exe"));
    QCOMPARE(fileVersionText(path), QStringLiteral("1.0.0.0")); // no file
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(buildPe());
    f.close();
    QCOMPARE(fileVersionText(path), QStringLiteral("2.2.1.0"));
    // 100 bytes end just inside the optional header, which starts at 88.
    QVERIFY(f.resize(100));
    QCOMPARE(fileVersionText(path), QStringLiteral("1.0.0.0"));
    QVERIFY(f.resize(0));
    QCOMPARE(fileVersionText(path), QStringLiteral("1.0.0.0"));
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
