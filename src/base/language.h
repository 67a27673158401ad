#pragma once
// One language for each program's own texts: Simplified Chinese under a
// Chinese locale, English under any other. Qt's own texts (the buttons of
// message boxes, file dialogs, context menus) follow the same choice through
// Qt's catalogue. The window's specified texts are Chinese in every language.

#include <QString>

class QCoreApplication;

namespace winscreen {

enum class Language { English, Chinese };

// The language the environment asks for: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty; "zh…" is Chinese, anything else English.
Language languageOf(const QString& lcAll, const QString& lcMessages, const QString& lang);
Language languageOfEnvironment();

// Installs the catalogues of the language on the application: for Chinese,
// Qt's own (qtbase_zh_CN from Qt's translations folder, when it is there;
// the few words of Qt 6's dialogs it lacks, as "Folder", built in) and this
// tool's (built in); English needs none. Say which were missing.
struct Installed {
    bool tool = false, qt = false;
};
Installed installTranslations(QCoreApplication& app, Language language);

// Within its scope, the tool's texts that this thread translates (tr())
// come in Chinese whatever the program's language: the words a Chinese
// window makes on whichever thread makes them (a sheet's refused cells in
// the hall window). Needs installChineseOnDemand first (installTranslations
// calls it for a program that speaks English), on the program's main thread.
void installChineseOnDemand();
class ChineseWordsHere {
public:
    ChineseWordsHere();
    ~ChineseWordsHere();
    ChineseWordsHere(const ChineseWordsHere&) = delete;
    ChineseWordsHere& operator=(const ChineseWordsHere&) = delete;
};

// Within its scope, the words of Qt's own dialogs (a file dialog's "Look in:",
// "Folder", its buttons) come in Chinese on this thread whatever the
// program's language, and nothing else does: a Chinese window's file dialog
// in a program that speaks English. Needs installChineseOnDemand.
class ChineseDialogHere {
public:
    ChineseDialogHere();
    ~ChineseDialogHere();
    ChineseDialogHere(const ChineseDialogHere&) = delete;
    ChineseDialogHere& operator=(const ChineseDialogHere&) = delete;
};

// A text of this tool's catalogue in Chinese, whatever the language installed
// (the window speaks Chinese in every locale); the source itself when the
// catalogue has none.
QString chineseText(const char* context, const char* source);

} // namespace winscreen
