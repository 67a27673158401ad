// winscreenctl edit: a site sheet's cells changed from the command line, as
// the hall window changes them: each checked with the sheet's rules, then
// the same save (its own form, a backup, the file's owner and attributes
// kept, nothing written unless it reads back as changed).

#include "ctl/commands.h"
#include "ctl/frame.h"
#include "files/sheetfile.h"
#include "sheets/xlsx.h"
#include "site/columns.h"
#include "site/sheetedit.h"

namespace winscreen::ctl {

// Works through one edit of one row in a fixed order: read the options, check the whole sheet,
// find the row, set each cell in memory, then save. The file is replaced only through saveSheet
// near the end, so a refusal at an earlier step drops the changes with the CheckedSheet. The body
// runs inside runCommand, which parses the arguments first and turns a thrown Refusal into error
// lines and exit status 2. Option values can therefore be read only within the lambda.
int runEdit(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "Changes cells of a site sheet and saves it back in its own form, as the hall window's "
        "保存表格 does: COLUMN=VALUE for each cell of the row, the column by its option name or "
        "as the sheet heads it. Each value is checked with the sheet's rules first; a refused "
        "one, a read-only sheet, one open in LibreOffice or changed by another program is "
        "refused (exit status 2) and nothing is written. The file as it was is kept beside it "
        "(NAME.bak.EXT, then NAME.bak-2.EXT ...)."));
    parser.addPositionalArgument(QStringLiteral("SHEET"), Ctl::tr("The site sheet."));
    parser.addPositionalArgument(QStringLiteral("COLUMN=VALUE"), Ctl::tr("A cell's new text."));
    parser.addOption({QStringLiteral("row"),
                      Ctl::tr("The sheet row to change (the header is row 1)."),
                      QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("sheet"),
         Ctl::tr("The sheet of an .xlsx or .ods workbook to change (default the first)."),
         QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("folder"),
                      Ctl::tr("The glyph folder the rows are checked against."),
                      QStringLiteral("DIR"), QStringLiteral("WinNoPic")});
    return runCommand("edit", parser, arguments, [&] {
        const QStringList args = parser.positionalArguments();
        if (args.size() < 2)
            throw Refusal{Ctl::tr("winscreenctl edit SHEET --row N COLUMN=VALUE ...")};
        bool ok = false;
        // A missing --row gives an empty text, which toInt fails on, so it gets the same refusal
        // as a word or a number below 2.
        const int rowNumber = parser.value(QStringLiteral("row")).toInt(&ok);
        if (!ok || rowNumber < 2)
            throw Refusal{Ctl::tr("--row: a sheet row below the header (2 or more)")};
        const QString path = args.front();
        removeSaveLeftovers(path);
        site::CheckedSheet sheet =
            site::checkSheet(path, glyphFolders(parser), parser.value(QStringLiteral("sheet")));
        int rowIndex = -1;
        // Matched by the row number each entry carries, not computed from its position, so the
        // index passed to setCell stays right whatever rows the list holds.
        for (qsizetype i = 0; i < sheet.rows.size(); ++i)
            if (sheet.rows[i].row == rowNumber) rowIndex = int(i);
        if (rowIndex < 0) throw Refusal{Ctl::tr("%1 has no row %2").arg(path).arg(rowNumber)};
        for (const QString& cell : args.mid(1)) {
            // The first equals sign splits, so A=b=c sets A to "b=c" and A= passes an empty text.
            // Both -1 (no sign) and 0 (no name before it) are refused. The name is trimmed, but
            // the value keeps its spaces.
            const qsizetype equals = cell.indexOf(u'=');
            if (equals <= 0) throw Refusal{Ctl::tr("'%1': COLUMN=VALUE, please").arg(cell)};
            const QString named = cell.left(equals).trimmed();
            const std::optional<QString> column = site::columnNamed(named);
            // A name columnNamed does not know and a known column this sheet lacks both end as -1
            // and share one refusal.
            const qsizetype at = column ? sheet.header.indexOf(*column) : -1;
            if (at < 0) throw Refusal{Ctl::tr("%1 has no column '%2'").arg(path, named)};
            QString refusal;
            // Cells are set in the order typed, so a column named twice is set twice. A refusal
            // here also abandons the cells set before it, since nothing has been saved.
            if (!site::setCell(sheet, rowIndex, int(at), cell.mid(equals + 1), &refusal))
                throw site::cellRefusal(path, rowNumber, sheet.form.columnWords(*column), refusal);
        }
        // Checked as the window checks a cell typed: a refused value is not saved.
        const site::CheckedRow& row = sheet.rows[rowIndex];
        // Covers the row as it stands after all the assignments, not just the cells named on the
        // command line. One refused cell is enough to stop, and the map's first entry is the one
        // reported.
        if (!row.refused.isEmpty())
            throw site::cellRefusal(path, rowNumber, sheet.form.columnWords(row.refused.firstKey()),
                                    row.refused.first());
        // Comes after the refusals, so a row holding a refused value exits with 2 even when the
        // edit would alter nothing.
        if (!sheet.changed()) {
            sayOut(Ctl::tr("nothing to change: row %1 has these values already").arg(rowNumber));
            return Done;
        }
        // Asked just before the save, which keeps the gap between the two short.
        if (const QString who = openInLibreOffice(path); !who.isEmpty())
            throw Refusal{Ctl::tr("%1 is open in LibreOffice (%2): close it there first, or a "
                                  "save there would write over this change")
                              .arg(path, who)};
        const site::SheetSave saved = site::saveSheet(sheet);
        if (!saved.ok) {
            sayErr(QStringLiteral("winscreenctl edit: %1").arg(saved.reason));
            // Refused, nothing written: the file is as it was.
            return BadInput;
        }
        // The three texts go into one arg() call, which fills all the places in a single pass; a
        // path that itself contains %2 is not filled in again.
        sayOut(Ctl::tr("saved: %1 (the file as it was is kept as %2%3)")
                   .arg(path, saved.backup,
                        saved.inPlace ? Ctl::tr("; written in place, its owner, names and "
                                                "attributes kept")
                                      : QString()));
        return Done;
    });
}

} // namespace winscreen::ctl
