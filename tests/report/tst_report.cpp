// The handover report as the customer's reader gets it: the PDF read back by
// poppler (pdftotext, pdfinfo, pdffonts) and the workbook by openpyxl,
// programs nobody here wrote. A run made on a pseudo-terminal against screens
// answering as in the field, and a record of a 300-row hall for the pages.

#include "report/report.h"
#include "support/ctlrun.h"
#include "support/examplescreens.h"
#include "support/files.h"
#include "support/hallrecord.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// A reader's output on the file (its standard output; its errors after it).
QString readerSays(const QString& program, const QStringList& arguments) {
    // A program that cannot be started takes the same branch as one still running after 60
    // seconds, because waitForFinished returns false for both. The caller then gets a text that
    // matches nothing it looks for, so its own check fails. 60000 is in milliseconds.
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) return QStringLiteral("<%1 did not end>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// pdftotext's pages (it ends each with a form feed).
QStringList pagesOf(const QString& pdf) {
    // Two pages come as "one\ftwo\f", which splits into three parts, the last one empty. That
    // single part is dropped below; a blank page before it keeps its place, so the size still
    // matches the page count.
    QStringList pages =
        readerSays(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Gives -1 when pdfinfo prints no "Pages:" line, as on a missing or broken file. No page count
// equals that, so the callers' comparisons fail.
int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(readerSays(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every font pdffonts lists is embedded; how many it lists.
int embeddedFonts(const QString& pdf, QString* listing) {
    *listing = readerSays(QStringLiteral("pdffonts"), {pdf});
    // The listing goes back through the pointer so that a failing check can print it. A listing
    // with nothing after its heading gives 0, and one font that is not embedded gives -1; callers
    // ask for at least 1, which refuses both.
    const QStringList lines = listing->split(u'\n', Qt::SkipEmptyParts);
    int fonts = 0;
    for (const QString& line : lines.mid(2)) { // after its heading and rule
        // name type encoding emb sub uni object-number generation: emb is
        // the fifth from the end.
        const QStringList f = line.simplified().split(u' ');
        // Counted from the end because the type may be two words: "F CID TrueType Identity-H yes
        // yes yes 12 0" has nine fields and emb is f[4], while with a one-word type there are
        // eight and emb is f[3]. The size check comes first so that the index is never negative.
        if (f.size() < 8 || f[f.size() - 5] != QLatin1String("yes")) return -1;
        ++fonts;
    }
    return fonts;
}

// The counts as the first page lays them out: the five words on a line, the
// numbers on the next.
QList<int> countsOn(const QString& pdf, const QStringList& words) {
    // With -layout pdftotext keeps what stands side by side on one line, which the search for a
    // line of words depends on; -l 1 ends the reading after the first page.
    const QStringList lines =
        readerSays(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-l"),
                                                 QStringLiteral("1"), pdf, QStringLiteral("-")})
            .split(u'\n');
    // Stops one line short of the end, since the numbers are taken from lines[i + 1].
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // simplified() shrinks the padding between columns to single blanks, so the comparison is
        // by word and order and not by spacing. The line must hold these words and no others.
        if (lines[i].simplified().split(u' ') != words) continue;
        QList<int> numbers;
        for (const QString& n : lines[i + 1].simplified().split(u' '))
            numbers << n.toInt();
        return numbers;
    }
    // An empty list when the heading line is not found, which cannot equal the five numbers a
    // caller expects.
    return {};
}

// openpyxl's reading of the workbook: its sheets, the summary's rows, the
// rows sheet's frozen pane, its rows and each result cell's fill.
QJsonObject workbookAsRead(const QString& xlsx) {
    // The sheets are taken by position, so the script still reads a workbook whose sheet names are
    // wrong and the names can be checked apart. Empty cells become '' and other values text, so
    // the C++ side compares strings. r[6] is the seventh cell, the result; fills and bold start at
    // row 2, so their entry i belongs to entry i + 1 of rows. Warnings are silenced because
    // readerSays appends the error stream, and a line there would spoil the JSON.
    const QString script = QStringLiteral(
        "import json, sys, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "import openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "summary, rows = wb.worksheets[0], wb.worksheets[1]\n"
        "print(json.dumps({'sheets': wb.sheetnames,\n"
        "  'summary': [[('' if v is None else str(v)) for v in r] for r in "
        "summary.iter_rows(values_only=True)],\n"
        "  'frozen': rows.freeze_panes,\n"
        "  'rows': [[('' if c.value is None else str(c.value)) for c in r] for r in "
        "rows.iter_rows()],\n"
        "  'fills': [r[6].fill.fgColor.rgb for r in rows.iter_rows(min_row=2)],\n"
        "  'bold': [r[6].font.b for r in rows.iter_rows(min_row=2)]}, ensure_ascii=False))\n");
    const QString out =
        readerSays(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, xlsx});
    // If the script fails, its traceback is no JSON and the object comes back empty; the check of
    // the sheet names then fails first.
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// A value that is no array gives an empty list, so a key absent from the script's answer shows up
// as a failed comparison.
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& s : v.toArray())
        out << s.toString();
    return out;
}

// The form in which openpyxl gives a cell's colour: opaque alpha FF, then six hex digits in
// capitals. The padding keeps leading zeros: a tint of 0x0A0B0C becomes "FF0A0B0C", not "FFA0B0C".
QString tintText(site::RowResult r) {
    return QStringLiteral("FF%1").arg(report::tintOf(r), 6, 16, QChar(u'0')).toUpper();
}

} // namespace

// The tests run the program through winscreenctl in a temporary folder of their own, so the
// relative names record.sqlite and report.pdf land there, and judge it by exit status, output and
// the files left behind. One makes its record with a real site run; the others have writeHallRun
// write it, which allows 300 rows without waiting for screens.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void runOnTheLineReadsBack();
    void pagesOfAHall_data();
    void pagesOfAHall();
    void workbookOfAHall();
    void refused_data();
    void refused();
};

// Goes the whole way: a sheet is sent to the screens, the run is recorded, the report is made from
// that record, and the PDF is read back. Each step needs the file the one before it left in dir.
void TestReport::runOnTheLineReadsBack() {
    // Three screens answer; the fourth row's is not there.
    ExampleScreens screens({1, 2, 3});
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("大厅.csv")),
                      "原屏地址,新屏地址,新窗口号,上行上电信息（存储）,下行临时信息（呼叫信息）\n"
                      "1,11,1,业务一,请@X号\n2,12,2,对公二,请@X号\n3,13,3,贵宾室,请@X号\n"
                      "9,19,9,外币柜,请@X号\n"));
    // Address 9 has nobody to answer, so no retries and a short timeout keep the wait for its row
    // small. The port is the one the example screens listen on.
    const CtlRun site =
        winscreenctl({QStringLiteral("site"), QStringLiteral("大厅.csv"),
                      QStringLiteral("--retries"), QStringLiteral("0"), QStringLiteral("--timeout"),
                      QStringLiteral("300"), QStringLiteral("--record"),
                      QStringLiteral("record.sqlite"), QStringLiteral("--port"), screens.port()},
                     dir.path());
    // One row without a reply makes the site command end with 3 and not 0. The run is in the
    // record all the same, and the report below is made from it.
    QCOMPARE(site.status, 3);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // "last" picks the newest run without its number; the output checked below shows that it was
    // taken as run 1 with its four rows.
    const CtlRun made = winscreenctl(
        {QStringLiteral("report"), QStringLiteral("last"), QStringLiteral("--record"),
         QStringLiteral("record.sqlite"), QStringLiteral("--out"), QStringLiteral("report.pdf"),
         QStringLiteral("--customer"), QStringLiteral("某银行城东支行")},
        dir.path());
    QCOMPARE(made.status, 0);
    QVERIFY2(made.out.contains(QStringLiteral("run 1, 4 rows")), qPrintable(made.out));

    QVERIFY(readerSays(QStringLiteral("pdfinfo"), {pdf})
                .contains(QStringLiteral("595 x 842 pts (A4)")));
    QCOMPARE(pdfPages(pdf), 2); // the summary, then the rows
    QString fonts;
    QVERIFY2(embeddedFonts(pdf, &fonts) >= 1, qPrintable(fonts));
    const QStringList pages = pagesOf(pdf);
    // The indices pages[0] and pages[1] below rest on this comparison: a failed QCOMPARE leaves
    // the slot before they are used.
    QCOMPARE(pages.size(), 2);
    // The first page: the site, the customer, the operator's run, the row
    // without a reply and what to do; the second every row as sent.
    QVERIFY(pages[0].contains(QStringLiteral("交接报告：大厅")));
    QVERIFY(pages[0].contains(QStringLiteral("某银行城东支行")));
    QVERIFY(pages[0].contains(QStringLiteral("检查地址 9 的屏是否通电")));
    // The numbers stand in the order of the words: three confirmed, none merely sent, one without
    // a reply, none unsent, none stopped, which adds up to the sheet's four rows.
    QCOMPARE(
        countsOn(pdf, {QStringLiteral("确认"), QStringLiteral("已发送"), QStringLiteral("无应答"),
                       QStringLiteral("未发送"), QStringLiteral("已停止")}),
        (QList<int>{3, 0, 1, 0, 0}));
    // Line ends become blanks here, so a text is still found when the columns of the table are
    // spread over several lines.
    const QString rows = pages[1].simplified();
    for (const char* text : {"上行存储：业务一", "上行存储：对公二", "上行存储：贵宾室",
                             "上行存储：外币柜", "下行呼叫：请@X号"})
        QVERIFY2(rows.contains(QString::fromUtf8(text)), text);
    // The word boundaries keep "11" from being found inside a longer number or a digest.
    for (const QString& address :
         {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("19")})
        QVERIFY2(QRegularExpression(QStringLiteral("\\b%1\\b").arg(address)).match(rows).hasMatch(),
                 qPrintable(address));
    // Every page: the run, the sheet's digest as the record has it, its number.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(readFile(dir.filePath(QStringLiteral("大厅.csv"))),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(12));
    // The digest was taken from the bytes of the sheet file itself and cut to 12 hex digits, the
    // first six of the 32 bytes. The footer must therefore come from the same file content that
    // the run was given.
    for (int p = 0; p < 2; ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("运行 1 · 表格 SHA-256 %1").arg(digest)),
                 qPrintable(pages[p]));
        QVERIFY(pages[p].contains(QStringLiteral("第 %1 页，共 2 页").arg(p + 1)));
    }
}

// An empty lang means that --lang is left off, so the report takes its own default. pageWords
// keeps its %1 and %2 for the test to fill with page and page count; upperWords is what stands
// before a row's upper text in the table.
void TestReport::pagesOfAHall_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("pageWords");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("tableTitle");
    QTest::addColumn<QString>("upperWords");
    QTest::newRow("the sheet's Chinese")
        << QString() << QStringLiteral("第 %1 页，共 %2 页")
        << QStringLiteral("运行 1 · 表格 SHA-256 3f1c9a0b7d2e") << QStringLiteral("发送的内容")
        << QStringLiteral("上行存储：");
    QTest::newRow("--lang en") << QStringLiteral("en") << QStringLiteral("page %1 of %2")
                               << QStringLiteral("Run 1 · sheet SHA-256 3f1c9a0b7d2e")
                               << QStringLiteral("Texts as sent")
                               << QStringLiteral("upper, stored: ");
}

void TestReport::pagesOfAHall() {
    QFETCH(QString, lang);
    QFETCH(QString, pageWords);
    QFETCH(QString, footer);
    QFETCH(QString, tableTitle);
    QFETCH(QString, upperWords);
    QTemporaryDir dir;
    constexpr int Rows = 300;
    // Writes both the record and the sheet it belongs to. A run id other than 1 means that it
    // could not, and the fault is printed.
    const HallRun run = writeHallRun(dir.filePath(QStringLiteral("record.sqlite")),
                                     dir.filePath(QStringLiteral("大厅.xlsx")), Rows);
    QVERIFY2(run.runId == 1, qPrintable(run.fault));
    QStringList arguments{QStringLiteral("report"),   QStringLiteral("1"),
                          QStringLiteral("--record"), QStringLiteral("record.sqlite"),
                          QStringLiteral("--out"),    QStringLiteral("hall.pdf")};
    if (!lang.isEmpty()) arguments << QStringLiteral("--lang") << lang;
    QCOMPARE(winscreenctl(arguments, dir.path()).status, 0);
    const QString pdf = dir.filePath(QStringLiteral("hall.pdf"));

    const int count = pdfPages(pdf);
    const QStringList pages = pagesOf(pdf);
    // A lower bound, not a fixed count, so that a change of layout may move rows between pages. It
    // still ensures that the table runs over enough pages for the repeated header to matter.
    QVERIFY2(count >= 10, qPrintable(QString::number(count)));
    // pdfinfo and pdftotext must agree, or the loops below would index past the texts.
    QCOMPARE(pages.size(), count);
    QString fonts;
    QVERIFY2(embeddedFonts(pdf, &fonts) >= 1, qPrintable(fonts));
    // Every page says which run and sheet it is of and which page of all; the
    // table of rows begins on a page of its own and its header is on each of
    // its pages.
    qsizetype tableFrom = -1;
    for (int p = 0; p < count; ++p) {
        QVERIFY2(pages[p].contains(footer), qPrintable(pages[p].left(300)));
        // The first arg fills %1 and the second %2: with p = 2 and count = 12 the English row
        // looks for "page 3 of 12".
        QVERIFY2(pages[p].contains(pageWords.arg(p + 1).arg(count)),
                 qPrintable(QStringLiteral("page %1").arg(p + 1)));
        // Once the title is found, the next line asks for it on this page and on each later one,
        // so nothing may follow the table.
        if (tableFrom < 0 && pages[p].contains(tableTitle)) tableFrom = p;
        if (tableFrom >= 0) QVERIFY2(pages[p].contains(tableTitle), qPrintable(pages[p].left(300)));
    }
    // Refuses two cases at once: -1, where no page has the title, and 0, where the table shares
    // the first page with the summary.
    QVERIFY(tableFrom > 0);
    // Every row's text, once, in the table; none before it.
    QList<int> seen;
    // The words go into the pattern escaped, so they match literally; the group takes the number
    // that follows, which tells the rows apart.
    const QRegularExpression upper(QRegularExpression::escape(upperWords) +
                                   QStringLiteral("业务(\\d+)"));
    for (int p = 0; p < count; ++p) {
        auto it = upper.globalMatch(pages[p]);
        while (it.hasNext()) {
            QVERIFY(p >= tableFrom);
            seen << it.next().captured(1).toInt();
        }
    }
    // These four checks together leave one possibility. 300 matches with 300 different values, the
    // lowest 1 and the highest 300, can only be the numbers 1 to 300, each once; a row lost and
    // another doubled would fail the second check.
    QCOMPARE(seen.size(), Rows);
    QCOMPARE(QSet<int>(seen.cbegin(), seen.cend()).size(), Rows);
    QCOMPARE(*std::min_element(seen.cbegin(), seen.cend()), 1);
    QCOMPARE(*std::max_element(seen.cbegin(), seen.cend()), Rows);
    // Each row that did not confirm is listed before the table, with what to do.
    // (Compared without the blanks and line ends where a line was wrapped.)
    QString summary = pages.mid(0, tableFrom).join(QString());
    // Blanks inside the English phrase go too, which is why it is searched below as
    // "checkbyeyethatthescreen".
    summary.remove(QRegularExpression(QStringLiteral("\\s")));
    const int listed =
        int(summary.count(lang.isEmpty() ? QStringLiteral("请目视检查屏")
                                         : QStringLiteral("checkbyeyethatthescreen")));
    // The advice to look at the screen belongs to rows that were sent but not confirmed, so its
    // count must equal run.sent; the other results do not carry this phrase.
    QCOMPARE(listed, run.sent);
}

// Uses the same kind of hall as the PDF test, but here every cell can be compared with the
// functions that describe row i of the hall, such as hallResultOf and hallAddressOf.
void TestReport::workbookOfAHall() {
    QTemporaryDir dir;
    constexpr int Rows = 300;
    const HallRun run = writeHallRun(dir.filePath(QStringLiteral("record.sqlite")),
                                     dir.filePath(QStringLiteral("大厅.xlsx")), Rows);
    QVERIFY2(run.runId == 1, qPrintable(run.fault));
    QCOMPARE(winscreenctl({QStringLiteral("report"), QStringLiteral("1"),
                           QStringLiteral("--record"), QStringLiteral("record.sqlite"),
                           QStringLiteral("--out"), QStringLiteral("hall.xlsx"),
                           QStringLiteral("--site"), QStringLiteral("城东支行营业厅")},
                          dir.path())
                 .status,
             0);
    const QJsonObject book = workbookAsRead(dir.filePath(QStringLiteral("hall.xlsx")));
    QCOMPARE(strings(book[QStringLiteral("sheets")]),
             (QStringList{QStringLiteral("摘要"), QStringLiteral("各行")}));
    // A pane frozen at A2 keeps row 1, the header, in view while the rows scroll.
    QCOMPARE(book[QStringLiteral("frozen")].toString(), QStringLiteral("A2"));

    // The summary: the site as named, each count beside its word.
    QMap<QString, QString> summary;
    // Lines with fewer than two cells, and a word's neighbours beyond the second cell, are passed
    // over. A word that came twice would keep its last value.
    for (const QJsonValue& line : book[QStringLiteral("summary")].toArray()) {
        const QStringList cells = strings(line);
        if (cells.size() >= 2) summary.insert(cells[0], cells[1]);
    }
    QCOMPARE(summary.value(QStringLiteral("现场")), QStringLiteral("城东支行营业厅"));
    QCOMPARE(summary.value(QStringLiteral("确认")), QString::number(run.confirmed));
    QCOMPARE(summary.value(QStringLiteral("无应答")), QString::number(run.noReply));
    QCOMPARE(summary.value(QStringLiteral("已发送")), QString::number(run.sent));
    QCOMPARE(summary.value(QStringLiteral("未发送")), QString::number(run.notSent));
    QCOMPARE(summary.value(QStringLiteral("已停止")), QString::number(run.stopped));

    // Every row as the record has it, its result coloured and bold.
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // One more than the hall's rows, for the header in rows[0].
    QCOMPARE(rows.size(), Rows + 1);
    QCOMPARE(strings(rows[0]).mid(0, 3),
             (QStringList{QStringLiteral("行"), QStringLiteral("原屏地址"),
                          QStringLiteral("新屏地址")}));
    const QJsonArray fills = book[QStringLiteral("fills")].toArray();
    const QJsonArray bold = book[QStringLiteral("bold")].toArray();
    // For i = 0 the cells are rows[1], the fill is fills[0] and the row number shown is "2", since
    // the sheet's own first line is its heading. cells.value() gives an empty string for a column
    // that is absent, so a short row fails its comparison and does not stop the program.
    for (int i = 0; i < Rows; ++i) {
        const QStringList cells = strings(rows[i + 1]);
        const site::RowResult result = hallResultOf(i);
        QCOMPARE(cells.value(0), QString::number(i + 2));
        QCOMPARE(cells.value(1), QString::number(hallAddressOf(i)));
        QCOMPARE(cells.value(2), QString::number(hallTargetOf(i)));
        // The line end is part of the search: the upper text must be complete, and a longer one
        // that begins alike, as with numbers 1 and 10, does not pass.
        QVERIFY(cells.value(5).contains(hallUpperOf(i) + u'\n'));
        QVERIFY(cells.value(5).contains(hallLowerOf(i)));
        QCOMPARE(cells.value(6), site::windowWord(result));
        QCOMPARE(fills[i].toString(), tintText(result));
        QVERIFY(bold[i].toBool());
    }
}

// arguments is what follows "report" on the command line, and said is a piece of the message
// expected on the error output. Most rows name the good record, so that the one wrong thing in
// them is what gets refused.
void TestReport::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    const QStringList record{QStringLiteral("--record"), QStringLiteral("record.sqlite")};
    QTest::newRow("no --out") << (QStringList{QStringLiteral("1")} + record)
                              << QStringLiteral("--out FILE.pdf");
    QTest::newRow("a form no reader takes")
        << (QStringList{QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("r.doc")} +
            record)
        << QStringLiteral("a report is a .pdf or an .xlsx file");
    QTest::newRow("an unknown language")
        << (QStringList{QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("r.pdf"),
                        QStringLiteral("--lang"), QStringLiteral("fr")} +
            record)
        << QStringLiteral("--lang fr: zh or en");
    QTest::newRow("no such run") << (QStringList{QStringLiteral("7"), QStringLiteral("--out"),
                                                 QStringLiteral("r.pdf")} +
                                     record)
                                 << QStringLiteral("has no run 7");
    QTest::newRow("no run's number")
        << (QStringList{QStringLiteral("first"), QStringLiteral("--out"), QStringLiteral("r.pdf")} +
            record)
        << QStringLiteral("'first' is no run");
    // Names a record that does not exist, in place of the shared one. SQLite by default creates a
    // file it is asked to open, and the last check in refused() looks for just that.
    QTest::newRow("no record") << QStringList{QStringLiteral("1"), QStringLiteral("--out"),
                                              QStringLiteral("r.pdf"), QStringLiteral("--record"),
                                              QStringLiteral("none.sqlite")}
                               << QStringLiteral("no run in the record none.sqlite");
}

// A sound record of three rows is put there first, so a refusal cannot come from a missing run
// unless the data row asks for one.
void TestReport::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(writeHallRun(dir.filePath(QStringLiteral("record.sqlite")),
                         dir.filePath(QStringLiteral("hall.csv")), 3)
                .runId == 1);
    const CtlRun refused =
        winscreenctl(QStringList{QStringLiteral("report")} + arguments, dir.path());
    // A refused command ends with 2, apart from the 3 of a site run with a silent screen, and says
    // why on the error output.
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(said), qPrintable(refused.err));
    // Nothing written, no record begun.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.pdf"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.doc"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.sqlite"))));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
