#pragma once
// A site sheet: one row a screen (its parameters, its glyph, its texts), each
// row checked and every frame built before anything is sent, and the rows
// sorted onto the lines they hang on.

#include "link/screenlink.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "link/session.h"
#include "text/sheettext.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace winscreen::site {

// The site library's own texts: English, or Chinese under a Chinese locale.
// The machine words (result words, CSV headers) stay as they are.
struct Site {
    Q_DECLARE_TR_FUNCTIONS(winscreen::site::Site)
};

// The columns a sheet may have; address is the one it must have.
extern const QStringList SheetColumns;
// A sheet is read only up to this size, rows and columns and a cell's text
// only up to these counts (a workbook's own bounds are the same).
constexpr qint64 MaxSheetBytes = 1024 * 1024;
constexpr int MaxSheetRows = 10000;
constexpr int MaxSheetColumns = 256;
constexpr int MaxCellChars = 4096;

// The result words of the results file and the summary; the same in every
// run and every language.
inline constexpr char ResultConfirmed[] = "confirmed"; // a success reply came
inline constexpr char ResultSent[] = "sent";           // written; the protocol has no reply for it
inline constexpr char ResultNoReply[] = "no reply";    // a parameter frame that no try confirmed
inline constexpr char ResultNotSent[] = "not sent";    // the run stopped before this row

// One screen of the sheet.
struct Screen {
    int row = 0;                  // in the sheet, the header being row 1
    QString port;                 // the line it hangs on: the row's port, or the run's
    QString address, newAddress;  // as the cells give them
    int addressValue = 0, targetValue = 0; // as checked; glyph and texts go to the target
    std::optional<ParameterValues> parameters;
    std::optional<LoadedGlyph> glyph;
    quint8 glyphAddress = 0, glyphWindow = 0, glyphColour = 0;
    QList<MessageFrame> texts;
    // The outcome: one of the result words, and what was done.
    QString result, detail;
    // The parameters' tries: how many frames, which one was answered (0 none),
    // and the time from the first frame to the end (-1: no parameters sent).
    int tries = 0, answeredTry = 0;
    qint64 parametersMs = -1;
    int framesAfter = 0; // the glyph and texts written after the parameters
};

// A sheet read: its screens, and the text form it was found in.
struct Sheet {
    QList<Screen> screens;
    QString workbookSheet; // an .xlsx workbook's sheet that was read; empty for text
    QStringList workbookSheets; // every sheet of that workbook
    SheetText::Encoding encoding = SheetText::Encoding::Utf8;
    QChar separator = u',';
    // "GB18030 (not UTF-8, no mark), cells separated by commas", in the
    // program's language.
    QString formWords() const;
};

// The sheet at path: an .xlsx workbook's sheet (the one named, or the
// first), or any text form a spreadsheet saves; glyph files from the first of
// the folders that has them. Throws Refusal naming the sheet, and where a
// cell is at fault its row and column (the cell as the sheet means it).
Sheet readSheet(const QString& path, const QStringList& glyphFolders, const QString& workbookSheet = {});

// A sheet as a window shows it: every row with its cells, each refused cell
// with its reason, and the screen of each row that has none.
struct CheckedRow {
    int row = 0;                    // in the sheet, the header being row 1
    QStringList cells;              // as the header's columns
    QMap<QString, QString> refused; // column: why its cell is refused
    std::optional<Screen> screen;   // when no cell of the row is refused
};
struct CheckedSheet {
    Sheet form; // its text form or workbook sheet; no screens
    QStringList header;
    QList<CheckedRow> rows;
};
// Reads the sheet as readSheet does, refusing only the whole sheet (the
// file, its form, its header) with Refusal; a row's faults are its own, one
// for each refused cell, and a row naming the screen of an earlier row on
// the same port is refused at that cell.
CheckedSheet checkSheet(const QString& path, const QStringList& glyphFolders, const QString& workbookSheet = {});

// Every row of a checked sheet as a result, in sheet order: a row with a
// screen as it stands (its result, if it ran), a refused row as `not sent`
// with its refused cells, so that no row of the sheet is left out.
QList<Screen> resultsOf(const CheckedSheet& sheet);

// The sheets of the workbook at path, in its order; none when it is no
// readable workbook.
QStringList workbookSheetsOf(const QString& path);

// A row refused for what it shares with another: the column at fault, the
// reason for that cell, and the message that refuses the whole sheet.
struct RowFault {
    int row = 0;
    QString column, reason, message;
};
// Rows that name a screen an earlier row names (its address, or a new
// address another row's screen has or gets): each would set up one screen twice.
QList<RowFault> repeatedScreens(const QString& sheet, const QList<Screen*>& screens);

// One line of the sheet: a port and its rows in sheet order.
struct Line {
    QString port;
    QList<Screen*> screens;
    Stop stop;         // how its run ended
    QString openFault; // the port would not open
};

// The lines a sheet may have: each runs on a thread of its own, all at once.
constexpr int MaxLines = 64;

// The sheet's rows by line, in the order each line first appears; a row
// without a port takes defaultPort. Two spellings of one line are one line
// (a device by its real path, a server by its port and the addresses its
// name has, looked up now); a screen is named once on its line. A dry run
// has one line, whatever the ports. More than MaxLines lines, and a name
// that cannot be looked up, are refused naming the row. Throws Refusal.
QList<Line> linesOf(const QString& sheet, QList<Screen>& screens, const QString& defaultPort, bool dryRun);

} // namespace winscreen::site
