#pragma once
// winscreenctl's commands on the screens and the radio module.

#include <QCommandLineParser>
#include <QStringList>

namespace winscreen::ctl {

// A command's help, its usage line naming it as typed: "winscreenctl send [options]".
QString commandHelp(const QString& command, const QCommandLineParser& parser);

int runPorts(const QStringList& arguments);
int runSend(const QStringList& arguments);
int runSet(const QStringList& arguments);
int runGlyph(const QStringList& arguments);
int runRadio(const QStringList& arguments);
int runSite(const QStringList& arguments);
int runTemplate(const QStringList& arguments);

} // namespace winscreen::ctl
