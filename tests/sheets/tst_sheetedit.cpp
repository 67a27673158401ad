// A sheet mended and saved back in its own form, for every form a spreadsheet
// saves a hall in (the fixtures LibreOffice and openpyxl made): the cells
// changed read back as typed, every other line of a text and every other
// part of a workbook keeps its bytes, every other cell its value as openpyxl
// and LibreOffice read it; the file replaced is kept; a file another program
// saved since it was read is never written over.

#include "files/safefile.h"
#include "sheets/csv.h"
#include "sheets/sheettext.h"
#include "sheets/workbookedit.h"
#include "sheets/xlsx.h"
#include "site/sheetedit.h"
#include "support/program.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace winscreen;
using namespace Qt::StringLiterals;
using namespace winscreen::site;
using winscreen::test::ProgramOptions;
using winscreen::test::runProgram;

namespace {

QString fixture(const QString& name) {
    return QStringLiteral(SHEET_FIXTURES "/") + name;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each entry of an archive: its name, its checksum and its bytes as packed.
QMap<QString, QByteArray> packedEntries(const QString& path) {
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        int method = 0, level = 0;
        file.open(QIODevice::ReadOnly, &method, &level, true);
        entries.insert(info.name, QByteArray::number(info.crc) + ':' + QByteArray::number(method) +
                                      ':' + file.readAll());
    }
    return entries;
}

// Every cell of every sheet of a workbook, as openpyxl reads it: "sheet!B3" -> value.
QJsonObject openpyxlCells(const QString& path) {
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    const auto run = runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys, openpyxl\n"
                        "book = openpyxl.load_workbook(sys.argv[1])\n"
                        "print(json.dumps({s.title + '!' + c.coordinate: c.value for s in book "
                        "for row in s.iter_rows() for c in row if c.value is not None}, "
                        "ensure_ascii=False, default=str))"),
         path},
        ProgramOptions{{}, utf8, {}, {}, 60000, {}});
    if (!run.ok()) qWarning("openpyxl: %s", run.err.constData());
    return QJsonDocument::fromJson(run.out).object();
}

// A spreadsheet's first sheet as LibreOffice reads it, written out as UTF-8 CSV.
QStringList libreOfficeRows(const QString& path, const QString& folder) {
    QDir().mkpath(folder);
    QProcessEnvironment office = QProcessEnvironment::systemEnvironment();
    office.insert(QStringLiteral("HOME"), QDir(folder).filePath(QStringLiteral("profile")));
    const QString out = QDir(folder).filePath(QStringLiteral("lo"));
    const auto run = runProgram(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                                {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                 QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                 QStringLiteral("--outdir"), out, path},
                                ProgramOptions{folder, office, {}, {}, 180000, {}});
    if (!run.ok()) qWarning("soffice: %s", run.err.constData());
    const QString csv = QDir(out).filePath(QFileInfo(path).completeBaseName() + u".csv"_s);
    return QString::fromUtf8(bytesOf(csv)).split(u'\n', Qt::SkipEmptyParts);
}

// The lines of a text sheet, in its own encoding.
QStringList sheetLines(const QByteArray& bytes) {
    return readSheetText(bytes).text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
}

} // namespace

class TestSheetEdit : public QObject {
    Q_OBJECT
private slots:
    void savedInItsOwnForm_data();
    void savedInItsOwnForm();
    void rowsAddedAndTakenOut_data();
    void rowsAddedAndTakenOut();
    void textLinesTakenOut_data();
    void textLinesTakenOut();
    void aFormulaMended();
    void refused();
    void backupBesideIt();
};

void TestSheetEdit::savedInItsOwnForm_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8, by hand") << u"hall.csv"_s;
    QTest::newRow("GB18030, LibreOffice") << u"lo-hall-gb18030.csv"_s;
    QTest::newRow("UTF-16, tabs, LibreOffice") << u"lo-hall-utf16.txt"_s;
    QTest::newRow("UTF-8 with a mark, CR LF") << u"py-hall-utf8bom.csv"_s;
    QTest::newRow("Chinese header, GB18030") << u"lo-hall-zh-gb18030.csv"_s;
    QTest::newRow(".xlsx, LibreOffice") << u"lo-hall.xlsx"_s;
    QTest::newRow(".xlsx, openpyxl, the second sheet") << u"py-hall.xlsx"_s;
    QTest::newRow(".xlsx, Chinese header") << u"lo-hall-zh.xlsx"_s;
    QTest::newRow(".ods, LibreOffice") << u"lo-hall.ods"_s;
    QTest::newRow(".ods, Chinese header") << u"lo-hall-zh.ods"_s;
}

void TestSheetEdit::savedInItsOwnForm() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(fixture(name), path));
    const QByteArray before = bytesOf(path);
    const QString workbookSheet = name == QLatin1String("py-hall.xlsx") ? u"hall"_s : QString();
    CheckedSheet sheet = checkSheet(path, {}, workbookSheet);
    QCOMPARE(sheet.rows.size(), 3);
    const int upper = int(sheet.header.indexOf(u"upper-stored"_s));
    const int newAddress = int(sheet.header.indexOf(u"new-address"_s));
    const int centred = int(sheet.header.indexOf(u"centred"_s));
    QVERIFY(upper >= 0 && newAddress >= 0 && centred >= 0);
    const QList<QStringList> cellsBefore = [&] {
        QList<QStringList> cells;
        for (const CheckedRow& row : sheet.rows)
            cells << row.cells;
        return cells;
    }();

    // A text with blanks a workbook must keep, a number, and a cell the sheet left empty.
    const QString text = QStringLiteral(" 业务  二, \"新\"");
    setCell(sheet, 1, upper, text);
    setCell(sheet, 2, newAddress, QStringLiteral("33"));
    setCell(sheet, 0, centred, QStringLiteral("x"));
    QVERIFY(sheet.changed());
    QVERIFY(sheet.rows[2].screen);
    QCOMPARE(sheet.rows[2].screen->targetValue, 33);
    const FileWrite saved = saveSheet(sheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QVERIFY(!sheet.changed());
    QCOMPARE(bytesOf(backupPathOf(path)), before);
    const QByteArray after = bytesOf(path);

    // Read again, the cells are the ones shown, the rest as they were.
    const CheckedSheet again = checkSheet(path, {}, workbookSheet);
    QCOMPARE(again.form.formWords(), sheet.form.formWords());
    QCOMPARE(again.form.columnNames, sheet.form.columnNames);
    QCOMPARE(again.rows.size(), 3);
    QList<QStringList> expected = cellsBefore;
    expected[1][upper] = text;
    expected[2][newAddress] = QStringLiteral("33");
    expected[0][centred] = QStringLiteral("x");
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(again.rows[r].row, sheet.rows[r].row);
        QCOMPARE(again.rows[r].cells, expected[r]);
    }
    QVERIFY(again.rows[1].screen && again.rows[2].screen);
    QCOMPARE(again.rows[2].screen->targetValue, 33);

    if (!name.endsWith(QLatin1String(".xlsx")) && !name.endsWith(QLatin1String(".ods"))) {
        // A text: the header and the rows not mended keep their characters,
        // in the file's own encoding and mark; only the mended rows changed.
        QCOMPARE(readSheetText(after).encoding, readSheetText(before).encoding);
        const QStringList linesBefore = sheetLines(before), linesAfter = sheetLines(after);
        QCOMPARE(linesAfter.size(), linesBefore.size());
        QCOMPARE(linesAfter[0], linesBefore[0]);
        for (int line = 1; line <= 3; ++line)
            QVERIFY(linesAfter[line] != linesBefore[line]);
        QVERIFY(after.contains(before.right(before.size() - before.lastIndexOf('\n') - 1)));
        return;
    }
    // A workbook: every other part keeps its packed bytes.
    const QMap<QString, QByteArray> partsBefore = packedEntries(fixture(name));
    const QMap<QString, QByteArray> partsAfter = packedEntries(path);
    QCOMPARE(partsAfter.keys(), partsBefore.keys());
    int changedParts = 0;
    for (auto part = partsBefore.cbegin(); part != partsBefore.cend(); ++part)
        changedParts += partsAfter.value(part.key()) != part.value();
    QCOMPARE(changedParts, 1);

    if (name.endsWith(QLatin1String(".xlsx"))) {
        // openpyxl reads every other cell of every sheet as it was.
        QJsonObject cellsOpenpyxl = openpyxlCells(fixture(name));
        QVERIFY(!cellsOpenpyxl.isEmpty());
        const QString prefix = again.form.workbookSheet + u'!';
        const auto place = [&](int column, int row) {
            return prefix + QString(QChar(u'A' + column)) + QString::number(row);
        };
        cellsOpenpyxl[place(upper, sheet.rows[1].row)] = text;
        cellsOpenpyxl[place(newAddress, sheet.rows[2].row)] = 33;
        cellsOpenpyxl[place(centred, sheet.rows[0].row)] = QStringLiteral("x");
        QCOMPARE(openpyxlCells(path), cellsOpenpyxl);
        return;
    }
    // LibreOffice reads every other cell as it was.
    QStringList rowsBefore = libreOfficeRows(fixture(name), dir.filePath(u"before"_s));
    const QStringList rowsAfter = libreOfficeRows(path, dir.filePath(u"after"_s));
    QCOMPARE(rowsBefore.size(), 4);
    QCOMPARE(rowsAfter.size(), 4);
    QCOMPARE(rowsAfter[0], rowsBefore[0]);
    for (int r = 0; r < 3; ++r) {
        QStringList cells = expected[r];
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        for (QString& cell : cells)
            if (cell.contains(u',') || cell.contains(u'"'))
                cell = u'"' + cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        // LibreOffice writes every row as wide as the widest.
        QString shown = rowsAfter[r + 1];
        while (shown.endsWith(u','))
            shown.chop(1);
        QCOMPARE(shown, cells.join(u','));
    }
}

void TestSheetEdit::rowsAddedAndTakenOut_data() {
    savedInItsOwnForm_data();
}

void TestSheetEdit::rowsAddedAndTakenOut() {
    // The second row taken out (and the third taken out and put back, as an
    // undo does), a row added after the last with the first row's cells but
    // its addresses, another added and left empty: saved in the file's own
    // form, read back as shown; by the spreadsheet programs too.
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(fixture(name), path));
    const QByteArray before = bytesOf(path);
    const bool workbook =
        name.endsWith(QLatin1String(".xlsx")) || name.endsWith(QLatin1String(".ods"));
    const QString workbookSheet = name == QLatin1String("py-hall.xlsx") ? u"hall"_s : QString();
    CheckedSheet sheet = checkSheet(path, {}, workbookSheet);
    QCOMPARE(sheet.rows.size(), 3);
    const CheckedSheet read = sheet;
    const int address = int(sheet.header.indexOf(u"address"_s));
    const int newAddress = int(sheet.header.indexOf(u"new-address"_s));

    const CheckedRow second = removeRow(sheet, 1);
    QCOMPARE(second.row, read.rows[1].row);
    const CheckedRow third = removeRow(sheet, 1);
    restoreRow(sheet, 1, third);
    QCOMPARE(sheet.rows.size(), 2);
    QCOMPARE(sheet.removed.size(), 1);
    QCOMPARE(sheet.rows[1].cells, read.rows[2].cells);
    QVERIFY(sheet.changed());

    const int added = addRow(sheet);
    QCOMPARE(added, 2);
    QCOMPARE(sheet.rows[added].row, read.rows[2].row + 1);
    QVERIFY(!sheet.rows[added].screen); // no address yet
    QStringList cells = read.rows[0].cells;
    cells[address] = u"4"_s;
    cells[newAddress] = u"14"_s;
    for (int c = 0; c < cells.size(); ++c) {
        QString why;
        QVERIFY2(setCell(sheet, added, c, cells[c], &why), qPrintable(why));
    }
    QVERIFY(sheet.rows[added].screen);
    QCOMPARE(sheet.rows[added].screen->targetValue, 14);
    const int empty = addRow(sheet);
    QCOMPARE(sheet.rows[empty].row, read.rows[2].row + 2);

    const SheetSave saved = saveSheet(sheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QVERIFY(saved.rowsChanged);
    QVERIFY(!sheet.changed());
    QCOMPARE(sheet.rows.size(), 3); // the empty row went
    QCOMPARE(bytesOf(backupPathOf(path)), before);

    const CheckedSheet again = checkSheet(path, {}, workbookSheet);
    QCOMPARE(again.rows.size(), 3);
    const QList<QStringList> expected{read.rows[0].cells, read.rows[2].cells, cells};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(again.rows[r].cells, expected[r]);
        // The window's rows carry the numbers the file now gives them.
        QCOMPARE(sheet.rows[r].row, again.rows[r].row);
    }
    if (!workbook) {
        // A text: the row's line gone, those under it moved up; the new row
        // on the line after the last, in the file's encoding and line ends.
        QCOMPARE(again.rows[1].row, read.rows[2].row - 1);
        QCOMPARE(saved.renumbered.value(read.rows[2].row), read.rows[2].row - 1);
        QCOMPARE(readSheetText(bytesOf(path)).encoding, readSheetText(before).encoding);
        const QStringList linesBefore = sheetLines(before), linesAfter = sheetLines(bytesOf(path));
        QCOMPARE(linesAfter.mid(0, 2), linesBefore.mid(0, 2));
        QCOMPARE(linesAfter[2], linesBefore[3]);
        QVERIFY(!linesAfter.contains(linesBefore[2]));
        QCOMPARE(bytesOf(path).contains("\r\n"), before.contains("\r\n"));
        if (name == QLatin1String("hall.csv"))
            QCOMPARE(
                bytesOf(path),
                QByteArray("address,new-address,window,length,upper-stored,lower-call,centred\n"
                           "1,11,0,128,业务一,请@X号,\n"
                           "3,13,0,160,外汇兑换,\"请\"\"贵宾\"\"@X\",\n"
                           "4,14,0,128,业务一,请@X号,\n"));
        return;
    }
    // A workbook's row is emptied where it stands: no row under it moves.
    QCOMPARE(again.rows[1].row, read.rows[2].row);
    QVERIFY(saved.renumbered.isEmpty());
    if (name.endsWith(QLatin1String(".xlsx"))) {
        // openpyxl: the second row holds nothing, the new row the first's
        // values (numbers as numbers), every other cell as it was.
        QJsonObject cellsOpenpyxl = openpyxlCells(fixture(name));
        QVERIFY(!cellsOpenpyxl.isEmpty());
        const QString prefix = again.form.workbookSheet + u'!';
        const auto place = [&](int column, int row) {
            return prefix + QString(QChar(u'A' + column)) + QString::number(row);
        };
        for (int c = 0; c < cells.size(); ++c) {
            cellsOpenpyxl.remove(place(c, read.rows[1].row));
            const QJsonValue first = cellsOpenpyxl.value(place(c, read.rows[0].row));
            if (!first.isUndefined())
                cellsOpenpyxl[place(c, again.rows[2].row)] =
                    first.isDouble() ? QJsonValue(cells[c].toInt()) : QJsonValue(cells[c]);
        }
        QCOMPARE(openpyxlCells(path), cellsOpenpyxl);
        return;
    }
    // LibreOffice: the rows as shown, an empty one where the second was.
    QStringList rowsAfter = libreOfficeRows(path, dir.filePath(u"after"_s));
    for (QString& row : rowsAfter)
        while (row.endsWith(u','))
            row.chop(1);
    rowsAfter.removeAll(QString());
    QCOMPARE(rowsAfter.size(), 4);
    QVERIFY(rowsAfter[1].startsWith(u"1,11,"_s));
    QVERIFY(rowsAfter[2].startsWith(u"3,13,"_s));
    QVERIFY(rowsAfter[3].startsWith(u"4,14,"_s));
}

void TestSheetEdit::textLinesTakenOut_data() {
    // A text's rows taken out with their line ends, new rows after the last
    // (before empty lines that end the file), the file's own line ends.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QString>("added"); // cells of the row after the last ("" none)
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("the last, no line end after it")
        << QByteArray("a,b\r\n1,11\r\n2,12") << QList<int>{3} << QString()
        << QByteArray("a,b\r\n1,11");
    QTest::newRow("the last, and one added") << QByteArray("a,b\r\n1,11\r\n2,12") << QList<int>{3}
                                             << u"3,13"_s << QByteArray("a,b\r\n1,11\r\n3,13");
    QTest::newRow("two, empty lines kept")
        << QByteArray("a,b\n\n1,11\n2,12\n3,13\n\n") << QList<int>{3, 5} << u"4,14"_s
        << QByteArray("a,b\n\n2,12\n4,14\n\n");
    QTest::newRow("a row over two lines") << QByteArray("a,b\n1,\"x\ny\"\n2,12\n") << QList<int>{2}
                                          << QString() << QByteArray("a,b\n2,12\n");
    QTest::newRow("added after a last line without its end")
        << QByteArray("a,b\n1,11") << QList<int>{} << u"2,12"_s << QByteArray("a,b\n1,11\n2,12");
}

void TestSheetEdit::textLinesTakenOut() {
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, removed);
    QFETCH(QString, added);
    QFETCH(QByteArray, expected);
    QList<CellEdit> edits;
    const int after = parseCsv(QString::fromUtf8(text)).sheetRows.last() + 1;
    const QStringList cells = added.split(u',', Qt::SkipEmptyParts);
    for (int c = 0; c < cells.size(); ++c)
        edits << CellEdit{c, after, cells[c]};
    const Outcome<QByteArray> out = editedSheetText(text, edits, removed);
    QVERIFY2(out, qPrintable(out.reason()));
    QCOMPARE(*out, expected);
}

void TestSheetEdit::aFormulaMended() {
    // A cell refused as a formula, given its value in the window, is saved
    // as that value: the workbook holds no formula there any more.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"formula.xlsx"_s);
    QVERIFY(QFile::copy(fixture(u"py-formula.xlsx"_s), path));
    CheckedSheet sheet = checkSheet(path, {});
    QVERIFY(!sheet.rows[1].screen);
    QVERIFY(sheet.rows[1].refused.contains(u"upper-stored"_s));
    setCell(sheet, 1, int(sheet.header.indexOf(u"upper-stored"_s)), QStringLiteral("业务二"));
    QVERIFY(sheet.rows[1].screen);
    const FileWrite saved = saveSheet(sheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    const QJsonObject cells = openpyxlCells(path);
    QCOMPARE(cells.value(u"Sheet!C3"_s).toString(), QStringLiteral("业务二"));
    QCOMPARE(cells.value(u"Sheet!C2"_s).toString(), QStringLiteral("业务一"));
    const CheckedSheet again = checkSheet(path, {});
    QVERIFY(again.rows[1].screen);
}

void TestSheetEdit::refused() {
    QTemporaryDir dir;
    // Another program saved the file after it was read: nothing is written.
    {
        const QString path = dir.filePath(u"changed.csv"_s);
        QVERIFY(QFile::copy(fixture(u"hall.csv"_s), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        CheckedSheet sheet = checkSheet(path, {});
        setCell(sheet, 0, 0, QStringLiteral("7"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("4,14,0,128,新的,请@X号,\n");
        file.close();
        const QByteArray theirs = bytesOf(path);
        const FileWrite saved = saveSheet(sheet);
        QVERIFY(!saved.ok);
        QVERIFY2(saved.reason.contains(u"changed by another program"_s), qPrintable(saved.reason));
        QCOMPARE(bytesOf(path), theirs);
        QVERIFY(!QFile::exists(backupPathOf(path)));
        QVERIFY(sheet.changed());
    }
    // A text with bytes that are no text in its encoding would not keep them.
    {
        const QString path = dir.filePath(u"broken.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("address,upper-stored\n1,\xD2\xB5\xCE\xF1\n2,\x81\x20\n");
        file.close();
        CheckedSheet sheet = checkSheet(path, {});
        // Refused as it is typed, from the file it would be written into.
        QString why;
        QVERIFY(!setCell(sheet, 0, 0, QStringLiteral("5"), &why));
        QVERIFY2(why.contains(u"no text in its encoding"_s), qPrintable(why));
        QVERIFY(!sheet.changed());
    }
    // A workbook cannot hold a control character.
    {
        const QString path = dir.filePath(u"hall.xlsx"_s);
        QVERIFY(QFile::copy(fixture(u"lo-hall.xlsx"_s), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = bytesOf(path);
        const Outcome<QByteArray> edited =
            editWorkbook(before, {}, {CellEdit{4, 2, QStringLiteral("a\x01b")}});
        QVERIFY(!edited);
        QVERIFY2(edited.reason().contains(u"E2"_s), qPrintable(edited.reason()));
    }
    // A row or a cell past the sheet's end is written where it belongs.
    {
        const Outcome<QByteArray> edited = editWorkbook(
            bytesOf(fixture(u"lo-hall.xlsx"_s)), {},
            {CellEdit{9, 7, QStringLiteral("J7")}, CellEdit{8, 2, QStringLiteral("I2")}});
        QVERIFY2(edited, qPrintable(edited.reason()));
        const Outcome<XlsxSheet> read = readXlsx(*edited);
        QVERIFY(read);
        QCOMPARE(read->rowNumbers, (QList<int>{1, 2, 3, 4, 7}));
        QCOMPARE(read->rows[1].value(8), QStringLiteral("I2"));
        QCOMPARE(read->rows[4].value(9), QStringLiteral("J7"));
        QCOMPARE(read->rows[0], readXlsx(bytesOf(fixture(u"lo-hall.xlsx"_s)))->rows[0]);
        const Outcome<QByteArray> ods = editWorkbook(
            bytesOf(fixture(u"lo-hall.ods"_s)), {},
            {CellEdit{9, 7, QStringLiteral("J7")}, CellEdit{8, 2, QStringLiteral("I2")}});
        QVERIFY2(ods, qPrintable(ods.reason()));
        const Outcome<XlsxSheet> readOds = readXlsx(*ods);
        QVERIFY(readOds);
        QCOMPARE(readOds->rowNumbers, (QList<int>{1, 2, 3, 4, 7}));
        QCOMPARE(readOds->rows[1].value(8), QStringLiteral("I2"));
        QCOMPARE(readOds->rows[4].value(9), QStringLiteral("J7"));
    }
}

void TestSheetEdit::backupBesideIt() {
    // Named as the path names the sheet, opening in the same spreadsheet.
    QCOMPARE(backupPathOf(u"hall.csv"_s), u"hall.bak.csv"_s);
    QCOMPARE(backupPathOf(u"/site/2026/大厅.xlsx"_s), u"/site/2026/大厅.bak.xlsx"_s);
    QCOMPARE(backupPathOf(u"../hall.v2.ods"_s), u"../hall.v2.bak.ods"_s);
    QCOMPARE(backupPathOf(u"hall"_s), u"hall.bak"_s);
}

QTEST_GUILESS_MAIN(TestSheetEdit)
#include "tst_sheetedit.moc"
