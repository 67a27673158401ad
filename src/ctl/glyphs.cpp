/*
 * Turns a range of window numbers and a list of glyph kinds into the upload's text files and, on
 * request, one PNG that shows the same glyphs. runGlyphs gives runCommand its parser and a lambda;
 * the lambda checks the numbers, kinds and layout, loads the fonts and makes the folder before it
 * writes. A glyph goes from GlyphMaker::draw through packGlyph and glyphFileText to replaceFile.
 * The contact sheet comes last and is drawn from the same GlyphMaker, so it shows dots before
 * packing. Bad options leave as a Refusal; a font, folder or write failure returns through failed.
 */
#include "ctl/glyphs.h"

#include "ctl/commands.h"
#include "ctl/frame.h"
#include "ctl/glyphgen.h"
#include "files/safefile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

namespace winscreen::ctl {

namespace {

// A file that could not be made: said on standard error, exit status 1.
int failed(const QString& message) {
    sayErr(QStringLiteral("winscreenctl glyphs: %1").arg(message));
    return Failed;
}

// A text that is no number gives n = 0, which is itself a valid window number, so ok has to be
// tested as well as the range.
std::optional<int> windowNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok && n >= 0 && n <= 255 ? std::optional<int>(n) : std::nullopt;
}

// The contact sheet: every glyph enlarged as LED dots, labelled by number and kind.
QImage contactSheet(const GlyphMaker& maker, const QList<int>& kinds, int from, int to) {
    constexpr int Pitch = 4; // screen pixels a dot: a 3 x 3 LED and a dark line
    constexpr int Columns = 15;
    constexpr int LabelHeight = 16;
    constexpr int Heading = 24;
    constexpr int Margin = 8;
    const int count = to - from + 1;
    // Rounds up, so a part-filled last row still gets its space: 150 glyphs take (150 + 14) / 15 =
    // 10 rows, 151 take 11.
    const int rowsPerKind = (count + Columns - 1) / Columns;
    // The 12 extra pixels part neighbouring glyphs: kind 0 takes 16 * 4 + 12 = 76 pixels, kinds 2
    // and 3 take 32 * 4 + 12 = 140.
    auto cellOf = [&](int kind) { return glyphSide(kind) * Pitch + 12; };
    int width = 0, height = Margin;
    for (int kind : kinds) {
        // The widest kind sets the width for all, while the heights add up because the kinds stand
        // one below the other. Kind 0 alone gives 15 * 76 + 16 = 1156 pixels.
        width = std::max(width, Columns * cellOf(kind) + 2 * Margin);
        height += Heading + rowsPerKind * (cellOf(kind) + LabelHeight);
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(24, 24, 24));
    const QRgb text = qRgb(230, 230, 230), lit = qRgb(255, 48, 48), unlit = qRgb(64, 24, 24);
    // Drops pixels outside the sheet: a label is as wide as its text and is not measured first,
    // and setPixel must not be given a point outside the image.
    auto plot = [&](int x, int y, QRgb colour) {
        if (x >= 0 && y >= 0 && x < sheet.width() && y < sheet.height())
            sheet.setPixel(x, y, colour);
    };
    static const char* const KindNames[] = {"0: 16 x 16 dots", "1: 24 x 24 dots",
                                            "2: 32 x 32 dots, round", "3: 32 x 32 dots, square"};
    int top = Margin;
    for (int kind : kinds) {
        maker.label(QStringLiteral("kind %1").arg(QLatin1String(KindNames[kind])), Margin, top + 4,
                    [&](int x, int y) { plot(x, y, text); });
        top += Heading;
        const int side = glyphSide(kind), cell = cellOf(kind);
        for (int i = 0; i < count; ++i) {
            const int n = from + i;
            // Fills row by row from the left: i = 17 lands in column 2 of row 1.
            const int cx = Margin + (i % Columns) * cell,
                      cy = top + (i / Columns) * (cell + LabelHeight);
            const GlyphBitmap g = maker.draw(kind, n);
            // Dot (2, 1) covers x from cx + 8 to cx + 10 and y from cy + 4 to cy + 6; the fourth
            // pixel each way keeps the background colour as the dark line. Unlit dots are drawn
            // too, so the whole grid can be seen.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    for (int py = 0; py < Pitch - 1; ++py)
                        for (int px = 0; px < Pitch - 1; ++px)
                            plot(cx + x * Pitch + px, cy + y * Pitch + py,
                                 g.dot(x, y) ? lit : unlit);
            maker.label(QString::number(n), cx, cy + side * Pitch + 3,
                        [&](int x, int y) { plot(x, y, text); });
        }
        // Together with the heading this must equal what the first pass added to height for the
        // kind.
        top += rowsPerKind * (cell + LabelHeight);
    }
    return sheet;
}

} // namespace

int runGlyphs(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Ctl::tr(
        "Writes the window-number glyph files that \"发送窗口数据\" uploads: for each number and "
        "kind, "
        "W16-<n>.Txt (kind 0, 16 x 16 dots), W24-<n>.Txt (kind 1, 24 x 24), W32-<n>Y.Txt (kind 2, "
        "32 x 32, the number in a circle) or W32-<n>F.Txt (kind 3, 32 x 32 in a square frame). "
        "Digits come from the Terminus bitmap font (xfonts-terminus); an existing file is kept "
        "unless --force is given."));
    const QCommandLineOption out(
        QStringLiteral("out"),
        Ctl::tr("The folder to write into (made when missing), e.g. WinNoPic."),
        QStringLiteral("DIR"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  Ctl::tr("The first window number, 0-255 (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption to(QStringLiteral("to"),
                                Ctl::tr("The last window number, 0-255 (default 150)."),
                                QStringLiteral("N"), QStringLiteral("150"));
    const QCommandLineOption kinds(
        QStringLiteral("kinds"), Ctl::tr("The glyph kinds, a comma list of 0-3 (default 0,1,2,3)."),
        QStringLiteral("LIST"), QStringLiteral("0,1,2,3"));
    const QCommandLineOption layout(QStringLiteral("layout"),
                                    Ctl::tr("How the screens take a glyph's bytes: rows-msb "
                                            "(default), rows-lsb, columns-msb or columns-lsb."),
                                    QStringLiteral("L"), QStringLiteral("rows-msb"));
    const QCommandLineOption sheet(
        QStringLiteral("sheet"),
        Ctl::tr("Also draw every glyph into this PNG, to check them by eye."),
        QStringLiteral("PNG"));
    const QCommandLineOption force(QStringLiteral("force"), Ctl::tr("Overwrite files that exist."));
    const QCommandLineOption fonts(
        QStringLiteral("font-dir"),
        Ctl::tr("Where the PCF fonts are (default %1).").arg(DefaultFontFolder),
        QStringLiteral("DIR"), DefaultFontFolder);
    parser.addOptions({out, from, to, kinds, layout, sheet, force, fonts});
    // The option values are read only inside the lambda, after runCommand has been given the
    // parser and the arguments.
    return runCommand("glyphs", parser, arguments, [&] {
        if (!parser.isSet(out)) throw Refusal{Ctl::tr("--out DIR is required")};
        if (parser.value(out).isEmpty())
            throw Refusal{Ctl::tr("--out: empty; name a folder, e.g. WinNoPic")};
        const std::optional<int> first = windowNumber(parser.value(from));
        const std::optional<int> last = windowNumber(parser.value(to));
        if (!first)
            throw Refusal{Ctl::tr("--from must be a window number from 0 to 255, not '%1'")
                              .arg(parser.value(from))};
        if (!last)
            throw Refusal{Ctl::tr("--to must be a window number from 0 to 255, not '%1'")
                              .arg(parser.value(to))};
        if (*first > *last)
            throw Refusal{Ctl::tr("--from %1 is past --to %2").arg(*first).arg(*last)};
        // Keeps the order given and drops repeats, so "2,0,2" gives 2, 0 and no file is handled
        // twice. An empty piece, as in "0,,1", fails on its size before t[0] is looked at.
        QList<int> kindList;
        for (const QString& k : parser.value(kinds).split(u',')) {
            const QString t = k.trimmed();
            if (t.size() != 1 || t[0] < u'0' || t[0] > u'3')
                throw Refusal{Ctl::tr("--kinds takes 0, 1, 2 and 3 separated by commas, not '%1'")
                                  .arg(parser.value(kinds))};
            if (!kindList.contains(t[0].unicode() - u'0')) kindList << t[0].unicode() - u'0';
        }
        const std::optional<GlyphLayout> packing = layoutOfName(parser.value(layout));
        if (!packing)
            throw Refusal{
                Ctl::tr("--layout takes rows-msb, rows-lsb, columns-msb or columns-lsb, not '%1'")
                    .arg(parser.value(layout))};

        // Loaded before the folder is made, so a missing font leaves no empty folder behind.
        const Outcome<GlyphMaker> maker = GlyphMaker::load(parser.value(fonts));
        if (!maker) return failed(maker.reason());

        const QString folder = parser.value(out);
        const QFileInfo folderInfo(folder);
        if (folderInfo.exists() && !folderInfo.isDir())
            throw Refusal{Ctl::tr("%1 is there and is not a folder").arg(folder)};
        // mkpath also succeeds when the folder is already there, and makes missing parents.
        if (!QDir().mkpath(folder)) return failed(Ctl::tr("cannot make the folder %1").arg(folder));

        int wrote = 0, kept = 0;
        for (int kind : kindList) {
            QStringList keptNames;
            int wroteHere = 0;
            for (int n = *first; n <= *last; ++n) {
                const QString name = glyphFileName(kind, n);
                const QString path = QDir(folder).filePath(name);
                // Only the name is checked: a kept file is not read, so it may hold another layout
                // or font than this run would write.
                if (QFileInfo::exists(path) && !parser.isSet(force)) {
                    keptNames << name;
                    continue;
                }
                // Each file whole or not at all: written beside, then renamed.
                const FileWrite w = replaceFile(
                    path, glyphFileText(packGlyph(maker->draw(kind, n), *packing)), WriteOptions{});
                // Stops the whole command at the first failure. Files already written stay, and
                // the count covers this kind only, since earlier kinds have had their own line.
                if (!w.ok) {
                    sayOut(Ctl::tr("kind %1: wrote %2 files before the failure")
                               .arg(kind)
                               .arg(wroteHere));
                    return failed(Ctl::tr("cannot write %1: %2").arg(path, w.reason));
                }
                ++wroteHere;
            }
            // One number gives one name, a range gives its two ends, such as "W16-1.Txt ..
            // W16-150.Txt".
            const QString files =
                glyphFileName(kind, *first) +
                (*first == *last ? QString() : QStringLiteral(" .. ") + glyphFileName(kind, *last));
            sayOut(keptNames.isEmpty()
                       ? Ctl::tr("kind %1 (%2): wrote %3 files").arg(kind).arg(files).arg(wroteHere)
                       : Ctl::tr("kind %1 (%2): wrote %3 files, kept %4 that were there (--force "
                                 "overwrites): %5")
                             .arg(kind)
                             .arg(files)
                             .arg(wroteHere)
                             .arg(keptNames.size())
                             .arg(keptNames.join(u' ')));
            wrote += wroteHere;
            kept += static_cast<int>(keptNames.size());
        }
        // The folder and the layout go in with one arg call, so a "%4" inside the folder's name is
        // not taken for a place to fill.
        sayOut(Ctl::tr("%1 glyph files written and %2 kept in %3, layout %4")
                   .arg(wrote)
                   .arg(kept)
                   .arg(QDir(folder).absolutePath(), layoutName(*packing)));

        if (parser.isSet(sheet)) {
            // The PNG is encoded in memory first, so an encoding failure never touches the file,
            // and replaceFile gets the finished bytes. The glyph files are already on disk by then
            // and stay if this step fails.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!contactSheet(*maker, kindList, *first, *last).save(&buffer, "PNG"))
                return failed(Ctl::tr("cannot draw the contact sheet"));
            const FileWrite w = replaceFile(parser.value(sheet), png, WriteOptions{});
            if (!w.ok)
                return failed(Ctl::tr("cannot write %1: %2").arg(parser.value(sheet), w.reason));
            sayOut(Ctl::tr("contact sheet: %1").arg(parser.value(sheet)));
        }
        return Done;
    });
}

} // namespace winscreen::ctl
