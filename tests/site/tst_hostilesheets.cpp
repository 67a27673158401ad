// Hostile site sheets read in this process: each is refused as a whole
// (naming the part, the row or the column) or at its cell, and none takes
// long, however costly it was made to be. The sheets are made by
// tests/fixtures/hostile/hostilesheets.h when the test runs.

#include "fixtures/hostile/hostilesheets.h"
#include "rules/fieldrules.h"
#include "site/sheet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using namespace winscreen::test::hostile;

namespace {

// The sheet saved in dir; also in $WINSCREEN_HOSTILE_OUT when that is set,
// to try the programs on by hand.
QString saved(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // Only a convenience: a copy that cannot be opened or written is passed over, and the test
    // goes on with its own file in dir. QFile makes no directories, so the one named in the
    // variable has to exist already. A file of the same name there is overwritten.
    if (const QString keep = qEnvironmentVariable("WINSCREEN_HOSTILE_OUT"); !keep.isEmpty()) {
        QFile copy(keep + u'/' + name);
        if (copy.open(QIODevice::WriteOnly)) copy.write(bytes);
    }
    const QString path = dir.filePath(name);
    QFile f(path);
    // A failed open or a short write gives an empty path. On success the file is flushed and
    // closed when f goes out of scope, before the caller opens the path for reading.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

// The refusal of a whole sheet, or empty when it was read.
QString refusalOf(const QString& path) {
    // readSheet reports a refusal by throwing, so the sheet it returns is of no interest here.
    // Only Refusal is caught; another exception would leave this function and reach the test.
    try {
        (void)site::readSheet(path, {});
    } catch (const Refusal& r) {
        return r.message;
    }
    // Callers look for words inside the result, so a sheet that was read after all fails their
    // check instead of passing unnoticed.
    return {};
}

// A header of address and new-address, then row 2 around the cells given. Both rows are closed, so
// a caller can append further row elements, as the case of a row given twice does.
QByteArray cellRow(const QByteArray& cellsOfRow2) {
    return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>address</t></is></c>"
           "<c r=\"B1\" t=\"inlineStr\"><is><t>new-address</t></is></c></row>"
           "<row r=\"2\">" +
           cellsOfRow2 + "</row>";
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data is not a test itself: it fills the table for the slot of the same name without the ending,
// which then runs once for each row. Renaming one of a pair means renaming the other.
class TestHostileSheets : public QObject {
    Q_OBJECT
private slots:
    void wholeSheetRefused_data();
    void wholeSheetRefused();
    void cellRefused_data();
    void cellRefused();
    void repeatedScreensOfALongSheet();
    void odsRepeatsAndTexts();
    void quotedCellsAsTheyShouldBe();
};

// The column names and types here must match the QFETCH lines of wholeSheetRefused. The last
// column holds only part of the expected message, because the path in front of it changes with
// each run.
void TestHostileSheets::wholeSheetRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    // XML that costs a careless reader its stack or its memory.
    QTest::newRow("a text nested 60,000 deep in a cell")
        << "deep.xlsx" << workbook(inlineTextRow(nested(60000)))
        << "xl/worksheets/sheet1.xml is not a workbook's XML: elements nested deeper than 64";
    // The cell holds only index 0 into the shared strings, so the nesting sits in another part
    // than in the case before, and the message has to name that part.
    QTest::newRow("a text nested 60,000 deep in the shared strings")
        << "deep-shared.xlsx"
        << workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                    "<si>" + nested(60000) + "</si>")
        << "xl/sharedStrings.xml is not a workbook's XML: elements nested deeper than 64";
    // Expanded, this would be 4,000 x 200,000 = 800 million characters. The expected words name
    // the declaration, not a size: the sheet is refused for having a DTD at all.
    QTest::newRow("an entity of 4,000 characters 200,000 times")
        << "laughs.xlsx" << entityExpansion(4000, 200000)
        << "xl/sharedStrings.xml is not a workbook's XML: a document type declaration (DTD), which "
           "no workbook has";
    // Every part's faults named.
    QTest::newRow("shared strings cut off")
        << "cut.xlsx"
        << workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>address</si>")
        << "xl/sharedStrings.xml is not a workbook's XML";
    // The row itself is sound, so the refusal can only come from the added styles part, whose
    // elements are never closed.
    Parts badStyles = workbookParts(cellRow("<c r=\"A2\"><v>1</v></c>"));
    badStyles.append({QStringLiteral("xl/styles.xml"), "<styleSheet><cellXfs><xf numFmtId=\"0\">"});
    QTest::newRow("styles cut off")
        << "styles.xlsx" << zipOf(badStyles) << "xl/styles.xml is not a workbook's XML";
    // Entry 0 of workbookParts has to be xl/workbook.xml, the part named in the expected words. A
    // change of order in the fixture would overwrite another part here.
    Parts badWorkbook = workbookParts(cellRow("<c r=\"A2\"><v>1</v></c>"));
    badWorkbook[0].second = "<workbook><sheets><sheet name=\"hall\" r:id=\"rId1\"/>";
    QTest::newRow("the workbook's own part ill-formed")
        << "workbook.xlsx" << zipOf(badWorkbook) << "xl/workbook.xml is not a workbook's XML";
    // One thing said twice.
    QTest::newRow("a row twice") << "row.xlsx"
                                 << workbook(cellRow("<c r=\"A2\"><v>1</v></c>") +
                                             "<row r=\"2\"><c r=\"A2\"><v>5</v></c></row>")
                                 << "row 2 comes twice, or out of order";
    // The two cells hold different values, 1 and 5, so taking either the first or the last would
    // quietly choose one for the user.
    QTest::newRow("a cell twice") << "cell.xlsx"
                                  << workbook(cellRow(
                                         "<c r=\"A2\"><v>1</v></c><c r=\"A2\"><v>5</v></c>"))
                                  << "cell A2 comes twice, or out of order";
    // The parts are a list of pairs, so the same path can be added again. The second copy is
    // well-formed but empty: a reader taking the last entry would see no rows, one taking the
    // first would see them.
    Parts twice = workbookParts(cellRow("<c r=\"A2\"><v>1</v></c>"));
    twice.append(
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData/></worksheet>"});
    QTest::newRow("an archive entry twice")
        << "twice.xlsx" << zipOf(twice) << "the archive holds xl/worksheets/sheet1.xml twice";
    QTest::newRow("a column twice")
        << "columns.csv" << QByteArray("address,new-address,new-address\n1,2,3\n")
        << "row 1: columns B and C are both 'new-address': a value has one column";
    // 79 repeats and one more make 80 columns in the header and in the data row. The message names
    // just the first pair, A and B, which keeps it short however many columns clash.
    QTest::newRow("80 address columns")
        << "address.csv"
        << QByteArray("address,").repeated(79) + "address\n" + QByteArray("1,").repeated(79) + "1\n"
        << "row 1: columns A and B are both 'address'";
    // No sheet at all.
    QTest::newRow("a workbook encrypted the zip way")
        << "zipcrypto.xlsx" << zipOf(workbookParts(cellRow("<c r=\"A2\"><v>1</v></c>")), "secret")
        << "an encrypted workbook: save it as .xlsx without a password";
    QTest::newRow("an .xls renamed .xlsx")
        << "legacy.xlsx" << legacyWorkbook()
        << "an Excel 97-2003 .xls or an encrypted workbook: save it as .xlsx without a password";
    // LibreOffice's own form, bounded as a workbook is.
    QTest::newRow("an .ods of no sheet")
        << "hall.ods"
        << odsOf({}, "<office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>")
        << "the workbook has no sheet";
    // The entity is small and used once, so cost is no reason to refuse this one; the declaration
    // alone is.
    QTest::newRow("an .ods with a DTD")
        << "dtd.ods"
        << odsOf({}, "<!DOCTYPE x [<!ENTITY e \"" + QByteArray(1000, 'x') + "\">]><x>&e;</x>")
        << "a document type declaration (DTD), which no workbook has";
    // A tiny file: one row element with a count. The bound has to apply to the repeated count, not
    // to the number of elements read.
    QTest::newRow("an .ods row repeated a million times")
        << "repeated.ods"
        << odsOf(odsRow({"address"}) + odsRow({"1"}, " table:number-rows-repeated=\"1000000\""))
        << "more than 10000 rows";
    // The count still fits a signed 32-bit integer, so it parses as a number and has to be stopped
    // by the limit of 256 columns before that many cells are made.
    QTest::newRow("an .ods cell repeated a billion times")
        << "wide.ods"
        << odsOf("<table:table-row><table:table-cell office:value-type=\"string\" "
                 "table:number-columns-repeated=\"1000000000\"><text:p>x</text:p>"
                 "</table:table-cell></table:table-row>")
        << "more than 256 columns";
    QTest::newRow("an .ods nested 100 deep")
        << "deep.ods" << odsOf(odsRow({"address"}) + odsRow({nested(100)}))
        << "nested deeper than 64";
    QTest::newRow("another OpenDocument file")
        << "text.ods"
        << zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                  {QStringLiteral("content.xml"), "<office:document-content/>"}})
        << "an OpenDocument file that is no spreadsheet";
    // The length is given because QByteArray would otherwise stop at the NUL and leave an ordinary
    // csv of a header and one row.
    QTest::newRow("binary bytes") << "binary.csv" << QByteArray("address\n1\n\0\x01\x02\xFF", 12)
                                  << "it holds binary bytes";
    // Quotes as RFC 4180 has them: a stray one refuses the sheet where it is.
    QTest::newRow("a quote never closed")
        << "stray.csv"
        << QByteArray("address,new-address,upper-stored\n1,11,\"one\n2,12,two\n3,13,three\n")
        << "row 2, column upper-stored: a quote opens this cell and nothing closes it";
    // Rows are counted with the header as row 1, so the second data line is row 3.
    QTest::newRow("a quote in mid-cell")
        << "mid.csv" << QByteArray("address,upper-stored\n1,业务一\n2,业\"务二\n")
        << "row 3, column upper-stored: a quote inside a cell that does not begin with one";
    QTest::newRow("text after a closing quote")
        << "after.csv" << QByteArray("address,upper-stored\n1,\"业务\"一\n")
        << "row 2, column upper-stored: more text after the closing quote";
    // The faulty cell is the column's own heading, so the message falls back on the letter B where
    // the cases above give the column's name.
    QTest::newRow("a stray quote in the header")
        << "header.csv" << QByteArray("address,upper\"stored\n1,x\n")
        << "row 1, column B: a quote inside a cell";
    // Counts bounded before any work on the rows.
    QTest::newRow("500,000 rows") << "rows.csv" << manyRows(500000) << "more than 10000 rows";
}

// Each sheet is read twice, by readSheet through refusalOf and then by checkSheet. Faults of the
// whole sheet make both throw, unlike the faults in cellRefused, which checkSheet records in the
// row.
void TestHostileSheets::wholeSheetRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    // A fixture that could not be built stops the test here, before its failure can be taken for
    // the reader's.
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = saved(dir, name, bytes);
    QElapsedTimer clock;
    clock.start();
    const QString refusal = refusalOf(path);
    // The time is printed for a person to judge and compared with nothing, so a slow machine does
    // not fail the test.
    qInfo("%s: %lld bytes, refused in %lld ms", qPrintable(name), qint64(bytes.size()),
          clock.elapsed());
    QVERIFY2(refusal.startsWith(path) && refusal.contains(says), qPrintable(refusal));
    // The words are the program's own: no byte of the file is printed raw.
    for (const QChar c : refusal)
        QVERIFY2(c.unicode() >= 0x20 && c != QChar(0xFFFD), qPrintable(refusal));
    // The limit counts the path too. It fails a message that quotes a long cell or lists every
    // repeated column.
    QVERIFY2(refusal.size() < 400, qPrintable(refusal));
    // The window's reading refuses it the same way.
    try {
        (void)site::checkSheet(path, {});
        QFAIL("checkSheet read it");
    } catch (const Refusal& r) {
        // The whole message is compared, path included, not just the expected part.
        QCOMPARE(r.message, refusal);
    }
}

// Each sheet has a sound address in row 2 and one bad cell beside it. The third column names the
// heading under which the refusal must be filed.
void TestHostileSheets::cellRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("says");
    // The stored value is 1, which would pass for a number if the cell's type b were ignored.
    QTest::newRow("TRUE as a new address")
        << "bool.xlsx"
        << workbook(cellRow("<c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"b\"><v>1</v></c>"))
        << "new-address"
        << "TRUE or FALSE, not a number or text";
    // Indexes 0 and 1 are the headings and index 2 is the long text, so the limit has to hold for
    // texts looked up in the shared strings as well.
    QTest::newRow("a shared text of 5,000 characters")
        << "long-shared.xlsx"
        << workbook(
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
               "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c></row>",
               "<si><t>address</t></si><si><t>upper-stored</t></si><si><t>" +
                   QByteArray(5000, 'x') + "</t></si>")
        << "upper-stored"
        << "longer than 4096 characters";
    // The text breaks two rules, and the expected words are those about its length, not about
    // characters GBK lacks. U+0E01 takes three bytes in UTF-8, so the cell is 750,000 bytes.
    QTest::newRow("a cell of 250,000 characters GBK cannot hold")
        << "long.csv"
        << QByteArray("address,upper-stored\n1,") + QString(250000, QChar(0x0E01)).toUtf8() + "\n"
        << "upper-stored"
        << "longer than 4096 characters";
    QTest::newRow("an .ods text of 5,000 characters")
        << "long.ods"
        << odsOf(odsRow({"address", "upper-stored"}) + odsRow({"1", QByteArray(5000, 'x')}))
        << "upper-stored"
        << "longer than 4096 characters";
    // The cell also carries its computed value, 2, which could be read as a plain number; the
    // formula attribute decides.
    QTest::newRow("an .ods formula")
        << "formula.ods"
        << odsOf(
               odsRow({"address", "new-address"}) +
               "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\">"
               "<text:p>1</text:p></table:table-cell><table:table-cell table:formula=\"of:=1+1\" "
               "office:value-type=\"float\" "
               "office:value=\"2\"><text:p>2</text:p></table:table-cell>"
               "</table:table-row>")
        << "new-address"
        << "a formula, not a value";
    // The visible text would do as a text for this column; the cell is refused for its value type.
    QTest::newRow("an .ods date")
        << "date.ods"
        << odsOf(
               odsRow({"address", "upper-stored"}) +
               "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
               "<table:table-cell office:value-type=\"date\" office:date-value=\"2026-12-17\">"
               "<text:p>2026-12-17</text:p></table:table-cell></table:table-row>")
        << "upper-stored"
        << "a date or time";
    // Characters are counted from 1: a is 1 and ESC is 2. The message spells ESC out as \x1B,
    // since printing it raw would send a terminal the sequence that clears the screen.
    QTest::newRow("ESC in a text")
        << "esc.csv" << QByteArray("address,upper-stored\n1,a\x1B[2Jb\n") << "upper-stored"
        << "a control character (\\x1B) at character 2: a screen cannot show it";
    // The character before BEL is three bytes in UTF-8 but counts as one, so the position is 2,
    // not 4.
    QTest::newRow("BEL in a text")
        << "bel.csv" << QByteArray("address,lower-stored\n1,请\a\n") << "lower-stored"
        << "a control character (\\x07) at character 2";
    // Inside quotes a line end belongs to the cell, so this is still one data row. The two
    // characters before it put CR at 3.
    QTest::newRow("CR LF in a quoted text")
        << "crlf.csv" << QByteArray("address,upper-stored\n1,\"业务\r\n一\"\n") << "upper-stored"
        << "a control character (\\r) at character 3";
}

void TestHostileSheets::cellRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, column);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = saved(dir, name, bytes);
    QElapsedTimer clock;
    clock.start();
    const site::CheckedSheet checked = site::checkSheet(path, {});
    qInfo("%s: checked in %lld ms", qPrintable(name), clock.elapsed());
    // The header is not among the rows, and the row with the bad cell is kept, not dropped.
    QCOMPARE(checked.rows.size(), 1);
    const site::CheckedRow& row = checked.rows.front();
    // refused maps a column's name to its message. A column without one gives an empty string,
    // which fails here.
    QVERIFY2(row.refused.value(column).contains(says), qPrintable(row.refused.value(column)));
    // One refused cell is enough for the row to have no screen.
    QVERIFY(!row.screen);
    // The command line refuses the sheet at that cell.
    QVERIFY2(refusalOf(path).contains(QStringLiteral("row 2, column %1: %2").arg(column, says)),
             qPrintable(refusalOf(path)));
}

void TestHostileSheets::odsRepeatsAndTexts() {
    // LibreOffice writes equal neighbours once with a count, blanks as
    // <text:s/>, and ends a sheet with a million empty rows: each as it shows.
    QTemporaryDir dir;
    // One element stands for two cells, so it has to fill both upper-stored and lower-stored. The
    // count of 3 in text:s means three blanks between A and B.
    const QByteArray cell2 = "<table:table-cell office:value-type=\"string\" "
                             "table:number-columns-repeated=\"2\"><text:p>A<text:s text:c=\"3\"/>B"
                             "</text:p></table:table-cell>";
    const QString path = saved(
        dir, QStringLiteral("repeats.ods"),
        odsOf(odsRow({"address", "upper-stored", "lower-stored"}) +
              "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"7\">"
              "<text:p>7.00</text:p></table:table-cell>" +
              cell2 +
              "</table:table-row>"
              "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
              "table:number-columns-repeated=\"1024\"/></table:table-row>"));
    const site::CheckedSheet checked = site::checkSheet(path, {});
    // The 1,048,570 empty rows of 1,024 cells are far past the limits of 10000 rows and 256
    // columns, yet the sheet is read: empty repeats neither count towards them nor appear as rows.
    QCOMPARE(checked.rows.size(), 1);
    // The number comes from office:value, 7, not from the displayed 7.00.
    QCOMPARE(checked.rows[0].cells,
             (QStringList{QStringLiteral("7"), QStringLiteral("A   B"), QStringLiteral("A   B")}));
    QVERIFY(checked.rows[0].screen);
    // The expected words go through the same translation context, so the comparison does not
    // depend on the language. The sheet's name, hall, comes from odsOf.
    QCOMPARE(checked.form.formWords(),
             site::Site::tr("an .ods spreadsheet, sheet '%1'").arg(QStringLiteral("hall")));
}

void TestHostileSheets::repeatedScreensOfALongSheet() {
    // 9,999 rows naming one screen: each after the first refused at its
    // address, in one pass.
    QTemporaryDir dir;
    // With the header this makes 10,000 rows, the most that the limit lets through.
    const QString path = saved(dir, QStringLiteral("same.csv"), manyRows(9999));
    QElapsedTimer clock;
    clock.start();
    const site::CheckedSheet checked = site::checkSheet(path, {});
    qInfo("9,999 rows of one screen checked in %lld ms", clock.elapsed());
    QCOMPARE(checked.rows.size(), 9999);
    // The first row to name the screen keeps it; only the later ones are refused.
    QVERIFY(checked.rows.front().screen);
    // Every later row points back to row 2, the first, and not to its neighbour: row 5000 also
    // says row 2.
    for (qsizetype i = 1; i < checked.rows.size(); ++i)
        QVERIFY2(checked.rows[i].refused.value(QStringLiteral("address")) ==
                     QStringLiteral("row 2 names the screen at 1 too"),
                 qPrintable(checked.rows[i].refused.value(QStringLiteral("address"))));
}

void TestHostileSheets::quotedCellsAsTheyShouldBe() {
    // What RFC 4180 allows still reads: a separator, a doubled quote and an
    // empty quoted cell; the rows after them are all there.
    QTemporaryDir dir;
    // The second text has a doubled quote inside and another just before the closing quote; each
    // pair stands for one quote character. In the last row both quoted cells are empty.
    const QString path = saved(
        dir, QStringLiteral("quoted.csv"),
        "address,new-address,upper-stored\n1,11,\"业务,一\"\n2,12,\"说\"\"号\"\"\"\n3,\"\",\"\"\n");
    // Called directly, not through refusalOf: a refusal would escape as an exception and fail the
    // test.
    const site::Sheet sheet = site::readSheet(path, {});
    QCOMPARE(sheet.screens.size(), 3);
    QCOMPARE(sheet.screens[2].newAddress,
             QStringLiteral("3")); // an empty new address is the screen's own
    // This asks only that the first two screens have texts; their content is not compared.
    QVERIFY(!sheet.screens[0].texts.isEmpty() && !sheet.screens[1].texts.isEmpty());
}

// Runs the tests without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestHostileSheets)
#include "tst_hostilesheets.moc"
