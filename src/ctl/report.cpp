// winscreenctl report: a run's handover report, as a PDF or a workbook,
// made from the record.

#include "report/report.h"
#include "ctl/commands.h"
#include "ctl/frame.h"

#include <QFileInfo>

namespace winscreen::ctl {

// Declares the report command's options and hands runCommand a body that turns one recorded run
// into a file. The body checks its arguments first and then looks for the record, so bad input is
// refused before the record is opened. The run's facts and its rows are fetched in one call on the
// record's writer; reportOf combines them with the options and writeReport puts the result in the
// file. Bad input and a record that cannot be read are thrown as a Refusal, while a report that
// cannot be written is told on standard error and returns Failed.
int runReport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "Writes the handover report of a hall run kept in the record, for the customer to "
        "sign: the site, the run and its counts, the rows that did not confirm and what to do "
        "about each, every row, and a signature block; a PDF (A4) or a workbook. RUN is a "
        "run's number from 'winscreenctl record', or last."));
    parser.addPositionalArgument(QStringLiteral("RUN"), Ctl::tr("A run's number, or last."));
    addRecordOption(parser);
    parser.addOption({QStringLiteral("out"), Ctl::tr("The report: FILE.pdf or FILE.xlsx."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("lang"),
                      Ctl::tr("The report's language: zh or en (default: the sheet's)."),
                      QStringLiteral("zh|en")});
    parser.addOption({QStringLiteral("site"),
                      Ctl::tr("The site's name (default: the sheet's name)."),
                      QStringLiteral("NAME")});
    parser.addOption(
        {QStringLiteral("customer"), Ctl::tr("The customer's name."), QStringLiteral("NAME")});
    return runCommand("report", parser, arguments, [&] {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1)
            throw Refusal{Ctl::tr("winscreenctl report RUN --out FILE.pdf|FILE.xlsx")};
        const QString out = parser.value(QStringLiteral("out"));
        if (out.isEmpty())
            throw Refusal{Ctl::tr("--out FILE.pdf or --out FILE.xlsx: where the report goes")};
        // Only the ending is looked at, in upper or lower case: hall.PDF passes, hall.pdf.txt does
        // not.
        if (!out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) &&
            !out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            throw Refusal{Ctl::tr("--out %1: a report is a .pdf or an .xlsx file").arg(out)};
        report::ReportOptions options;
        // Without --lang the language stays as ReportOptions sets it. The comparison is exact, so
        // ZH is refused.
        if (parser.isSet(QStringLiteral("lang"))) {
            const QString lang = parser.value(QStringLiteral("lang"));
            if (lang == QLatin1String("zh"))
                options.language = Language::Chinese;
            else if (lang == QLatin1String("en"))
                options.language = Language::English;
            else
                throw Refusal{Ctl::tr("--lang %1: zh or en").arg(lang)};
        }
        options.site = parser.value(QStringLiteral("site")).trimmed();
        options.customer = parser.value(QStringLiteral("customer")).trimmed();

        // For last this stays 0 until the record call below fills it in; a typed number must be
        // above 0.
        qint64 runId = 0;
        const bool last = args[0] == QLatin1String("last");
        if (!last) {
            bool ok = false;
            runId = args[0].toLongLong(&ok);
            // toLongLong clears ok for text such as 12a and for a number too large for 64 bits; 0
            // and -3 do convert, and the second test refuses them.
            if (!ok || runId <= 0)
                throw Refusal{
                    Ctl::tr("'%1' is no run: a run's number from 'winscreenctl record', or last")
                        .arg(args[0])};
        }
        const QString recordPath = recordPathOf(parser);
        // A report reads the record: it never begins one.
        if (!QFileInfo::exists(recordPath))
            throw Refusal{Ctl::tr("no run in the record %1").arg(recordPath)};
        const auto writer = openRecord(parser, "report");
        // runId is captured by reference, so the number found for last is the one whose facts and
        // rows are then read in this same call.
        const auto [run, rows] = writer->call([&](record::Record* r, const QString&) {
            if (last) {
                const Outcome<QList<record::RunFacts>> runs = r->runs(1);
                if (!runs) throw Refusal{runs.reason()};
                if (runs->isEmpty())
                    throw Refusal{Ctl::tr("no run in the record %1").arg(r->path())};
                runId = runs->first().id;
            }
            // Two layers to unwrap: the Outcome is false when the read itself failed, and the
            // optional inside it is empty when the read went well but no run has this number.
            const Outcome<std::optional<record::RunFacts>> found = r->run(runId);
            if (!found) throw Refusal{found.reason()};
            if (!*found)
                throw Refusal{Ctl::tr("the record %1 has no run %2").arg(r->path()).arg(runId)};
            const Outcome<QList<record::RowFacts>> kept = r->rowsOf(runId);
            if (!kept) throw Refusal{kept.reason()};
            return std::pair{**found, *kept};
        });
        const report::Report made = report::reportOf(run, rows, options);
        if (const FileWrite written = report::writeReport(out, made); !written.ok) {
            sayErr(Ctl::tr("winscreenctl report: cannot write %1: %2").arg(out, written.reason));
            return Failed;
        }
        sayOut(Ctl::tr("written: %1 (run %2, %3 rows)").arg(out).arg(run.id).arg(rows.size()));
        return Done;
    });
}

} // namespace winscreen::ctl
