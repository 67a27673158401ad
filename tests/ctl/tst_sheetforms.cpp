// Site sheets as spreadsheets save them: the same hall in every text form
// (made by LibreOffice and by openpyxl with Python's csv writer, see
// tests/fixtures/sheets/make.sh) gives the same frames as the UTF-8 CSV
// written by hand; a refused cell is named as the sheet means it; the
// results file is read back by LibreOffice and openpyxl.

#include "support/ctlrun.h"
#include "support/files.h"
#include "support/hall.h"
#include "support/pty.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen::test;

namespace {

const QString Fixtures = QStringLiteral(SHEET_FIXTURES);

QString fixture(const char* name) {
    return Fixtures + u'/' + QLatin1String(name);
}

// The frames of a dry run, one line of hexadecimal a frame.
QStringList framesOf(const CtlRun& run) {
    QStringList frames;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("row "))) frames << line;
    return frames;
}

} // namespace

class TestSheetForms : public QObject {
    Q_OBJECT
private slots:
    void sameFramesInEveryForm_data();
    void sameFramesInEveryForm();
    void refusalNamesTheCellAsMeant_data();
    void refusalNamesTheCellAsMeant();
    void workbookRefusals_data();
    void workbookRefusals();
    void everyRefusedCellAtOnce();
    void boardByTheWindowsCaption();
    void resultsOpenInASpreadsheet();
    void resultsAsAWorkbook();
    void templateGuidesTheTyping_data();
    void templateGuidesTheTyping();
    void templateNeverReplacesAFile();
};

void TestSheetForms::sameFramesInEveryForm_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("form"); // what -v says
    QTest::addColumn<QStringList>("options");
    QTest::newRow("UTF-8, LibreOffice")
        << fixture("lo-hall-utf8.csv") << QStringLiteral("UTF-8, cells separated by commas")
        << QStringList();
    QTest::newRow("UTF-8 with a mark, CR LF, openpyxl")
        << fixture("py-hall-utf8bom.csv")
        << QStringLiteral("UTF-8 with a byte-order mark, cells separated by commas")
        << QStringList();
    QTest::newRow("GB18030, LibreOffice")
        << fixture("lo-hall-gb18030.csv")
        << QStringLiteral("GB18030 (not UTF-8, no byte-order mark), cells separated by commas")
        << QStringList();
    QTest::newRow("UTF-16 text, tabs, LibreOffice")
        << fixture("lo-hall-utf16.txt")
        << QStringLiteral("UTF-16 (little-endian, with a byte-order mark), cells separated by tabs")
        << QStringList();
    QTest::newRow(".xlsx, LibreOffice, shared strings")
        << fixture("lo-hall.xlsx") << QStringLiteral("an .xlsx workbook, sheet 'hall'")
        << QStringList();
    QTest::newRow(".xlsx, openpyxl, inline strings, 128.0, the second sheet")
        << fixture("py-hall.xlsx") << QStringLiteral("an .xlsx workbook, sheet 'hall'")
        << QStringList{QStringLiteral("--sheet"), QStringLiteral("hall")};
}

void TestSheetForms::sameFramesInEveryForm() {
    QFETCH(QString, sheet);
    QFETCH(QString, form);
    QFETCH(QStringList, options);
    const CtlRun reference =
        winscreenctl({QStringLiteral("site"), fixture("hall.csv"), QStringLiteral("--dry-run")});
    QCOMPARE(reference.status, 0);
    const QStringList expected = framesOf(reference);
    QCOMPARE(expected.size(), 9); // three screens: parameters and two texts each
    const CtlRun run = winscreenctl(QStringList{QStringLiteral("site"), sheet,
                                                QStringLiteral("--dry-run"), QStringLiteral("-v")} +
                                    options);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(framesOf(run), expected);
    QVERIFY2(run.err.contains(QStringLiteral("winscreenctl site: %1: %2").arg(sheet, form)),
             qPrintable(run.err));
}

void TestSheetForms::refusalNamesTheCellAsMeant_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("UTF-8, by hand") << fixture("refused.csv");
    QTest::newRow("UTF-8, LibreOffice") << fixture("lo-refused-utf8.csv");
    QTest::newRow("UTF-8 with a mark, openpyxl") << fixture("py-refused-utf8bom.csv");
    QTest::newRow("GB18030, LibreOffice") << fixture("lo-refused-gb18030.csv");
    QTest::newRow("UTF-16 text, LibreOffice") << fixture("lo-refused-utf16.txt");
    QTest::newRow(".xlsx, LibreOffice") << fixture("lo-refused.xlsx");
}

void TestSheetForms::refusalNamesTheCellAsMeant() {
    // "笑😀": GB18030 and UTF-16 hold the face, the screens' GBK does not.
    QFETCH(QString, sheet);
    const CtlRun run = winscreenctl({QStringLiteral("site"), sheet, QStringLiteral("--dry-run")});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(
                 QStringLiteral(
                     "%1, row 3, column upper-stored: the screens' code page (GBK) has no '😀'")
                     .arg(sheet)),
             qPrintable(run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out)); // nothing sent
}

void TestSheetForms::workbookRefusals_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a formula where a text belongs")
        << fixture("py-formula.xlsx") << QStringList()
        << QStringLiteral("py-formula.xlsx, row 3, column upper-stored: a formula, not a value");
    QTest::newRow("a date where a number belongs")
        << fixture("py-date.xlsx") << QStringList()
        << QStringLiteral(
               "py-date.xlsx, row 2, column new-address: a date or time, not a number or text");
    QTest::newRow("the first sheet is not the hall's")
        << fixture("py-hall.xlsx") << QStringList()
        << QStringLiteral("py-hall.xlsx, row 1: no column 'the hall is on the next sheet'");
    QTest::newRow("no such sheet")
        << fixture("py-hall.xlsx") << QStringList{QStringLiteral("--sheet"), QStringLiteral("大厅")}
        << QStringLiteral("py-hall.xlsx: the workbook has no sheet '大厅' (it has: notes, hall)");
    QTest::newRow("a sheet's name for a CSV")
        << fixture("hall.csv") << QStringList{QStringLiteral("--sheet"), QStringLiteral("hall")}
        << QStringLiteral(
               "hall.csv: --sheet names a workbook's sheet, and this is no .xlsx workbook");
}

void TestSheetForms::workbookRefusals() {
    QFETCH(QString, sheet);
    QFETCH(QStringList, options);
    QFETCH(QString, refusal);
    const CtlRun run = winscreenctl(
        QStringList{QStringLiteral("site"), sheet, QStringLiteral("--dry-run")} + options);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
}

void TestSheetForms::everyRefusedCellAtOnce() {
    // Three rows with faults, one with two: every refused cell named in one
    // go, each a line of its own; an item of another column's list (a glyph
    // kind as a colour) refused, the cell as typed in the words.
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("hall.csv")),
                      "原屏地址,新屏地址,窗口号颜色,窗口号,上行上电信息（存储）\n"
                      "1,11,1=红色,1=16点阵(上),业务一\n"
                      "300,12,3=32点阵(圆),,业务二\n"
                      "3,13,1,5=32点阵,业务三\n"
                      "4,999,,,业务四\n"));
    const CtlRun run = winscreenctl(
        {QStringLiteral("site"), QStringLiteral("hall.csv"), QStringLiteral("--dry-run")},
        dir.path());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("winscreenctl site: hall.csv, row ")),
                 qPrintable(line));
    const QStringList expected{
        QStringLiteral("row 3, column 原屏地址: 1 to 254, not 300"),
        QStringLiteral(
            "row 3, column 窗口号颜色: '3=32点阵(圆)' is not one of this column's items"),
        QStringLiteral("row 4, column 窗口号: 0 to 4, not 5=32点阵"),
        QStringLiteral("row 5, column 新屏地址: 1 to 254, not 999")};
    QCOMPARE(lines.size(), expected.size());
    for (const QString& words : expected)
        QVERIFY2(run.err.contains(words), qPrintable(words + QStringLiteral("\n") + run.err));
}

void TestSheetForms::boardByTheWindowsCaption() {
    // A Chinese template offers the board by the window's captions, and a
    // sheet that names it so reads as one that says dual or full.
    QTemporaryDir dir;
    QCOMPARE(winscreenctl({QStringLiteral("template"), QStringLiteral("--lang"),
                           QStringLiteral("zh"), QStringLiteral("t.csv")},
                          dir.path())
                 .status,
             0);
    const QString csv = QString::fromUtf8(readFile(dir.filePath(QStringLiteral("t.csv"))));
    QVERIFY2(csv.contains(QStringLiteral("双基色单元板")) &&
                 !csv.contains(QStringLiteral(",dual,")),
             qPrintable(csv));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("hall.csv")),
                      "原屏地址,新屏地址,单元板类型,上行上电信息（存储）\n1,11,全彩单元板,业务一\n"
                      "2,12,双基色单元板,业务二\n3,13,full,业务三\n"));
    const CtlRun dry = winscreenctl({QStringLiteral("site"), QStringLiteral("hall.csv"),
                                     QStringLiteral("--dry-run"), QStringLiteral("-v")},
                                    dir.path());
    QVERIFY2(dry.status == 0, qPrintable(dry.err));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("bad.csv")),
                      "原屏地址,新屏地址,单元板类型,上行上电信息（存储）\n1,11,全彩,业务一\n"));
    const CtlRun bad = winscreenctl(
        {QStringLiteral("site"), QStringLiteral("bad.csv"), QStringLiteral("--dry-run")},
        dir.path());
    QCOMPARE(bad.status, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("not '全彩'")), qPrintable(bad.err));
}

void TestSheetForms::resultsOpenInASpreadsheet() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY2(!soffice.isEmpty(), "LibreOffice (libreoffice-calc-nogui) is needed");
    PtyPair pty;
    QVERIFY(pty.isOpen());
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("原屏地址,上行上电信息（存储）\n5,业务一\n");
    sheet.close();
    // In Chinese, so that the results hold more than ASCII.
    QProcessEnvironment chinese = QProcessEnvironment::systemEnvironment();
    chinese.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    const ProgramRun site = runProgram(QStringLiteral(WINSCREENCTL_PATH),
                                       {QStringLiteral("site"), QStringLiteral("hall.csv"),
                                        QStringLiteral("--port"), pty.slavePath()},
                                       {dir.path(), chinese, {}, {}, 60000, {}});
    QVERIFY2(site.status == 0, site.err.constData());
    const QString resultsPath = resultsFileIn(dir.path(), QStringLiteral("hall"));
    const QByteArray results = resultsTable(readFile(resultsPath));
    QVERIFY2(
        results.startsWith("\xEF\xBB\xBF行,原屏地址,新屏地址,上行上电信息（存储）,结果,说明\r\n"),
        results.constData());
    const QString detail =
        QString::fromUtf8(results).split(QStringLiteral("\r\n")).value(1).section(u',', 5);
    QVERIFY2(detail.contains(QChar(0x6761)), qPrintable(detail)); // "1 条文字"

    // LibreOffice takes the file as a spreadsheet takes a UTF-8 CSV: the mark
    // is no part of the first cell; openpyxl reads what it saved.
    QProcessEnvironment office = QProcessEnvironment::systemEnvironment();
    office.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("office-profile")));
    const ProgramRun converted =
        runProgram(soffice,
                   {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                    QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                    QStringLiteral("--outdir"), dir.path(), resultsPath},
                   {dir.path(), office, {}, {}, 180000, {}});
    const QString convertedPath =
        resultsPath.left(resultsPath.size() - 4) + QStringLiteral(".xlsx");
    QVERIFY2(converted.ok() && QFile::exists(convertedPath), converted.err.constData());
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    const ProgramRun read =
        runProgram(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import json, sys, openpyxl\n"
                                   "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                   "rows = [[c.value for c in row] for row in sheet.iter_rows()]\n"
                                   "print(rows[0][0], rows[5][0])\n"
                                   "at = [r[0] for r in rows].index('行')\n"
                                   "print(json.dumps(rows[at:], ensure_ascii=False))"),
                    convertedPath},
                   {{}, utf8, {}, {}, 60000, {}});
    QVERIFY2(read.ok(), read.err.constData());
    const QStringList out = QString::fromUtf8(read.out).trimmed().split(u'\n');
    QCOMPARE(out.value(0), QStringLiteral("运行 操作员"));
    QCOMPARE(out.value(1),
             QStringLiteral("[[\"行\", \"原屏地址\", \"新屏地址\", \"上行上电信息（存储）\", "
                            "\"结果\", \"说明\"], [2, 5, 5, \"业务一\", \"已发送\", \"%1\"]]")
                 .arg(detail));
}

void TestSheetForms::resultsAsAWorkbook() {
    // Two simulated screens; the sheet also names one at 9, which is not there.
    SimulatedHall hall(2);
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("address,new-address,upper-stored\n1,11,\n9,19,\n2,,业务二\n");
    sheet.close();
    const CtlRun site =
        winscreenctl({QStringLiteral("site"), QStringLiteral("hall.csv"), QStringLiteral("--port"),
                      hall.line.portPath(), QStringLiteral("--timeout"), QStringLiteral("400"),
                      QStringLiteral("--retries"), QStringLiteral("0"), QStringLiteral("--results"),
                      QStringLiteral("hall.xlsx")},
                     dir.path());
    QVERIFY2(site.status == 3, qPrintable(QString::number(site.status) + u' ' + site.out +
                                          site.err)); // one row without a reply
    QVERIFY2(site.out.contains(QStringLiteral("results in hall.xlsx")), qPrintable(site.out));
    QVERIFY(resultsFileIn(dir.path(), QStringLiteral("hall")).isEmpty());

    // openpyxl reads each row's values and the result cell's fill, after the
    // run's facts.
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    const ProgramRun read = runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, openpyxl\n"
             "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
             "rows = list(sheet.iter_rows())\n"
             "at = [r[0].value for r in rows].index('row')\n"
             "result = [c.value for c in rows[at]].index('result')\n"
             "for row in rows[at + 1:]:\n"
             "    fill = row[result].fill\n"
             "    print(row[0].value, repr(row[1].value), repr(row[2].value), row[result].value,\n"
             "          fill.fgColor.rgb if fill.fill_type == 'solid' else 'plain', sep='|')"),
         dir.filePath(QStringLiteral("hall.xlsx"))},
        {{}, utf8, {}, {}, 60000, {}});
    QVERIFY2(read.ok(), read.err.constData());
    QCOMPARE(QString::fromUtf8(read.out).split(u'\n', Qt::SkipEmptyParts),
             QStringList(
                 {QStringLiteral("2|1|11|confirmed|FF00FF00"),
                  QStringLiteral("3|9|19|no reply|FFFF0000"),
                  QStringLiteral("4|2|2|sent|plain")})); // the addresses numbers, not texts ('1')
}

void TestSheetForms::templateGuidesTheTyping_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("addressHeader");
    QTest::newRow("zh") << QStringLiteral("zh") << QStringLiteral("原屏地址(001-255)：");
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("address");
}

void TestSheetForms::templateGuidesTheTyping() {
    // The template as openpyxl reads it: the header kept in view, a note on
    // each header, the address a whole number 1-254, the glyph kinds a
    // drop-down; its example row filled in by openpyxl runs as typed.
    QFETCH(QString, lang);
    QFETCH(QString, addressHeader);
    QTemporaryDir dir;
    const CtlRun made = winscreenctl(
        {QStringLiteral("template"), QStringLiteral("hall.xlsx"), QStringLiteral("--lang"), lang},
        dir.path());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    const ProgramRun read = runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\n"
                        "book = openpyxl.load_workbook(sys.argv[1]); sheet = book.active\n"
                        "print(sheet.freeze_panes)\n"
                        "print(sheet['B1'].value)\n"
                        "rules = {str(v.sqref): v for v in sheet.data_validations.dataValidation}\n"
                        "print(len([k for k in rules if k.endswith('1') and ':' not in k]))\n"
                        "b = rules['B2:B1001']; print(b.type, b.formula1, b.formula2)\n"
                        "o = rules['O2:O1001']; print(o.type, o.formula1)\n"
                        "print(rules['P2:P1001'].type)\n"
                        "sheet['B2'] = 5; sheet['C2'] = 15\n"
                        "book.save(sys.argv[1])\n"),
         dir.filePath(QStringLiteral("hall.xlsx"))},
        {{}, utf8, {}, {}, 60000, {}});
    QVERIFY2(read.ok(), read.err.constData());
    const QStringList said = QString::fromUtf8(read.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said.value(0), QStringLiteral("A2"));
    QCOMPARE(said.value(1), addressHeader);
    QCOMPARE(said.value(2), QStringLiteral("25")); // a note on every column's header
    QCOMPARE(said.value(3), QStringLiteral("whole 1 254"));
    QCOMPARE(said.value(4),
             QStringLiteral("list \"0=16点阵(上),1=24点阵,2=32点阵(圆),3=32点阵(方)\""));
    QCOMPARE(said.value(5), QStringLiteral("textLength"));
    // The row as filled in: parameters from 5 to 15, then its two texts to 15.
    const CtlRun run = winscreenctl(
        {QStringLiteral("site"), QStringLiteral("hall.xlsx"), QStringLiteral("--dry-run")},
        dir.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList frames = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(frames.size(), 3);
    QVERIFY2(frames[0].startsWith(QStringLiteral("A0 90 05 B1 00 0A 0F")), qPrintable(frames[0]));
    QVERIFY2(frames[1].startsWith(QStringLiteral("A0 90 0F A2")), qPrintable(frames[1]));
    QVERIFY2(frames[2].startsWith(QStringLiteral("A0 90 0F A5")), qPrintable(frames[2]));
}

void TestSheetForms::templateNeverReplacesAFile() {
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly) && sheet.write("address\n1\n") == 10);
    sheet.close();
    const CtlRun again =
        winscreenctl({QStringLiteral("template"), QStringLiteral("hall.csv")}, dir.path());
    QCOMPARE(again.status, 2);
    QVERIFY2(again.err.contains(QStringLiteral("there already")), qPrintable(again.err));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    QCOMPARE(sheet.readAll(), QByteArray("address\n1\n"));
    const CtlRun odd =
        winscreenctl({QStringLiteral("template"), QStringLiteral("hall.ods")}, dir.path());
    QCOMPARE(odd.status, 2);
    // The CSV form: its header and example row, which run as they stand.
    QVERIFY(
        winscreenctl({QStringLiteral("template"), QStringLiteral("new.csv")}, dir.path()).status ==
        0);
    const CtlRun run = winscreenctl(
        {QStringLiteral("site"), QStringLiteral("new.csv"), QStringLiteral("--dry-run")},
        dir.path());
    QVERIFY2(run.status == 0 && run.out.count(QStringLiteral("A0 90")) == 3,
             qPrintable(run.out + run.err));
}

QTEST_MAIN(TestSheetForms)
#include "tst_sheetforms.moc"
