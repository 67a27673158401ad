// One language per screen: the choice from the environment, Qt's own texts
// and the tool's catalogue under Chinese, the traffic log's decodes and its
// window in both languages, and the specified window's texts in both.

#include "app/dialogs.h"
#include "app/logwindow.h"
#include "base/language.h"
#include "link/trafficlog.h"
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

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
