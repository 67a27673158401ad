// The window-number glyphs: the layouts that pack them, the generator that
// draws them from the bitmap fonts, the files it writes as the upload reads
// them, and the winscreenctl command that writes them.

#include "ctl/glyphgen.h"
#include "protocol/glyph.h"
#include "protocol/glyphlayout.h"
#include "support/program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using namespace winscreen::ctl;

// QTest keeps column values in a QVariant, which needs the layout type registered as a metatype.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(winscreen::GlyphLayout)

namespace {

// The fonts are loaded on the first call and shared by the tests after that. A failed load ends
// the whole program through qFatal, because there would be nothing to draw or compare with.
const GlyphMaker& maker() {
    static const GlyphMaker m = [] {
        Outcome<GlyphMaker> loaded = GlyphMaker::load(DefaultFontFolder);
        if (!loaded) qFatal("%s", qPrintable(loaded.reason()));
        return std::move(*loaded);
    }();
    return m;
}

struct Run {
    int status = -1;
    QString out, err;
};

// Runs the real program and turns its two output streams into text with the local encoding, so
// that tests can search for messages. The path is a macro set by the build.
Run winscreenctl(const QStringList& arguments) {
    const winscreen::test::ProgramRun r =
        winscreen::test::runProgram(QStringLiteral(WINSCREENCTL_PATH), arguments);
    return {r.status, QString::fromLocal8Bit(r.out), QString::fromLocal8Bit(r.err)};
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Two kinds of test meet here: some call the packing and drawing code directly, others run the
// command as a separate process. The second kind compares its files with what maker() draws, so
// both must use the same fonts.
class TestGlyphs : public QObject {
    Q_OBJECT
private slots:
    void layoutPlacesDots_data();
    void layoutPlacesDots();
    void roundTrip_data();
    void roundTrip();
    void distinctAndInside();
    void commandWritesFiles();
    void commandKeepsAndForces();
    void commandRefusesBadInput_data();
    void commandRefusesBadInput();
};

void TestGlyphs::layoutPlacesDots_data() {
    QTest::addColumn<GlyphLayout>("layout");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    // One dot at column 1, row 0 of a 16 x 16 glyph, worked out by hand.
    QTest::newRow("rows, most significant bit first") << GlyphLayout::RowsMsb << 0 << 0x40;
    QTest::newRow("rows, least significant bit first") << GlyphLayout::RowsLsb << 0 << 0x02;
    QTest::newRow("columns, most significant bit first") << GlyphLayout::ColumnsMsb << 2 << 0x80;
    QTest::newRow("columns, least significant bit first") << GlyphLayout::ColumnsLsb << 2 << 0x01;
}

void TestGlyphs::layoutPlacesDots() {
    QFETCH(GlyphLayout, layout);
    QFETCH(int, byte);
    QFETCH(int, value);
    GlyphBitmap dot(16);
    dot.set(1, 0);
    // 16 * 16 / 8 = 32 bytes, zero except for the one under test, so a stray second dot fails as
    // well.
    QByteArray expected(32, '\0');
    expected[byte] = char(value);
    // Both sides are turned into hex text so that a failure prints readable bytes.
    QCOMPARE(packGlyph(dot, layout).toHex(' '), expected.toHex(' '));
    QCOMPARE(unpackGlyph(expected, 16, layout), dot);
    // A layout's name must lead back to the same layout, since the command takes layouts by name.
    QCOMPARE(layoutOfName(layoutName(layout)), std::optional<GlyphLayout>(layout));
}

void TestGlyphs::roundTrip_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<GlyphLayout>("layout");
    // The numbers cover one, two and three digits for the four kinds, which gives 4 * 7 = 28 rows.
    // The two rows after the loop add other layouts.
    for (int kind = 0; kind < 4; ++kind)
        for (int n : {1, 8, 10, 88, 100, 150, 255})
            QTest::addRow("kind %d, %d", kind, n) << kind << n << GlyphLayout::RowsMsb;
    QTest::newRow("kind 2, 12, columns lsb") << 2 << 12 << GlyphLayout::ColumnsLsb;
    QTest::newRow("kind 1, 150, rows lsb") << 1 << 150 << GlyphLayout::RowsLsb;
}

void TestGlyphs::roundTrip() {
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(GlyphLayout, layout);
    const GlyphBitmap drawn = maker().draw(kind, number);
    const QByteArray text = glyphFileText(packGlyph(drawn, layout));
    // The file's form: "HH," sixteen a line, CR LF, nothing else.
    const int count = glyphSide(kind) * glyphSide(kind) / 8;
    static const QRegularExpression line(QStringLiteral("^([0-9A-F]{2},){1,16}$"));
    const QList<QByteArray> lines = text.split('\n');
    // The division rounds up to whole lines of sixteen, and one is added for the empty piece after
    // the last line feed. 32 bytes give 2 + 1 = 3, and 72 bytes give 5 + 1 = 6 with a shorter last
    // line.
    QCOMPARE(lines.size(), (count + 15) / 16 + 1);
    QVERIFY(lines.back().isEmpty());
    // The loop stops before the empty last piece, which has no carriage return to check.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY(lines[i].endsWith('\r'));
        QVERIFY2(line.match(QString::fromLatin1(lines[i].chopped(1))).hasMatch(),
                 lines[i].constData());
    }
    QCOMPARE(text.count(','), count);
    // Read back by the upload's own parser, it is the bitmap drawn.
    GlyphBuffer parsed;
    parsed.parseText(text);
    QCOMPARE(parsed.valuesParsed(), count);
    // The parser's buffer is cut to count bytes, the size unpackGlyph needs for this side.
    const QByteArray bytes(reinterpret_cast<const char*>(parsed.bytes().data()), count);
    QCOMPARE(unpackGlyph(bytes, glyphSide(kind), layout), drawn);
    // The upload's own table must expect the same number of bytes as the generator writes.
    QCOMPARE(glyphKind(GlyphSize(kind), QString::number(number)).count, count);
}

void TestGlyphs::distinctAndInside() {
    for (int kind = 0; kind < 4; ++kind) {
        // A new set for each kind: two numbers may not look alike within a kind, while different
        // kinds are not compared.
        QSet<QByteArray> seen;
        const GlyphBitmap frame = GlyphMaker::frame(kind);
        const int side = glyphSide(kind);
        for (int n = 1; n <= 150; ++n) {
            // The digits are drawn without the frame here, because in the full glyph a digit dot
            // could not be told from a frame dot.
            const GlyphBitmap digits = maker().digits(kind, n);
            QVERIFY2(digits.litCount() > 0,
                     qPrintable(QStringLiteral("kind %1, %2 blank").arg(kind).arg(n)));
            const QByteArray packed = packGlyph(maker().draw(kind, n), GlyphLayout::RowsMsb);
            QVERIFY2(!seen.contains(packed),
                     qPrintable(QStringLiteral("kind %1, %2 repeats").arg(kind).arg(n)));
            seen.insert(packed);
            // No digit dot on or next to the circle or the frame.
            int left = side, right = -1;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    if (!digits.dot(x, y)) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    // Checks the dot itself and its eight neighbours. For a digit dot at the edge
                    // this asks the frame for column or row -1 or side, so dot() has to accept
                    // those.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            QVERIFY2(!frame.dot(x + dx, y + dy),
                                     qPrintable(QStringLiteral("kind %1, %2 touches at %3,%4")
                                                    .arg(kind)
                                                    .arg(n)
                                                    .arg(x)
                                                    .arg(y)));
                }
            // Centred, so nothing was pushed past an edge of the cell.
            QVERIFY2(std::abs(left - (side - 1 - right)) <= 1,
                     qPrintable(QStringLiteral("kind %1, %2: %3 left, %4 right")
                                    .arg(kind)
                                    .arg(n)
                                    .arg(left)
                                    .arg(side - 1 - right)));
        }
        QCOMPARE(seen.size(), 150);
    }
}

void TestGlyphs::commandWritesFiles() {
    QTemporaryDir dir;
    // The folder does not exist yet, so the command has to make it.
    const QString out = dir.filePath(QStringLiteral("WinNoPic"));
    const QString sheet = dir.filePath(QStringLiteral("sheet.png"));
    // Numbers 9 to 12 in four kinds make 16 files. No layout is given, so the comparison with
    // RowsMsb below also pins the default.
    const Run r =
        winscreenctl({QStringLiteral("glyphs"), QStringLiteral("--out"), out,
                      QStringLiteral("--from"), QStringLiteral("9"), QStringLiteral("--to"),
                      QStringLiteral("12"), QStringLiteral("--sheet"), sheet});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(QStringLiteral("16 glyph files written and 0 kept")));
    QStringList names = QDir(out).entryList(QDir::Files);
    // Sorted as text, which is why 10, 11 and 12 come before 9 in the expected list.
    names.sort();
    QCOMPARE(
        names.join(u' '),
        QStringLiteral(
            "W16-10.Txt W16-11.Txt W16-12.Txt W16-9.Txt W24-10.Txt W24-11.Txt W24-12.Txt W24-9.Txt "
            "W32-10F.Txt W32-10Y.Txt W32-11F.Txt W32-11Y.Txt W32-12F.Txt W32-12Y.Txt W32-9F.Txt "
            "W32-9Y.Txt"));
    QCOMPARE(fileBytes(QDir(out).filePath(QStringLiteral("W32-12Y.Txt"))),
             glyphFileText(packGlyph(maker().draw(2, 12), GlyphLayout::RowsMsb)));
    QVERIFY(fileBytes(sheet).startsWith("\x89PNG"));
    // --help of the command names its options.
    const Run help = winscreenctl({QStringLiteral("glyphs"), QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    for (const char* option :
         {"--out", "--from", "--to", "--kinds", "--layout", "--sheet", "--force"})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
}

void TestGlyphs::commandKeepsAndForces() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("W16-5.Txt"));
    {
        // The inner block closes the file, so its bytes are on the disk before the other process
        // looks at it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hand made");
    }
    // Kind 0 with numbers 5 and 6 means two files, of which W16-5.Txt exists already: one is
    // written and one kept.
    const QStringList args = {
        QStringLiteral("glyphs"), QStringLiteral("--out"),   dir.path(),
        QStringLiteral("--from"), QStringLiteral("5"),       QStringLiteral("--to"),
        QStringLiteral("6"),      QStringLiteral("--kinds"), QStringLiteral("0")};
    const Run kept = winscreenctl(args);
    // Keeping an existing file is not an error, so the status stays 0. The output has to name the
    // file instead.
    QCOMPARE(kept.status, 0);
    QVERIFY2(kept.out.contains(QStringLiteral("wrote 1 files, kept 1")), qPrintable(kept.out));
    QVERIFY(kept.out.contains(QStringLiteral("W16-5.Txt")));
    QCOMPARE(fileBytes(file), QByteArray("hand made"));
    const Run forced = winscreenctl(args + QStringList{QStringLiteral("--force")});
    QCOMPARE(forced.status, 0);
    QCOMPARE(fileBytes(file), glyphFileText(packGlyph(maker().draw(0, 5), GlyphLayout::RowsMsb)));
}

// Status 2 stands for arguments that are refused, and status 1 for a folder that could not be
// made. The entries beginning with @ are markers that the test replaces with real paths.
void TestGlyphs::commandRefusesBadInput_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("number too large")
        << QStringList{QStringLiteral("--from"), QStringLiteral("300")} << 2 << "--from must be";
    QTest::newRow("not a number") << QStringList{QStringLiteral("--to"), QStringLiteral("abc")} << 2
                                  << "--to must be";
    QTest::newRow("from past to") << QStringList{QStringLiteral("--from"), QStringLiteral("9"),
                                                 QStringLiteral("--to"), QStringLiteral("3")}
                                  << 2 << "past";
    QTest::newRow("bad kind") << QStringList{QStringLiteral("--kinds"), QStringLiteral("1,4")} << 2
                              << "--kinds";
    QTest::newRow("bad layout") << QStringList{QStringLiteral("--layout"),
                                               QStringLiteral("diagonal")}
                                << 2 << "--layout";
    QTest::newRow("a file in the folder's place")
        << QStringList{QStringLiteral("@file")} << 2 << "not a folder";
    QTest::newRow("a folder that cannot be made")
        << QStringList{QStringLiteral("@under-file")} << 1 << "cannot make";
}

void TestGlyphs::commandRefusesBadInput() {
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QString out = dir.filePath(QStringLiteral("WinNoPic"));
    const QString file = dir.filePath(QStringLiteral("a-file"));
    {
        // Opening for writing is enough to create the file, with no content. Its size of 0 is
        // checked again at the end.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // value(0) gives an empty string for an empty list, where an index would fail. The marker is
    // cleared afterwards so that the command never receives it.
    if (options.value(0) == QLatin1String("@file")) {
        out = file;
        options.clear();
    } else if (options.value(0) == QLatin1String("@under-file")) {
        // A path below a regular file cannot be created by any user, so the row also works when
        // the tests run as root.
        out = file + QStringLiteral("/WinNoPic");
        options.clear();
    }
    const Run r =
        winscreenctl(QStringList{QStringLiteral("glyphs"), QStringLiteral("--out"), out} + options);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // Nothing half-written: no folder, no file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("a-file")});
    // In the "@file" row this is the path given to --out, so it must not have been written to
    // either.
    QCOMPARE(QFileInfo(file).size(), 0);
}

// The tests create no widgets, so an application object without a GUI is enough, and the PNG sheet
// is made in the other process.
QTEST_GUILESS_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
