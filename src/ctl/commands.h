#pragma once
// winscreenctl's commands on the screens and the radio module.

#include "record/recordwriter.h"

#include <QCommandLineParser>
#include <QStringList>

#include <memory>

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
int runRecord(const QStringList& arguments);
int runReport(const QStringList& arguments);
int runEdit(const QStringList& arguments);

// --record FILE: the record of hall runs.
void addRecordOption(QCommandLineParser& parser);
// The record --record names, else the user's.
QString recordPathOf(const QCommandLineParser& parser);
// The record --record names (or the user's), opened; throws Refusal when it
// cannot be (held by another program past the wait, of a later version);
// a damaged one set aside is said on standard error.
std::shared_ptr<record::RecordWriter> openRecord(const QCommandLineParser& parser,
                                                 const char* command);

} // namespace winscreen::ctl
