#pragma once
// winscreenctl's commands on the screens and the radio module.

#include <QStringList>

namespace winscreen::ctl {

int runPorts(const QStringList& arguments);
int runSend(const QStringList& arguments);
int runSet(const QStringList& arguments);
int runGlyph(const QStringList& arguments);
int runRadio(const QStringList& arguments);
int runSite(const QStringList& arguments);

} // namespace winscreen::ctl
