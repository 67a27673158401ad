#include "base/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace winscreen {

Language languageOf(const QString& lcAll, const QString& lcMessages, const QString& lang) {
    for (const QString& value : {lcAll, lcMessages, lang})
        if (!value.isEmpty())
            return value.startsWith(QLatin1String("zh"), Qt::CaseInsensitive) ? Language::Chinese
                                                                              : Language::English;
    return Language::English;
}

Language languageOfEnvironment() {
    return languageOf(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                      qEnvironmentVariable("LANG"));
}

namespace {

thread_local int t_chineseWords = 0; // ChineseWordsHere scopes open on this thread

const QTranslator* toolCatalogue() {
    static const QTranslator* const catalogue = [] {
        auto* translator = new QTranslator; // lives as long as the program
        if (!translator->load(QStringLiteral(":/i18n/winscreen_zh_CN.qm"))) {
            delete translator;
            return static_cast<QTranslator*>(nullptr);
        }
        return translator;
    }();
    return catalogue;
}

// Installed in a program that speaks English: the tool's Chinese for the
// threads inside a ChineseWordsHere, nothing (the source) for the others.
class ChineseOnDemand : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (t_chineseWords == 0) return {};
        const QTranslator* catalogue = toolCatalogue();
        return catalogue ? catalogue->translate(context, source, disambiguation, n) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void installChineseOnDemand() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    QCoreApplication::installTranslator(new ChineseOnDemand(QCoreApplication::instance()));
}

ChineseWordsHere::ChineseWordsHere() {
    ++t_chineseWords;
}

ChineseWordsHere::~ChineseWordsHere() {
    --t_chineseWords;
}

Installed installTranslations(QCoreApplication& app, Language language) {
    Installed installed;
    if (language != Language::Chinese) {
        installChineseOnDemand();
        return installed;
    }
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installed.qt = QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto* tool = new QTranslator(&app);
    if (tool->load(QStringLiteral(":/i18n/winscreen_zh_CN.qm")))
        installed.tool = QCoreApplication::installTranslator(tool);
    else
        delete tool;
    return installed;
}

QString chineseText(const char* context, const char* source) {
    const QTranslator* catalogue = toolCatalogue();
    const QString text = catalogue ? catalogue->translate(context, source) : QString();
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

} // namespace winscreen
