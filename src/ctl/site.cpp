// winscreenctl site: a hall's screens from one sheet, row by row.

#include "ctl/commands.h"
#include "ctl/frame.h"
#include "site/columns.h"
#include "site/sheettemplate.h"
#include "site/siterun.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cwchar>
#include <utility>

namespace winscreen::ctl {

namespace {

using site::ResultRow;

// The cells a text takes in a terminal: a Chinese character two, as the
// terminal draws it (the locale's character widths).
int terminalCells(const QString& text) {
    int cells = 0;
    for (const char32_t c : text.toUcs4()) {
        const int w = ::wcwidth(static_cast<wchar_t>(c));
        cells += w < 0 ? 1 : w;
    }
    return cells;
}

// A text padded with blanks to the cells given, for a column.
QString padded(const QString& text, int cells) {
    return text + QString(std::max(cells - terminalCells(text), 0), u' ');
}

// The table on standard output, the results beside the sheet, the exit status.
int report(const QString& results, const QList<ResultRow>& rows, const site::ResultHeader& names,
           const Stop& stop, qint64 ms) {
    sayOut(QString());
    // The columns as wide as their widest cell, in terminal cells.
    const QStringList header{Ctl::tr("row"), Ctl::tr("address"), Ctl::tr("new address"),
                             Ctl::tr("result")};
    const auto cellsOf = [](const ResultRow& r) {
        return std::array<QString, 4>{QString::number(r.row), r.address, r.newAddress,
                                      site::fileWord(r.outcome.result)};
    };
    int widths[4];
    for (int c = 0; c < 4; ++c)
        widths[c] = terminalCells(header[c]);
    for (const ResultRow& r : rows) {
        const std::array<QString, 4> cells = cellsOf(r);
        for (int c = 0; c < 4; ++c)
            widths[c] = std::min(std::max(widths[c], terminalCells(cells[c])), 40);
    }
    const auto line = [&](const std::array<QString, 4>& cells, const QString& detail) {
        QString text;
        for (int c = 0; c < 4; ++c)
            text += padded(cells[c], widths[c]) + u' ';
        return text + detail;
    };
    sayOut(line({header[0], header[1], header[2], header[3]}, Ctl::tr("detail")));
    for (const ResultRow& r : rows)
        sayOut(line(cellsOf(r), r.outcome.detail));
    const FileWrite written = site::writeResults(results, rows, names);
    const site::ResultCounts counts = site::countsOf(rows);
    sayOut(QString());
    using site::RowResult;
    // The results that only some runs have are counted when they occur.
    QString others;
    for (const auto& [count, result] :
         {std::pair{counts.stopped, RowResult::Stopped},
          std::pair{counts.newAddressAnswered, RowResult::NewAddressAnswered}})
        if (count > 0) others += QStringLiteral(", %1 %2").arg(count).arg(site::fileWord(result));
    const QString summary = Ctl::tr("%1 screens: %2 %3, %4 %5, %6 %7, %8 %9%10; %11 s")
                                .arg(rows.size())
                                .arg(counts.confirmed)
                                .arg(site::fileWord(RowResult::Confirmed))
                                .arg(counts.sent)
                                .arg(site::fileWord(RowResult::Sent))
                                .arg(counts.noReply)
                                .arg(site::fileWord(RowResult::NoReply))
                                .arg(counts.notSent)
                                .arg(site::fileWord(RowResult::NotSent))
                                .arg(others)
                                .arg(double(ms) / 1000.0, 0, 'f', 1);
    // The results file is named only when it holds them.
    sayOut(written.ok
               ? Ctl::tr("%1; results in %2").arg(summary, results)
               : Ctl::tr("%1; no results file (%2 could not be written)").arg(summary, results));
    if (stop.stopped())
        sayErr(Ctl::tr("winscreenctl site: %1; %2 row(s) not sent")
                   .arg(stop.words)
                   .arg(counts.notSent));
    if (!written.ok)
        sayErr(Ctl::tr("winscreenctl site: cannot write %1: %2").arg(results, written.reason));
    if (stop.stopped()) return exitStatusOf(stop);
    if (!written.ok) return Failed;
    return counts.noReply > 0 || counts.newAddressAnswered > 0 ? NoAnswer : Done;
}

} // namespace

int runSite(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Ctl::tr("Sets up a hall's screens from a sheet (an .xlsx or .ods workbook, or CSV or "
                "tab-separated text as a spreadsheet saves it: UTF-8, GB18030/GBK or UTF-16; a "
                "header row naming the columns, each by its option name or by the window's caption "
                "for it, such as 原屏地址 or 新屏地址(001-254)：). Each row "
                "is a screen: parameters (waiting for its confirmation), glyph, test texts. "
                "Columns: ") +
        site::sheetColumnNames().join(QStringLiteral(", ")) +
        Ctl::tr(
            ". Only address is needed; new-address sends the parameters; window with glyph-kind "
            "uploads the glyph from --folder. Results go to <sheet>.results.csv, each row "
            "confirmed, sent, "
            "no reply, not sent, stopped or answered at new address. Exit status 0 when no row "
            "lacks a reply, 3 when one does, 4 "
            "when the "
            "port went away, 130 or 143 when interrupted (results written in each case)."));
    parser.addPositionalArgument(QStringLiteral("SHEET"),
                                 Ctl::tr("The site sheet (.csv, .txt, .xlsx or .ods)."));
    addLineOptions(parser);
    parser.addOption(
        {QStringLiteral("folder"),
         Ctl::tr("The glyph folder (default WinNoPic, then the user's and the installed glyphs)."),
         QStringLiteral("DIR"), QStringLiteral("WinNoPic")});
    parser.addOption(
        {QStringLiteral("sheet"),
         Ctl::tr("The sheet of an .xlsx or .ods workbook to read (default the first)."),
         QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("results"),
                      Ctl::tr("Where the results go (default <sheet>.results.csv); FILE.xlsx "
                              "writes a workbook, the results coloured."),
                      QStringLiteral("FILE")});
    addWaitOptions(parser);
    return runCommand("site", parser, arguments, [&] {
        if (parser.positionalArguments().size() != 1)
            throw Refusal{Ctl::tr("one sheet, please: winscreenctl site SHEET.csv --port P")};
        const QString sheet = parser.positionalArguments().front();
        site::Sheet read =
            site::readSheet(sheet, glyphFolders(parser), parser.value(QStringLiteral("sheet")));
        if (parser.isSet(QStringLiteral("verbose")))
            sayErr(Ctl::tr("winscreenctl site: %1: %2").arg(sheet, read.formWords()));
        site::RunOptions options{sessionOptions(parser), waitOptions(parser),
                                 parser.value(QStringLiteral("port")), Session::Signals::Watched};
        QElapsedTimer total;
        total.start();
        site::SiteRun run(options, [](const site::Screen& s, const site::RowOutcome& o) {
            sayOut(Ctl::tr("row %1: screen %2: %3 (%4)")
                       .arg(s.row)
                       .arg(s.address, site::fileWord(o.result), o.detail));
        });
        const site::RunResults ran = run.run(sheet, read.screens);
        if (options.session.dryRun) return Done;
        const QString results = parser.isSet(QStringLiteral("results"))
                                    ? parser.value(QStringLiteral("results"))
                                    : site::resultsPathOf(sheet);
        return report(results, site::resultsOf(read.screens, ran.rows), site::resultHeaderOf(read),
                      ran.stop, total.elapsed());
    });
}

int runTemplate(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "Writes a sheet to start a hall from: every column headed (in Chinese, as the window "
        "captions the values, or with the option names), a note on each header, an example row "
        "that runs as it stands, and in an .xlsx workbook what each column takes (numbers in "
        "range, drop-down lists, the texts' length) with the header kept in view. A file that is "
        "there already is never replaced."));
    parser.addPositionalArgument(QStringLiteral("FILE"), Ctl::tr("FILE.xlsx or FILE.csv."));
    parser.addOption({QStringLiteral("lang"),
                      Ctl::tr("The headers' language: zh (the default) or en."),
                      QStringLiteral("zh|en"), QStringLiteral("zh")});
    return runCommand("template", parser, arguments, [&] {
        if (parser.positionalArguments().size() != 1)
            throw Refusal{Ctl::tr("one file, please: winscreenctl template hall.xlsx")};
        const QString lang = parser.value(QStringLiteral("lang"));
        if (lang != QLatin1String("zh") && lang != QLatin1String("en"))
            throw Refusal{Ctl::tr("--lang: zh or en, not '%1'").arg(lang)};
        const QString path = parser.positionalArguments().front();
        if (const QString fault = site::templatePathFault(path); !fault.isEmpty())
            throw Refusal{fault};
        const FileWrite written = site::writeTemplate(path, lang == QLatin1String("en")
                                                                ? site::TemplateLanguage::English
                                                                : site::TemplateLanguage::Chinese);
        if (!written.ok) {
            sayErr(Ctl::tr("winscreenctl template: cannot write %1: %2").arg(path, written.reason));
            return Failed;
        }
        sayOut(Ctl::tr("template written: %1").arg(path));
        return Done;
    });
}

} // namespace winscreen::ctl
