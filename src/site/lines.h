#pragma once
// A sheet's rows sorted onto the lines they hang on: one port a line, each
// line run on a thread of its own.

#include "site/sheet.h"

#include <QList>
#include <QString>

namespace winscreen::site {

// One line of the sheet: a port and its rows in sheet order.
struct Line {
    QString port;
    QList<const Screen*> screens;
};

// The lines run at once, each on a thread of the pool: a sheet of more
// waits for a thread to come free.
constexpr int LinesAtOnce = 128;

// The sheet's rows by line, in the order each line first appears; a row
// without a port takes defaultPort. Two spellings of one line are one line
// (a device by its real path, a server by its port and the addresses its
// name has, every name looked up at once, now); a screen is named once on
// its line. A dry run has one line, whatever the ports. A row without a
// port and a name that cannot be looked up are
// refused naming the row (Refusal). The lines point into screens.
QList<Line> linesOf(const QString& sheet, const QList<Screen>& screens, const QString& defaultPort,
                    bool dryRun);

} // namespace winscreen::site
