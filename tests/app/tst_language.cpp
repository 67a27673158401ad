// One language per screen: the choice from the environment, Qt's own texts
// and the tool's catalogue under Chinese, the traffic log's decodes and its
// window in both languages, and the specified window's texts in both.

#include "app/dialogs.h"
#include "app/logwindow.h"
#include "base/language.h"
#include "link/trafficlog.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/ctlrun.h"
#include "support/testwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <sys/stat.h>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// The upper line's stored text "请A001号" to screen 2, as the tool writes it.
const QByteArray UpperStoredFrame = QByteArray::fromHex(
    "A09002A2891EC7EB004100300030003100BAC5002000200020002000200020002000200014");

// Uses a new decoder on each call, so the text depends only on the frame and on the translators
// installed at that moment. english() and chinese() both call it and expect the same facts in
// different words.
QString decodedUpperStored() {
    TrafficDecoder decoder;
    return decoder.decode(Direction::Out, Channel::Component, UpperStoredFrame).decoded;
}

// The texts of the buttons of the question box the window asks with, answered No.
QStringList confirmButtons() {
    // The answer that confirm() returns is ignored. What counts is the list of button texts,
    // gathered while the box is open.
    QtDialogs dialogs(nullptr);
    QStringList texts;
    // Must be queued before confirm(), which does not return until the box is closed. The zero
    // timer fires inside the box's own event loop, when the box is already the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If some other widget or none is active, nothing is collected and the callers'
        // comparisons fail on an empty list.
        if (!box) return;
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        // Ends the modal loop, so that confirm() returns. The texts are read before this click,
        // while the box is still open.
        box->button(QMessageBox::No)->click();
    });
    dialogs.confirm(QStringLiteral("是否保存？"));
    // The order of the buttons follows the platform's style, so the texts are sorted to compare
    // the same everywhere: "&No" comes before "&Yes".
    texts.sort();
    return texts;
}

// Runs a program under the locale given (LC_ALL, which comes first).
CtlRun programUnder(const QString& program, const QString& locale, const QStringList& arguments,
                    const QString& folder = {}) {
    // An unset LC_ALL reads as an empty array and is put back as an empty string, not removed. An
    // empty LC_ALL counts as not set when the locale is chosen, so later runs see no difference.
    const QByteArray before = qgetenv("LC_ALL");
    // The child inherits this process's environment, so the variable is changed just around the
    // run. The translators already installed in this process are not affected by it.
    qputenv("LC_ALL", locale.toUtf8());
    const CtlRun r = runProgram(program, arguments, folder);
    qputenv("LC_ALL", before);
    return r;
}

// The command line tool under a locale. Callers that name files relatively, such as "hall.csv",
// pass the folder that holds them.
CtlRun ctlUnder(const QString& locale, const QStringList& arguments, const QString& folder = {}) {
    return programUnder(QStringLiteral(WINSCREENCTL_PATH), locale, arguments, folder);
}

// Finds translators through their parent: one that is not a child of the application object would
// stay installed. findChildren() returns a list of its own, so deleting the objects during the
// loop does not disturb it.
void removeTranslators() {
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here. english()
// needs a process without translators, while chinese() installs them and leaves them in place
// until cleanupTestCase(). A new test that expects English texts inside this process belongs
// before chinese(). Tests that start a program are free of this, since the child chooses its
// language from its own environment.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void chosenFromTheEnvironment_data();
    void chosenFromTheEnvironment();
    void english();
    void chinese();
    void commandLine_data();
    void commandLine();
    void sheetAndSimulatorInChinese();
    void windowAndSimulatorSpeakTheLocale_data();
    void windowAndSimulatorSpeakTheLocale();
    void portListNamesTheSimulator();
    // Runs once after the last test, also when tests have failed, so the translators are gone
    // before the application object is destroyed.
    void cleanupTestCase() { removeTranslators(); }
};

// The three strings stand for the variables' values and go straight to languageOf(), so no row
// touches the real environment. The rows fix the precedence: LC_ALL, then LC_MESSAGES, then LANG,
// where an empty value passes the choice on to the next.
void TestLanguage::chosenFromTheEnvironment_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("LANG zh_CN") << ""
                                << ""
                                << "zh_CN.UTF-8" << true;
    QTest::newRow("LANG zh_TW") << ""
                                << ""
                                << "zh_TW.UTF-8" << true;
    QTest::newRow("LANG C") << ""
                            << ""
                            << "C.UTF-8" << false;
    QTest::newRow("LANG de") << ""
                             << ""
                             << "de_DE.UTF-8" << false;
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << "" << false;
    // The middle variable decides although LANG is Chinese: an English LC_MESSAGES gives false.
    QTest::newRow("LC_MESSAGES before LANG") << ""
                                             << "en_US.UTF-8"
                                             << "zh_CN.UTF-8" << false;
    // The reverse case: both lower variables say C, yet LC_ALL alone makes the result Chinese.
    QTest::newRow("LC_ALL before both") << "zh_CN.UTF-8"
                                        << "C"
                                        << "C" << true;
    QTest::newRow("an empty LC_ALL is not set") << ""
                                                << "zh_CN.UTF-8"
                                                << "C" << true;
}

// Reduces the result to Chinese or not, so a German locale and an empty environment are both
// simply false.
void TestLanguage::chosenFromTheEnvironment() {
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(bool, chinese);
    QCOMPARE(languageOf(lcAll, lcMessages, lang) == Language::Chinese, chinese);
}

// Also checks its own precondition, that the test process runs under a locale that is not Chinese.
// Under a Chinese one the first comparison fails, before any text is looked at.
void TestLanguage::english() {
    // The tests run under C.UTF-8: English, and no catalogue to install.
    QCOMPARE(languageOfEnvironment(), Language::English);
    const Installed none = installTranslations(*qApp, Language::English);
    QVERIFY(!none.qt && !none.tool);
    QCOMPARE(decodedUpperStored(),
             QStringLiteral(
                 "message upper line, stored to 2: \"请A001号\", board 2, colours 1/1, check OK"));
    // Qt's built-in texts, with "&" marking the shortcut letter, in the sorted order that
    // confirmButtons() gives.
    QCOMPARE(confirmButtons(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    TrafficLog log;
    TLogWindow window(log);
    QCOMPARE(window.windowTitle(), QStringLiteral("Traffic log"));
    // The specified window is Chinese in every language.
    TestWindow w;
    QCOMPARE(w.form.Button2->text(), QStringLiteral("发送测试数据"));
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
}

// The counterpart of english(), with the same frame, box and windows after the catalogues are
// installed. The two flags are checked first, so that a missing catalogue is reported as such and
// not as a wrong text further down.
void TestLanguage::chinese() {
    const Installed both = installTranslations(*qApp, Language::Chinese);
    QVERIFY2(both.tool, "the tool's catalogue is built in");
    QVERIFY2(both.qt, "Qt's catalogue (qt6-translations-l10n) is installed");
    QCOMPARE(decodedUpperStored(),
             QStringLiteral("上行存储信息，发往 2：“请A001号”，单元板 2，颜色 1/1，校验正确"));
    // Qt's catalogue: "是(&Y)" and "否(&N)".
    const QStringList buttons = confirmButtons();
    QCOMPARE(buttons.size(), 2);
    // Matches just the first character, because the catalogue's text goes on with the shortcut
    // letter in brackets. Each filter must find exactly one button, so two buttons with the same
    // word would fail.
    QVERIFY2(buttons.filter(QRegularExpression(QStringLiteral("^是"))).size() == 1 &&
                 buttons.filter(QRegularExpression(QStringLiteral("^否"))).size() == 1,
             qPrintable(buttons.join(u' ')));
    // Qt's dialogs: its catalogue's words, and those Qt 6 moved where its
    // catalogue has none ("Folder" in a file dialog's list).
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    QCOMPARE(
        QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
        QStringLiteral("文件夹"));
    // The window is created after the translators are installed, so its title is looked up in the
    // new language.
    TrafficLog log;
    TLogWindow window(log);
    QCOMPARE(window.windowTitle(), QStringLiteral("通讯记录"));
    // A success reply, decoded in the protocol's own words.
    TrafficDecoder decoder;
    QCOMPARE(
        decoder.decode(Direction::In, Channel::Component, QByteArray::fromHex("A032B0010000000002"))
            .decoded,
        QStringLiteral("修改成功：现为地址 2"));
    // The specified window keeps its texts.
    TestWindow w;
    QCOMPARE(w.form.Button2->text(), QStringLiteral("发送测试数据"));
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
}

// Each row is a locale, the arguments, the exit status and the end of one expected line. Refused
// arguments give status 2; help and a dry run give 0.
void TestLanguage::commandLine_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // a line of standard error, or of the output with --help

    // A path that does not exist, so the command is refused before it needs a screen.
    const QStringList noPort = {QStringLiteral("set"), QStringLiteral("--port"),
                                QStringLiteral("/dev/winscreen-no-such-port")};
    QTest::newRow("missing port, C")
        << "C.UTF-8" << noPort << 2
        << "winscreenctl set: --port: /dev/winscreen-no-such-port: no such device";
    // The punctuation is part of the check: the colon before the reason is the full-width one in
    // Chinese, while the command and option in front of it stay as they are.
    QTest::newRow("missing port, zh_CN")
        << "zh_CN.UTF-8" << noPort << 2
        << "winscreenctl set: --port: /dev/winscreen-no-such-port：设备不存在";
    const QStringList badNumber = {QStringLiteral("set"), QStringLiteral("--dry-run"),
                                   QStringLiteral("--speed"), QStringLiteral("x")};
    QTest::newRow("not a number, C")
        << "C.UTF-8" << badNumber << 2
        << "winscreenctl set: --speed: 'x' is not a valid integer value";
    QTest::newRow("not a number, zh_CN")
        << "zh_CN.UTF-8" << badNumber << 2 << "winscreenctl set: --speed: “x”不是有效的整数";
    // With --dry-run no port is named, and -v brings the decoded line. Address, line and text are
    // those of UpperStoredFrame, so the wording matches what decodedUpperStored() gives in this
    // process.
    const QStringList decoded = {
        QStringLiteral("send"),         QStringLiteral("--dry-run"), QStringLiteral("-v"),
        QStringLiteral("--address"),    QStringLiteral("2"),         QStringLiteral("--line"),
        QStringLiteral("upper-stored"), QStringLiteral("--text"),    QStringLiteral("请A001号")};
    QTest::newRow("decoded line, C")
        << "C.UTF-8" << decoded << 0
        << "| message upper line, stored to 2: \"请A001号\", board 2, colours 1/1, check OK";
    QTest::newRow("decoded line, zh_CN")
        << "zh_CN.UTF-8" << decoded << 0
        << "| 上行存储信息，发往 2：“请A001号”，单元板 2，颜色 1/1，校验正确";
    const QStringList help = {QStringLiteral("send"), QStringLiteral("--help")};
    QTest::newRow("help, C") << "C.UTF-8" << help << 0 << "Usage: winscreenctl send [options]";
    // Qt's words around ours: its catalogue and the tool's.
    QTest::newRow("help, zh_CN") << "zh_CN.UTF-8" << help << 0 << "用法：winscreenctl send [选项]";
    // The misspelt command is deliberate: it has to be one the tool does not know.
    QTest::newRow("unknown command, zh_CN") << "zh_CN.UTF-8" << QStringList{QStringLiteral("sned")}
                                            << 2 << "winscreenctl：没有命令“sned”";
}

void TestLanguage::commandLine() {
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    const CtlRun r = ctlUnder(locale, arguments);
    QCOMPARE(r.status, status);
    // Both streams are searched together, since refusals go to standard error and help goes to the
    // output.
    const QStringList lines = (r.err + r.out).split(u'\n');
    // Comparing the end of a line lets a row leave out what comes before, such as the part of the
    // decoded line in front of "| ".
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](const QString& l) { return l == said || l.endsWith(said); });
    QVERIFY2(found, qPrintable(r.err + r.out));
}

// A Chinese sheet run under zh_CN against a simulated screen whose own texts
// are Chinese too (the catalogue installed in this process): the table and
// the summary follow the language, the results file the sheet's.
void TestLanguage::sheetAndSimulatorInChinese() {
    // Needed for the simulator, which runs inside this process. Installing here as well lets the
    // test run on its own, without chinese() before it.
    installTranslations(*qApp, Language::Chinese);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    sim::PtyLine line;
    sim::ScreenSimulator screen(&line, {sim::ScreenState{}}, sim::RadioModule{});
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    QVERIFY(sheet.write("原屏地址,新屏地址,上行上电信息（存储）\n1,7,业务一\n") > 0);
    // Closing writes out the buffered text, which the child has to find when it opens the sheet.
    sheet.close();
    const CtlRun site = ctlUnder(QStringLiteral("zh_CN.UTF-8"),
                                 {QStringLiteral("site"), QStringLiteral("hall.csv"),
                                  QStringLiteral("--port"), line.portPath()},
                                 dir.path());
    QCOMPARE(site.status, 0);
    QVERIFY2(site.out.contains(QStringLiteral("1 块屏：确认 1，已发送 0，无应答 0，未发送 0")),
             qPrintable(site.out));
    // The columns are padded with spaces to a width that depends on their contents, hence " +"
    // between the names. Exactly one line may match, so the header is printed once.
    const QStringList header = site.out.split(u'\n').filter(
        QRegularExpression(QStringLiteral("^行 +地址 +新地址 +结果 +说明$")));
    QVERIFY2(header.size() == 1, qPrintable(site.out));
    // The results in the sheet's language: its facts, its columns, its words.
    QFile results(test::resultsFileIn(dir.path(), QStringLiteral("hall")));
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QByteArray file = results.readAll();
    QVERIFY2(file.startsWith("\xEF\xBB\xBF运行,"), file.constData()); // UTF-8, marked for Excel
    QVERIFY2(file.contains("\r\n操作员,"), file.constData());
    // Splitting at "\n" leaves the "\r" of each line ending on the row, which is why the expected
    // header ends in one.
    const QList<QByteArray> rows = test::resultsTable(file).split('\n');
    QCOMPARE(rows.value(0),
             QByteArray("\xEF\xBB\xBF行,原屏地址,新屏地址,上行上电信息（存储）,结果,说明\r"));
    QVERIFY2(rows.value(1).startsWith("2,1,7,业务一,确认,"), rows.value(1).constData());
    QVERIFY2(QString::fromUtf8(rows.value(1)).contains(QStringLiteral("第 1 次尝试得到应答")),
             rows.value(1).constData());
    // The simulator's log: the traffic log's decode, then what the screen did, both in Chinese.
    const QString log = screen.log().join(u'\n');
    // The text is addressed to 7, not 1: the new address was already in force when the text was
    // sent.
    QVERIFY2(log.contains(QStringLiteral("上行存储信息，发往 7：“业务一")) &&
                 log.contains(QStringLiteral("-> 已存储并显示在上行")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("-> 已接受：地址 1 的屏现在是地址 7")), qPrintable(log));

    // The same Chinese sheet run by a program that speaks English: every
    // line on the terminal in English (the results file speaks the sheet's).
    QFile again(dir.filePath(QStringLiteral("again.csv")));
    // Continues from the first run: the simulated screen now answers at 7, so this sheet has to
    // start from 7 and moves it to 8.
    QVERIFY(again.open(QIODevice::WriteOnly));
    QVERIFY(again.write("原屏地址,新屏地址\n7,8\n") > 0);
    again.close();
    const CtlRun english = ctlUnder(QStringLiteral("C.UTF-8"),
                                    {QStringLiteral("site"), QStringLiteral("again.csv"),
                                     QStringLiteral("--port"), line.portPath()},
                                    dir.path());
    QCOMPARE(english.status, 0);
    // The expected text stops after "7 -> 8, " and leaves the rest of the note open.
    QVERIFY2(english.out.contains(QStringLiteral("row 2: screen 7: confirmed (address 7 -> 8, ")) &&
                 english.out.contains(
                     QStringLiteral("1 screens: 1 confirmed, 0 sent, 0 no reply, 0 not sent")),
             qPrintable(english.out));
    QVERIFY2(!english.out.contains(QStringLiteral("确认")), qPrintable(english.out));

    // The record's runs said in each language, its punctuation too.
    const CtlRun chineseRuns =
        ctlUnder(QStringLiteral("zh_CN.UTF-8"), {QStringLiteral("record")}, dir.path());
    QVERIFY2(chineseRuns.out.contains(QStringLiteral("1 行中的 1 行：确认 1")),
             qPrintable(chineseRuns.out));
    const CtlRun englishRuns =
        ctlUnder(QStringLiteral("C.UTF-8"), {QStringLiteral("record")}, dir.path());
    QVERIFY2(englishRuns.out.contains(QStringLiteral("1 of 1 rows: 1 confirmed")),
             qPrintable(englishRuns.out));
}

void TestLanguage::windowAndSimulatorSpeakTheLocale_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("locale");
    // A placeholder is needed because the rows are built before the test function creates its
    // temporary folder and the FIFO in it.
    QTest::addColumn<QStringList>("arguments"); // "FIFO" stands for a FIFO's path
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // the end of a line of the output or of standard error
    const QString window = QStringLiteral(WINSCREEN_PATH);
    const QString sim = QStringLiteral(WINSCREEN_SIM_PATH);
    const QString zh = QStringLiteral("zh_CN.UTF-8");
    const QString c = QStringLiteral("C.UTF-8");
    const QStringList help{QStringLiteral("--help")};
    const QStringList fifoLog{QStringLiteral("--log"), QStringLiteral("FIFO")};
    const QStringList missingLog{QStringLiteral("--log"),
                                 QStringLiteral("/nonexistent-folder/x.log")};
    QTest::newRow("window help, C") << window << c << help << 0
                                    << "Keys: Return or Enter clicks the focused button; "
                                       "Ctrl+L opens the traffic log (通讯记录); Escape closes "
                                       "the on-screen keyboard, the traffic log and the hall "
                                       "window.";
    QTest::newRow("window help, zh_CN")
        << window << zh << help << 0
        << "按键：回车键（含小键盘的 Enter）按下有焦点的按钮；Ctrl+L 打开通讯记录；"
           "Esc 关闭屏幕键盘、通讯记录和现场批量设置窗口。";
    // Just the end of the usage line, which is enough to show that the word for options is
    // translated.
    QTest::newRow("window help usage, zh_CN") << window << zh << help << 0 << "[选项]";
    QTest::newRow("window unknown option, zh_CN")
        << window << zh << QStringList{QStringLiteral("--bogus")} << 2
        << "winscreen：未知选项“bogus”。";
    // Starts at the colon after the path, so this row needs no placeholder in the expected text.
    QTest::newRow("window FIFO log, C")
        << window << c << fifoLog << 2 << ": a FIFO, not a regular file";
    QTest::newRow("window FIFO log, zh_CN")
        << window << zh << fifoLog << 2 << "：是 FIFO，不是普通文件";
    QTest::newRow("window missing folder, zh_CN")
        << window << zh << missingLog << 2
        << "winscreen：--log：无法写入 /nonexistent-folder/x.log：没有那个文件或目录";
    QTest::newRow("simulator help, zh_CN")
        << sim << zh << help << 0 << "串口线路上的模拟两行 LED 窗口屏。";
    // The first "FIFO" stands for the path and the second is a word of the message; the test
    // function tells them apart by the colon.
    QTest::newRow("simulator FIFO log, zh_CN")
        << sim << zh << fifoLog << 2
        << "winscreen-sim：--log：无法写入 FIFO：是 FIFO，不是普通文件";
    QTest::newRow("simulator FIFO log, C")
        << sim << c << fifoLog << 2
        << "winscreen-sim: --log: cannot write FIFO: a FIFO, not a regular file";
    QTest::newRow("command line FIFO log, zh_CN")
        << QStringLiteral(WINSCREENCTL_PATH) << zh
        << QStringList{QStringLiteral("send"),      QStringLiteral("--dry-run"),
                       QStringLiteral("--log"),     QStringLiteral("FIFO"),
                       QStringLiteral("--address"), QStringLiteral("1"),
                       QStringLiteral("--line"),    QStringLiteral("upper-stored"),
                       QStringLiteral("--text"),    QStringLiteral("x")}
        << 2 << "：是 FIFO，不是普通文件";
}

void TestLanguage::windowAndSimulatorSpeakTheLocale() {
    // Help and refusals of every program in the locale's language, the
    // system's reasons inside them too: no English inside a Chinese sentence.
    QFETCH(QString, program);
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("log.fifo"));
    // Opening a FIFO for writing normally blocks until a reader appears, and there is none here. A
    // program therefore has to recognise it and refuse, or the run would not end by itself.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Anchored at both ends, so an argument is replaced only if it is the placeholder as a whole.
    // Rows without it keep their arguments.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^FIFO$")), fifo);
    // Replaces "FIFO" only where a colon follows, full-width or plain. "cannot write FIFO: a FIFO,
    // not a regular file" becomes "cannot write <folder>/log.fifo: a FIFO, not a regular file":
    // the second one is followed by a comma and stays.
    said.replace(QStringLiteral("FIFO："), fifo + QStringLiteral("："))
        .replace(QStringLiteral("FIFO: "), fifo + QStringLiteral(": "));
    const CtlRun r = programUnder(program, locale, arguments);
    QCOMPARE(r.status, status);
    const QStringList lines = (r.err + r.out).split(u'\n');
    QVERIFY2(
        std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(said); }),
        qPrintable(r.err + r.out));
}

void TestLanguage::portListNamesTheSimulator() {
    // A running simulated screen's port names its addresses and its process:
    // in the window's list (the item's tip) and in winscreenctl ports, in
    // the locale's language there.
    QProcess sim;
    // Starts the simulator as a separate process, since its process number is part of what the
    // lists must show.
    sim.start(QStringLiteral(WINSCREEN_SIM_PATH),
              {QStringLiteral("--headless"), QStringLiteral("--address"), QStringLiteral("3,4")});
    QVERIFY(sim.waitForStarted());
    // Runs on every way out, including the early return of a failed check. Declared after the
    // process object, it is destroyed first, so the simulator is asked to end and given up to five
    // seconds before QProcess is destroyed.
    const auto stop = qScopeGuard([&] {
        sim.terminate();
        sim.waitForFinished(5000);
    });
    // The port's name is known only from the simulator's first line, so nothing can be looked up
    // before it arrives.
    QVERIFY(sim.waitForReadyRead(10000));
    const QString first = QString::fromLocal8Bit(sim.readLine()).trimmed();
    // Takes what follows the last " on ", so a line ending in " on /dev/pts/5" gives "/dev/pts/5".
    // Without that separator the whole line comes back, and the next check rejects it unless it
    // starts with "/dev/".
    const QString port = first.section(QStringLiteral(" on "), -1);
    QVERIFY2(port.startsWith(QStringLiteral("/dev/")), qPrintable(first));
    const QString pid = QString::number(sim.processId());

    // Built after the simulator has named its port, so the port exists when the window fills its
    // list.
    TestWindow w;
    // The item's text must be the bare path, as findText() looks for an exact match and gives -1
    // otherwise. The addresses and process are in the tip alone.
    const int item = w.form.ComboBox1->findText(port);
    QVERIFY2(item >= 0, qPrintable(port));
    QCOMPARE(w.form.ComboBox1->itemData(item, Qt::ToolTipRole).toString(),
             QStringLiteral("模拟屏 winscreen-sim：地址 3,4（进程 %1）").arg(pid));

    const CtlRun inC = ctlUnder(QStringLiteral("C.UTF-8"), {QStringLiteral("ports")});
    // contains() on the split list compares whole lines, so nothing may stand before the port or
    // after the process number. A tab separates the port from its description.
    QVERIFY2(inC.out.split(u'\n').contains(
                 port +
                 QStringLiteral("\tsimulated screen (winscreen-sim), addresses 3,4, process ") +
                 pid),
             qPrintable(inC.out));
    const CtlRun inChinese = ctlUnder(QStringLiteral("zh_CN.UTF-8"), {QStringLiteral("ports")});
    QVERIFY2(inChinese.out.split(u'\n').contains(
                 port + QStringLiteral("\t模拟屏（winscreen-sim），地址 3,4，进程 ") + pid),
             qPrintable(inChinese.out));
}

// Supplies main() with a QApplication, which the widgets and the translators installed on qApp
// need.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
