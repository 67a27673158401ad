// winscreenctl site: a hall's screens from one sheet, row by row.

#include "ctl/commands.h"
#include "ctl/frame.h"
#include "site/siterun.h"

#include <QElapsedTimer>

namespace winscreen::ctl {

namespace {

using site::Screen;

// The table on standard output, the results beside the sheet, the exit status.
int report(const QString& results, const QList<Screen>& screens, const site::Stop& stop, qint64 ms) {
    sayOut(QString());
    sayOut(QStringLiteral("%1 %2 %3 %4 %5").arg(Ctl::tr("row"), -4).arg(Ctl::tr("address"), -8)
               .arg(Ctl::tr("new address"), -12).arg(Ctl::tr("result"), -10).arg(Ctl::tr("detail")));
    for (const Screen& s : screens)
        sayOut(QStringLiteral("%1 %2 %3 %4 %5").arg(s.row, -4).arg(s.address, -8).arg(s.newAddress, -12)
                   .arg(s.result, -10).arg(s.detail));
    const FileWrite written = results.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                                  ? site::writeResultsWorkbook(results, screens)
                                  : site::writeResults(results, screens);
    const site::ResultCounts counts = site::countsOf(screens);
    sayOut(QString());
    const QString summary = Ctl::tr("%1 screens: %2 %3, %4 %5, %6 %7, %8 %9; %10 s")
                                .arg(screens.size()).arg(counts.confirmed).arg(QLatin1String(site::ResultConfirmed))
                                .arg(counts.sent).arg(QLatin1String(site::ResultSent))
                                .arg(counts.noReply).arg(QLatin1String(site::ResultNoReply))
                                .arg(counts.notSent).arg(QLatin1String(site::ResultNotSent))
                                .arg(double(ms) / 1000.0, 0, 'f', 1);
    // The results file is named only when it holds them.
    sayOut(written.ok ? Ctl::tr("%1; results in %2").arg(summary, results)
                      : Ctl::tr("%1; no results file (%2 could not be written)").arg(summary, results));
    if (!stop.reason.isEmpty())
        sayErr(Ctl::tr("winscreenctl site: %1; %2 row(s) not sent").arg(stop.reason).arg(counts.notSent));
    if (!written.ok)
        sayErr(Ctl::tr("winscreenctl site: cannot write %1: %2").arg(results, written.reason));
    if (!stop.reason.isEmpty())
        return stop.status;
    if (!written.ok)
        return Failed;
    return counts.noReply > 0 ? NoAnswer : Done;
}

} // namespace

int runSite(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr("Sets up a hall's screens from a sheet (an .xlsx workbook, or CSV or tab-separated text as a spreadsheet saves it: "
        "UTF-8, GB18030/GBK or UTF-16; a header row naming the columns). Each row "
        "is a screen: parameters (waiting for its confirmation), glyph, test texts. Columns: ") +
        site::SheetColumns.join(QStringLiteral(", ")) +
        Ctl::tr(". Only address is needed; new-address sends the parameters; window with glyph-kind "
                       "uploads the glyph from --folder. Results go to <sheet>.results.csv, each row confirmed, sent, "
                       "no reply or not sent. Exit status 0 when no row lacks a reply, 3 when one does, 4 when the "
                       "port went away, 130 or 143 when interrupted (results written in each case)."));
    parser.addPositionalArgument(QStringLiteral("SHEET"), Ctl::tr("The site sheet (.csv, .txt or .xlsx)."));
    addLineOptions(parser);
    parser.addOption({QStringLiteral("folder"), Ctl::tr("The glyph folder (default WinNoPic, then the user's and the installed glyphs)."), QStringLiteral("DIR"), QStringLiteral("WinNoPic")});
    parser.addOption({QStringLiteral("sheet"), Ctl::tr("The sheet of an .xlsx workbook to read (default the first)."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("results"), Ctl::tr("Where the results go (default <sheet>.results.csv); FILE.xlsx writes a workbook, the results coloured."),
                      QStringLiteral("FILE")});
    addWaitOptions(parser);
    return runCommand("site", parser, arguments, [&] {
        if (parser.positionalArguments().size() != 1)
            throw Refusal{Ctl::tr("one sheet, please: winscreenctl site SHEET.csv --port P")};
        const QString sheet = parser.positionalArguments().front();
        site::Sheet read = site::readSheet(sheet, glyphFolders(parser), parser.value(QStringLiteral("sheet")));
        if (parser.isSet(QStringLiteral("verbose")))
            sayErr(Ctl::tr("winscreenctl site: %1: %2").arg(sheet, read.formWords()));
        QList<Screen>& screens = read.screens;
        const WaitOptions wait = waitOptions(parser);
        const site::SessionOptions options = sessionOptions(parser);
        QList<site::Line> lines = site::linesOf(sheet, screens, parser.value(QStringLiteral("port")), options.dryRun);

        QElapsedTimer total;
        total.start();
        site::SiteRun run(options, wait, [](const Screen& s) {
            sayOut(Ctl::tr("row %1: screen %2: %3 (%4)").arg(s.row).arg(s.address, s.result, s.detail));
        });
        run.run(lines, Session::Signals::Watched);
        if (options.dryRun)
            return Done;
        const QString results = parser.isSet(QStringLiteral("results")) ? parser.value(QStringLiteral("results"))
                                                                         : site::resultsPathOf(sheet);
        return report(results, screens, site::stopOf(lines), total.elapsed());
    });
}

} // namespace winscreen::ctl
