#pragma once
// Qt's standard options (-platform, -style, -reverse, -display …), which the
// application object takes from the command line itself: a program that reads
// its own options first accepts them as every Qt program does (hidden from
// its help, in the single-dash form Qt uses), and learns from them whether a
// style was chosen and whether a display is there at all.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace winscreen {

struct QtOptions {
    Q_DECLARE_TR_FUNCTIONS(winscreen::QtOptions)
};

// Makes the parser take Qt's standard options and "-word" as a long option.
void acceptQtOptions(QCommandLineParser& parser);

// The help of Qt's standard options, for --help-all after the program's own.
QString qtOptionsHelp();

// Whether the command line (-style) or the environment (QT_STYLE_OVERRIDE)
// chose a style: the program's own default is then not imposed.
bool styleChosen(const QCommandLineParser& parser);

// Why no window can be made, in one line of the program's language, when
// the platform asked for (by -platform, QT_QPA_PLATFORM, or the default X11)
// needs a display and none is named; empty when a window can be made.
QString missingDisplay(const QCommandLineParser& parser);

} // namespace winscreen
