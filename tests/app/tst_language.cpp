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
#include <QTest>
#include <QTimer>
#include <QTranslator>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// The upper line's stored text "请A001号" to screen 2, as the tool writes it.
const QByteArray UpperStoredFrame = QByteArray::fromHex(
    "A09002A2891EC7EB004100300030003100BAC5002000200020002000200020002000200014");

QString decodedUpperStored() {
    TrafficDecoder decoder;
    return decoder.decode(Direction::Out, Channel::Component, UpperStoredFrame, false).decoded;
}

// The texts of the buttons of the question box the window asks with, answered No.
QStringList confirmButtons() {
    QtDialogs dialogs(nullptr);
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        box->button(QMessageBox::No)->click();
    });
    dialogs.confirm(QStringLiteral("是否保存？"));
    texts.sort();
    return texts;
}

// Runs winscreenctl under the locale given (LC_ALL, which comes first).
CtlRun ctlUnder(const QString& locale, const QStringList& arguments, const QString& folder = {}) {
    const QByteArray before = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale.toUtf8());
    const CtlRun r = winscreenctl(arguments, folder);
    qputenv("LC_ALL", before);
    return r;
}

void removeTranslators() {
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace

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
    void cleanupTestCase() { removeTranslators(); }
};

void TestLanguage::chosenFromTheEnvironment_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("LANG zh_CN") << "" << "" << "zh_CN.UTF-8" << true;
    QTest::newRow("LANG zh_TW") << "" << "" << "zh_TW.UTF-8" << true;
    QTest::newRow("LANG C") << "" << "" << "C.UTF-8" << false;
    QTest::newRow("LANG de") << "" << "" << "de_DE.UTF-8" << false;
    QTest::newRow("nothing set") << "" << "" << "" << false;
    QTest::newRow("LC_MESSAGES before LANG") << "" << "en_US.UTF-8" << "zh_CN.UTF-8" << false;
    QTest::newRow("LC_ALL before both") << "zh_CN.UTF-8" << "C" << "C" << true;
    QTest::newRow("an empty LC_ALL is not set") << "" << "zh_CN.UTF-8" << "C" << true;
}

void TestLanguage::chosenFromTheEnvironment() {
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(bool, chinese);
    QCOMPARE(languageOf(lcAll, lcMessages, lang) == Language::Chinese, chinese);
}

void TestLanguage::english() {
    // The tests run under C.UTF-8: English, and no catalogue to install.
    QCOMPARE(languageOfEnvironment(), Language::English);
    const Installed none = installTranslations(*qApp, Language::English);
    QVERIFY(!none.qt && !none.tool);
    QCOMPARE(decodedUpperStored(),
             QStringLiteral("message upper line, stored to 2: \"请A001号\", board 2, colours 1/1, check OK"));
    QCOMPARE(confirmButtons(), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    TrafficLog log;
    TLogWindow window(log);
    QCOMPARE(window.windowTitle(), QStringLiteral("Traffic log"));
    // The specified window is Chinese in every language.
    TestWindow w;
    QCOMPARE(w.form.Button2->text(), QStringLiteral("发送测试数据"));
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
}

void TestLanguage::chinese() {
    const Installed both = installTranslations(*qApp, Language::Chinese);
    QVERIFY2(both.tool, "the tool's catalogue is built in");
    QVERIFY2(both.qt, "Qt's catalogue (qt6-translations-l10n) is installed");
    QCOMPARE(decodedUpperStored(), QStringLiteral("上行存储信息，发往 2：“请A001号”，单元板 2，颜色 1/1，校验正确"));
    // Qt's catalogue: "是(&Y)" and "否(&N)".
    const QStringList buttons = confirmButtons();
    QCOMPARE(buttons.size(), 2);
    QVERIFY2(buttons.filter(QRegularExpression(QStringLiteral("^是"))).size() == 1 &&
                 buttons.filter(QRegularExpression(QStringLiteral("^否"))).size() == 1,
             qPrintable(buttons.join(u' ')));
    TrafficLog log;
    TLogWindow window(log);
    QCOMPARE(window.windowTitle(), QStringLiteral("通讯记录"));
    // A success reply, decoded in the protocol's own words.
    TrafficDecoder decoder;
    QCOMPARE(decoder.decode(Direction::In, Channel::Component, QByteArray::fromHex("A032B0010000000002"), false).decoded,
             QStringLiteral("修改成功：地址 1 的屏现为地址 2"));
    // The specified window keeps its texts.
    TestWindow w;
    QCOMPARE(w.form.Button2->text(), QStringLiteral("发送测试数据"));
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
}

void TestLanguage::commandLine_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // a line of standard error, or of the output with --help

    const QStringList noPort = {QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("/dev/winscreen-no-such-port")};
    QTest::newRow("missing port, C") << "C.UTF-8" << noPort << 2
                                     << "winscreenctl set: --port: /dev/winscreen-no-such-port: no such device";
    QTest::newRow("missing port, zh_CN") << "zh_CN.UTF-8" << noPort << 2
                                         << "winscreenctl set: --port: /dev/winscreen-no-such-port：设备不存在";
    const QStringList badNumber = {QStringLiteral("set"), QStringLiteral("--dry-run"), QStringLiteral("--speed"), QStringLiteral("x")};
    QTest::newRow("not a number, C") << "C.UTF-8" << badNumber << 2 << "winscreenctl set: --speed: 'x' is not a valid integer value";
    QTest::newRow("not a number, zh_CN") << "zh_CN.UTF-8" << badNumber << 2 << "winscreenctl set: --speed: “x”不是有效的整数";
    const QStringList decoded = {QStringLiteral("send"), QStringLiteral("--dry-run"), QStringLiteral("-v"),
                                 QStringLiteral("--address"), QStringLiteral("2"), QStringLiteral("--line"),
                                 QStringLiteral("upper-stored"), QStringLiteral("--text"), QStringLiteral("请A001号")};
    QTest::newRow("decoded line, C") << "C.UTF-8" << decoded << 0
                                     << "| message upper line, stored to 2: \"请A001号\", board 2, colours 1/1, check OK";
    QTest::newRow("decoded line, zh_CN") << "zh_CN.UTF-8" << decoded << 0
                                         << "| 上行存储信息，发往 2：“请A001号”，单元板 2，颜色 1/1，校验正确";
    const QStringList help = {QStringLiteral("send"), QStringLiteral("--help")};
    QTest::newRow("help, C") << "C.UTF-8" << help << 0 << "Usage: winscreenctl send [options]";
    // Qt's words around ours: its catalogue and the tool's.
    QTest::newRow("help, zh_CN") << "zh_CN.UTF-8" << help << 0 << "用法：winscreenctl send [选项]";
    QTest::newRow("unknown command, zh_CN") << "zh_CN.UTF-8" << QStringList{QStringLiteral("sned")} << 2
                                            << "winscreenctl：没有命令“sned”";
}

void TestLanguage::commandLine() {
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    const CtlRun r = ctlUnder(locale, arguments);
    QCOMPARE(r.status, status);
    const QStringList lines = (r.err + r.out).split(u'\n');
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l == said || l.endsWith(said);
    });
    QVERIFY2(found, qPrintable(r.err + r.out));
}

// A sheet run under zh_CN against a simulated screen whose own texts are
// Chinese too (the catalogue installed in this process): the table and the
// summary follow the language, the result words and the CSV's header do not.
void TestLanguage::sheetAndSimulatorInChinese() {
    installTranslations(*qApp, Language::Chinese);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    sim::PtyLine line;
    sim::ScreenSimulator screen(&line, {sim::ScreenState{}}, sim::RadioModule{});
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    QVERIFY(sheet.write("address,new-address,upper-stored\n1,7,业务一\n") > 0);
    sheet.close();
    const CtlRun site = ctlUnder(QStringLiteral("zh_CN.UTF-8"),
                                 {QStringLiteral("site"), QStringLiteral("hall.csv"), QStringLiteral("--port"), line.portPath()},
                                 dir.path());
    QCOMPARE(site.status, 0);
    QVERIFY2(site.out.contains(QStringLiteral("1 块屏：1 confirmed，0 sent，0 no reply，0 not sent")), qPrintable(site.out));
    const QStringList header = site.out.split(u'\n').filter(QRegularExpression(QStringLiteral("^行 +地址 +新地址 +结果 +说明$")));
    QVERIFY2(header.size() == 1, qPrintable(site.out));
    QFile results(dir.filePath(QStringLiteral("hall.results.csv")));
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = results.readAll().split('\n');
    QCOMPARE(rows.value(0), QByteArray("row,address,new-address,result,detail\r"));
    QVERIFY2(rows.value(1).startsWith("2,1,7,confirmed,"), rows.value(1).constData());
    QVERIFY2(QString::fromUtf8(rows.value(1)).contains(QStringLiteral("第 1 次尝试得到应答")), rows.value(1).constData());
    // The simulator's log: the traffic log's decode, then what the screen did, both in Chinese.
    const QString log = screen.log().join(u'\n');
    QVERIFY2(log.contains(QStringLiteral("上行存储信息，发往 7：“业务一")) && log.contains(QStringLiteral("-> 已存储并显示在上行")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("-> 已接受：地址 1 的屏现在是地址 7")), qPrintable(log));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
