#pragma once
// A sheet to start a hall from: every column headed in the language asked
// for, a note on each header (what the value is, its range and default), an
// example row that runs as it stands, and in a workbook what each column
// takes (whole numbers in range, the window's lists as drop-downs, the texts'
// length) with the header kept in view.

#include "files/safefile.h"

#include <QString>
#include <QStringList>

namespace winscreen::site {

enum class TemplateLanguage { Chinese, English };

// Writes the template to path: .xlsx a workbook, .csv UTF-8 text with a
// byte-order mark (a CSV has no notes nor lists: its header and example
// row). Any other name is refused with the reason; a file already there is
// never replaced.
FileWrite writeTemplate(const QString& path, TemplateLanguage language);
// Whether a sheet's only row may be the template's example left as it was
// written: the header (by option names) holds every column of the template
// and each cell is the example's. Running it changes the screen at address 1.
bool isTemplateExample(const QStringList& header, const QStringList& cells);
// Why a template cannot go to path (its name, a file there); empty when it can.
QString templatePathFault(const QString& path);

} // namespace winscreen::site
