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

// A catalogue loaded once, on first use, for as long as the program runs;
// null when it cannot be loaded.
const QTranslator* catalogueOnce(const QString& name, const QString& folder = {}) {
    auto* translator = new QTranslator;
    if (!translator->load(name, folder)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

const QTranslator* toolCatalogue() {
    static const QTranslator* const catalogue =
        catalogueOnce(QStringLiteral(":/i18n/winscreen_zh_CN.qm"));
    return catalogue;
}

// Qt's own Chinese (qtbase_zh_CN from Qt's translations folder, when it is
// there), for the words of its dialogs.
const QTranslator* qtCatalogue() {
    static const QTranslator* const catalogue = catalogueOnce(
        QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return catalogue;
}

// The Chinese of the words of Qt's dialogs that Qt's catalogue lacks, built in.
const QTranslator* qtDialogsCatalogue() {
    static const QTranslator* const catalogue =
        catalogueOnce(QStringLiteral(":/i18n/qtdialogs_zh_CN.qm"));
    return catalogue;
}

thread_local int t_chineseDialogs = 0; // ChineseDialogHere scopes open on this thread

// Installed in a program that speaks English: the tool's Chinese for the
// threads inside a ChineseWordsHere, Qt's dialogs' Chinese inside either
// scope, nothing (the source) for the others.
class ChineseOnDemand : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (t_chineseWords == 0 && t_chineseDialogs == 0) return {};
        if (t_chineseWords > 0)
            if (const QTranslator* tool = toolCatalogue())
                if (QString text = tool->translate(context, source, disambiguation, n);
                    !text.isEmpty())
                    return text;
        for (const QTranslator* catalogue : {qtCatalogue(), qtDialogsCatalogue()})
            if (catalogue)
                if (QString text = catalogue->translate(context, source, disambiguation, n);
                    !text.isEmpty())
                    return text;
        return {};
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

ChineseDialogHere::ChineseDialogHere() {
    ++t_chineseDialogs;
}

ChineseDialogHere::~ChineseDialogHere() {
    --t_chineseDialogs;
}

Installed installTranslations(QCoreApplication& app, Language language) {
    Installed installed;
    if (language != Language::Chinese) {
        installChineseOnDemand();
        return installed;
    }
    // The words Qt's catalogue lacks, installed first: a catalogue
    // installed later is asked first.
    if (auto* dialogs = new QTranslator(&app);
        !dialogs->load(QStringLiteral(":/i18n/qtdialogs_zh_CN.qm")) ||
        !QCoreApplication::installTranslator(dialogs))
        delete dialogs;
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
