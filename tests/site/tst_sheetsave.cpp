// A mended sheet saved back as the operator's own file: its owner, group,
// mode, ACL, attributes and names kept, as root and as an ordinary user; a
// read-only one refused; backups that never lose the file as it was; nothing
// written that would not read back; another program's save never lost; a
// killed save's leftovers removed; a sheet open in LibreOffice named.
// Through `winscreenctl edit`, the same save the hall window makes.

#include "files/sheetfile.h"
#include "site/sheetedit.h"
#include "support/ctlrun.h"
#include "support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// A command's standard output, run as root or (through setpriv) as nobody.
QString run(const QString& program, const QStringList& arguments, const QString& as = {}) {
    // Any value of `as` other than "nobody" leaves the command running as the test's own user. For
    // nobody, setpriv sets user and group 65534 and drops the supplementary groups, so no group of
    // the caller's can lend the command a right that an ordinary user would lack.
    QProcess p;
    if (as == QLatin1String("nobody"))
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), program} +
                    arguments);
    else
        p.start(program, arguments);
    // A command that cannot be started ends up here too, as waitForFinished then returns false.
    // The words returned match none of the results the tests expect, so the failure shows in the
    // comparison.
    if (!p.waitForFinished(60000)) return QStringLiteral("<did not end>");
    // Error output is joined to standard output and a non-zero exit code is added at the end.
    // Comparing the result with an empty QString() therefore checks two things at once: the
    // command succeeded and it said nothing.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed() +
           (p.exitCode() != 0 ? QStringLiteral(" <exit %1>").arg(p.exitCode()) : QString());
}

// Owner, group, mode and link count, as stat prints them.
QString identity(const QString& path) {
    // The inode number comes last, after the link count, as in "nobody:nogroup 640 1 5123". A
    // caller that allows a new inode cuts that fourth field off; one that needs two names to be
    // the same file compares the whole text.
    return run(QStringLiteral("stat"),
               {QStringLiteral("-c"), QStringLiteral("%U:%G %a %h %i"), path});
}

// -c leaves out the heading that names the file and its owner, so the entries of two different
// files can be compared as text.
QString acl(const QString& path) {
    return run(QStringLiteral("getfacl"), {QStringLiteral("-c"), QStringLiteral("-p"), path});
}

// Prints "none" when the attribute cannot be read, so a sheet that never had one gives the same
// answer before and after a save.
QString attribute(const QString& path) {
    return run(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import os, sys\n"
                               "try: print(os.getxattr(sys.argv[1], 'user.site').decode())\n"
                               "except OSError: print('none')"),
                path});
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
// failed stat gives 0, which looks like a file without permissions, so a caller must check by
// other means that the file exists.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The tests count in two ways. On the command line and in messages rows are the spreadsheet's,
// with the header as row 1; in CheckedSheet they are indexes from 0 after the header. Address 2 is
// thus row 3 and rows[1], and its new-address is cell index 1.
const QByteArray Hall = "address,new-address,upper-stored\n1,11,业务一\n2,12,业务二\n";
// Hall with one cell changed, row 3's new-address from 12 to 13: the bytes a save of that one edit
// has to produce.
const QByteArray Mended = "address,new-address,upper-stored\n1,11,业务一\n2,13,业务二\n";

// Edits row 3 of hall.csv; `cells` holds column=value arguments. The sheet is named without its
// folder, so `folder` decides which file is meant. Here any non-empty `as` means nobody.
CtlRun edit(const QString& folder, const QStringList& cells, const QString& as = {}) {
    const QStringList arguments = QStringList{QStringLiteral("edit"), QStringLiteral("hall.csv"),
                                              QStringLiteral("--row"), QStringLiteral("3")} +
                                  cells;
    if (as.isEmpty()) return winscreenctl(arguments, folder);
    return runProgram(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"),
                                  QStringLiteral(WINSCREENCTL_PATH)} +
                          arguments,
                      folder);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// that the slot of the same name is run with, once per row. The class has no fields and each test
// makes its own temporary folder, so the tests can run singly or in any order.
class TestSheetSave : public QObject {
    Q_OBJECT
private slots:
    void identityKept_data();
    void identityKept();
    void readOnlyRefused();
    void backupsNeverLost();
    void nothingWrittenThatDoesNotReadBack();
    void anotherProgramsSaveKept();
    void leftoversOfAKilledSave();
    void openInLibreOfficeNamed();
    void readsWhatSpreadsheetsWrite_data();
    void readsWhatSpreadsheetsWrite();
    void whatSurroundsACellKept();
    void editsUnderAMergeRefused_data();
    void editsUnderAMergeRefused();
};

void TestSheetSave::identityKept_data() {
    // Each case on a sheet as LibreOffice or openpyxl saved it (the fixtures).
    QTest::addColumn<QString>("fixture");
    // Handed to chown as it stands, so it must be in chown's user:group form.
    QTest::addColumn<QString>("owner"); // user:group of the sheet
    // Octal digits for chmod. An ACL set afterwards can change what stat shows, so the test
    // compares with the mode it measures before the save, not with this column.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("as"); // who saves: root, or nobody
    QTest::addColumn<bool>("aclAndAttribute");
    // Gives the sheet a second name in the same folder. A save that put a new file in the sheet's
    // place would leave that other name on the old contents.
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("another user's sheet, saved by root (LibreOffice .xlsx)")
        << "lo-hall.xlsx"
        << "nobody:nogroup"
        << "640"
        << "root" << false << false;
    QTest::newRow("an ACL and an attribute (LibreOffice .ods)") << "lo-hall.ods"
                                                                << "root:root"
                                                                << "640"
                                                                << "root" << true << false;
    QTest::newRow("a hard link (LibreOffice .xlsx, Chinese headers)") << "lo-hall-zh.xlsx"
                                                                      << "root:root"
                                                                      << "644"
                                                                      << "root" << false << true;
    // Here nobody may write through the group alone. A new file made by nobody would belong to
    // nobody, and an ordinary user cannot give a file to root, so this row fails if the save swaps
    // in a file of its own.
    QTest::newRow("root's sheet a group may write, saved by a member (LibreOffice GB18030 CSV)")
        << "lo-hall-gb18030.csv"
        << "root:nogroup"
        << "664"
        << "nobody" << false << false;
    // With the ACL on top of mode 600 this row also checks that a user without root's rights can
    // carry over the ACL and the attribute of a file that is their own.
    QTest::newRow("an ordinary user's own private sheet (LibreOffice .ods, Chinese headers)")
        << "lo-hall-zh.ods"
        << "nobody:nogroup"
        << "600"
        << "nobody" << true << false;
    QTest::newRow("an ordinary user's own sheet with a hard link (openpyxl CSV)")
        << "py-hall-utf8bom.csv"
        << "nobody:nogroup"
        << "644"
        << "nobody" << false << true;
}

void TestSheetSave::identityKept() {
    QFETCH(QString, fixture);
    QFETCH(QString, owner);
    QFETCH(QString, mode);
    QFETCH(QString, as);
    QFETCH(bool, aclAndAttribute);
    QFETCH(bool, hardLink);
    // Giving a file to another user and switching to nobody both need root, so without it the rows
    // could not even be set up.
    if (::geteuid() != 0) QSKIP("owners are given and taken as root (CI runs as root)");
    QTemporaryDir dir;
    // QTemporaryDir makes a folder that its owner alone may enter. Without this, nobody could
    // neither reach the sheet nor make the backup beside it.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0); // nobody may write
    const QString extension = QFileInfo(fixture).suffix();
    const QString name = QStringLiteral("hall.") + extension;
    const QString sheet = dir.filePath(name);
    const QByteArray original = readFile(QStringLiteral(SHEET_FIXTURES "/") + fixture);
    // The check for empty bytes stops a fixture that could not be read from turning the later
    // comparisons into comparisons of nothing. Work is done on a copy, so the fixture stays as the
    // reference.
    QVERIFY(!original.isEmpty() && writeFile(sheet, original));
    QCOMPARE(run(QStringLiteral("chown"), {owner, sheet}), QString());
    QCOMPARE(run(QStringLiteral("chmod"), {mode, sheet}), QString());
    if (aclAndAttribute) {
        // Comes after chmod on purpose: once a file has an ACL, chmod on the group digits changes
        // the ACL's mask instead of the owning group's entry.
        QCOMPARE(run(QStringLiteral("setfacl"),
                     {QStringLiteral("-m"), QStringLiteral("u:daemon:r"), sheet}),
                 QString());
        // The attribute is written as nobody when the sheet is nobody's, otherwise as the test's
        // own user, so it is set by the sheet's owner in both rows that ask for it.
        QCOMPARE(
            run(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral(
                     "import os, sys; os.setxattr(sys.argv[1], 'user.site', b'bank hall 3')"),
                 sheet},
                owner.startsWith(QLatin1String("nobody")) ? QStringLiteral("nobody") : QString()),
            QString());
    }
    const QString other = dir.filePath(QStringLiteral("plan.") + extension);
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(sheet).constData(),
                       QFile::encodeName(other).constData()) == 0);
    // Measured after all the setting up, as the steps above affect it. Mode 600 with u:daemon:r
    // reads as 640, because stat shows the ACL's mask in the group digit, and a hard link raises
    // the link count to 2.
    const QString before = identity(sheet), aclBefore = acl(sheet),
                  attributeBefore = attribute(sheet);
    // The helper edit() has hall.csv built in, while the extension here follows the fixture, so
    // the arguments are spelled out.
    const QStringList arguments{QStringLiteral("edit"), name, QStringLiteral("--row"),
                                QStringLiteral("3"), QStringLiteral("new-address=13")};
    const CtlRun r =
        as == QLatin1String("nobody")
            ? runProgram(
                  QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral(WINSCREENCTL_PATH)} +
                      arguments,
                  dir.path())
            : winscreenctl(arguments, dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    // The cell changed, every other as it was.
    const site::CheckedSheet was =
        site::checkSheet(QStringLiteral(SHEET_FIXTURES "/") + fixture, {});
    // The reference is read from the fixture and not from the copy, which has been changed by now.
    // Both go through the same reader, so formats as different as .ods and GB18030 text are
    // compared cell by cell.
    const site::CheckedSheet now = site::checkSheet(sheet, {});
    QCOMPARE(now.rows.size(), was.rows.size());
    for (qsizetype i = 0; i < was.rows.size(); ++i) {
        QStringList expected = was.rows[i].cells;
        // `row` is the spreadsheet's number, so 3 matches the --row argument. The header has to
        // hold "new-address" for the sheets with Chinese headers too, as indexOf would otherwise
        // give -1, which is no valid index.
        if (was.rows[i].row == 3)
            expected[int(was.header.indexOf(QStringLiteral("new-address")))] = QStringLiteral("13");
        QCOMPARE(now.rows[i].cells, expected);
    }
    // The same file but for its bytes: owner, group, mode, links; its ACL and attribute.
    const QString after = identity(sheet);
    // Fields 0 to 2 are owner with group, mode and link count. The inode is left out, so a save
    // may either write into the file or put another in its place, as long as these three come out
    // the same.
    QCOMPARE(after.section(u' ', 0, 2), before.section(u' ', 0, 2));
    QCOMPARE(acl(sheet), aclBefore);
    QCOMPARE(attribute(sheet), attributeBefore);
    if (hardLink) {
        QCOMPARE(readFile(other), readFile(sheet)); // every name sees the change
        // Compared whole, inode included: equal contents could also come from two separate files,
        // but an equal inode means both names still lead to one file.
        QCOMPARE(identity(other), after);
    }
    // The backup holds the file as it was, no more readable than the sheet.
    const QString backup = dir.filePath(QStringLiteral("hall.bak.") + extension);
    // This has to come before the mode check, because modeOf gives 0 for a missing file and 0
    // would pass there.
    QCOMPARE(readFile(backup), original);
    // The backup may have no permission bit that the sheet lacks. For a sheet of 0640, a backup of
    // 0600 leaves 0 and passes, while 0644 leaves 04 and fails. The message prints both modes in
    // octal.
    QVERIFY2(
        (modeOf(backup) & ~modeOf(sheet)) == 0,
        qPrintable(QStringLiteral("%1 %2").arg(modeOf(backup), 0, 8).arg(modeOf(sheet), 0, 8)));
    if (aclAndAttribute && as == QLatin1String("root"))
        QCOMPARE(acl(backup).section(u'\n', 3), aclBefore.section(u'\n', 3));
}

void TestSheetSave::readOnlyRefused() {
    // Refused for every user, root too: the file and its folder as they were.
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("hall.csv"));
    QVERIFY(writeFile(sheet, Hall));
    // Root can write to a file whatever its mode, so when the tests run as root the system itself
    // would let this save through. The refusal has to come from the program looking at the mode.
    QVERIFY(::chmod(QFile::encodeName(sheet).constData(), 0444) == 0);
    const CtlRun r = edit(dir.path(), {QStringLiteral("new-address=13")});
    // The tests here expect exit status 2 wherever an edit is refused and 0 wherever it is saved.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("read-only (mode 0444)")), qPrintable(r.err));
    QCOMPARE(readFile(sheet), Hall);
    QCOMPARE(modeOf(sheet), mode_t(0444));
    // Hidden files are listed as well, so a temporary copy whose name starts with a dot would be
    // noticed, as would a backup made before the refusal.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("hall.csv")});
}

void TestSheetSave::backupsNeverLost() {
    // hall.bak.csv is the operator's own: never written over. Each save keeps
    // the file as it was in a new backup; the first holds the sheet as first opened.
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("hall.csv")), Hall));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("hall.bak.csv")), "the operator's own copy\n"));
    const CtlRun first = edit(dir.path(), {QStringLiteral("new-address=13")});
    QVERIFY2(first.status == 0, qPrintable(first.err));
    // The plain name hall.bak.csv is taken, so numbering starts at 2. The output must give the
    // backup's full path, as that is how the operator learns which name was used.
    QVERIFY2(first.out.contains(QStringLiteral("kept as ") +
                                dir.filePath(QStringLiteral("hall.bak-2.csv"))),
             qPrintable(first.out));
    // At this point the sheet holds Mended. This save therefore puts Mended into hall.bak-3.csv,
    // the next free number, and leaves 14 in the sheet, while hall.bak-2.csv goes on holding Hall.
    const CtlRun second = edit(dir.path(), {QStringLiteral("new-address=14")});
    QVERIFY2(second.status == 0, qPrintable(second.err));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("hall.bak.csv"))),
             QByteArray("the operator's own copy\n"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("hall.bak-2.csv"))), Hall);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("hall.bak-3.csv"))), Mended);
    QVERIFY(readFile(dir.filePath(QStringLiteral("hall.csv"))).contains("2,14,"));
}

void TestSheetSave::nothingWrittenThatDoesNotReadBack() {
    // Bytes that would read back otherwise than the cells shown are never
    // written, and the next save is not blocked by them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hall.csv"));
    QVERIFY(writeFile(path, Hall));
    site::CheckedSheet sheet = site::checkSheet(path, {});
    const Outcome<QStringList> same = site::cellsReadBackOtherwise(sheet, Hall);
    // There are two answers in one: the Outcome tells whether the bytes could be read as a sheet
    // at all, and the list inside it names the cells that would differ. Both must be looked at,
    // since a failed Outcome has no list.
    QVERIFY(same && same->isEmpty());
    // The sheet in memory still has 12 in row 3 and these bytes have 13, so exactly one cell is
    // named, with the value that would be read back.
    const Outcome<QStringList> differ = site::cellsReadBackOtherwise(sheet, Mended);
    QVERIFY(differ);
    QCOMPARE(differ->size(), 1);
    QVERIFY2(differ->front().contains(
                 QStringLiteral("row 3, column new-address (would read back as '13')")),
             qPrintable(differ->front()));
    // The quote opened before 1 is never closed, so the bytes are no readable CSV. That comes back
    // as a failed Outcome and not as a list of differences.
    const Outcome<QStringList> refused =
        site::cellsReadBackOtherwise(sheet, "address,new-address\n\"1,11\n");
    QVERIFY(!refused);
    // A cell set back to the text it was read with is no change.
    site::setCell(sheet, 1, 1, QStringLiteral("13"));
    // changed() compares with the text that was read and does not just note that a cell was set:
    // 12 to 13 is a change, and 13 back to 12 is none.
    QVERIFY(sheet.changed());
    site::setCell(sheet, 1, 1, QStringLiteral("12"));
    QVERIFY(!sheet.changed());
    site::setCell(sheet, 1, 1, QStringLiteral("13"));
    const site::SheetSave saved = site::saveSheet(sheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QCOMPARE(readFile(path), Mended);
    // The same object is saved again without being read anew. The first save must therefore have
    // brought the object's picture of the file up to date, or its own result would be taken for
    // another program's save and refused.
    site::setCell(sheet, 1, 1, QStringLiteral("14"));
    QVERIFY2(site::saveSheet(sheet).ok, "a second save after the first");

    // In a workbook "-0" is kept as the text typed, not a number read back as 0.
    const QString book = dir.filePath(QStringLiteral("hall.xlsx"));
    // openpyxl writes a real workbook with plain cells, where C3 holds the text 'b' that the next
    // command replaces.
    QCOMPARE(run(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active\n"
                      "ws.append(['address', 'new-address', 'upper-stored'])\n"
                      "ws.append([1, 11, 'a']); ws.append([2, 12, 'b'])\nwb.save(sys.argv[1])\n"),
                  book}),
             QString());
    const CtlRun minusZero =
        winscreenctl({QStringLiteral("edit"), QStringLiteral("hall.xlsx"), QStringLiteral("--row"),
                      QStringLiteral("3"), QStringLiteral("upper-stored=-0")},
                     dir.path());
    QVERIFY2(minusZero.status == 0, qPrintable(minusZero.err));
    // value() gives an empty default for a missing row or cell, so a sheet that is read back too
    // short fails the comparison instead of stopping the test program on a bad index.
    QCOMPARE(site::checkSheet(book, {}).rows.value(1).cells.value(2), QStringLiteral("-0"));

    // A cell refused as a date (a number styled as a date) given another
    // number would read back as a date again: refused as it is typed, in the
    // table and from the command line; the same number in a plain cell is taken.
    const QString dated = dir.filePath(QStringLiteral("dated.xlsx"));
    // C3 holds the number 5 and its date format makes the reader take it as a date. C2 holds plain
    // text without such a format and serves as the cell that does accept a number.
    QCOMPARE(run(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active\n"
                                 "ws.append(['address', 'new-address', 'upper-stored'])\n"
                                 "ws.append([1, 11, 'a']); ws.append([2, 12, 5])\n"
                                 "ws['C3'].number_format = 'yyyy-mm-dd'\nwb.save(sys.argv[1])\n"),
                  dated}),
             QString());
    site::CheckedSheet styled = site::checkSheet(dated, {});
    QString why;
    // `refused` is keyed by column name. Reading the sheet succeeds all the same: a bad cell is
    // noted in its row and does not make checkSheet fail.
    QVERIFY(styled.rows.value(1).refused.contains(QStringLiteral("upper-stored")));
    QVERIFY(!site::setCell(styled, 1, 2, QStringLiteral("6"), &why));
    QVERIFY2(why.contains(QStringLiteral("a date or time")), qPrintable(why));
    // A refused setCell must leave the sheet as it was, or a later save would carry the refused
    // text along.
    QVERIFY(!styled.changed());
    QVERIFY(site::setCell(styled, 0, 2, QStringLiteral("5"), &why));
    // `styled` is never saved, so the command finds the workbook just as the script left it. Its
    // refusal is its own and owes nothing to the edits made in memory above.
    const CtlRun typedDate =
        winscreenctl({QStringLiteral("edit"), QStringLiteral("dated.xlsx"), QStringLiteral("--row"),
                      QStringLiteral("3"), QStringLiteral("upper-stored=6")},
                     dir.path());
    QCOMPARE(typedDate.status, 2);
    QVERIFY2(typedDate.err.contains(QStringLiteral("row 3, column upper-stored: it would be read "
                                                   "back as no plain value: a date or time")),
             qPrintable(typedDate.err));
}

void TestSheetSave::anotherProgramsSaveKept() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hall.csv"));
    QVERIFY(writeFile(path, Hall));
    site::CheckedSheet sheet = site::checkSheet(path, {});
    // The order matters: the sheet is read and edited first, and the file changes under it
    // afterwards. The save then has an edit to write and a file that is no longer the one it was
    // read from.
    site::setCell(sheet, 1, 1, QStringLiteral("13"));
    const QByteArray theirs = "address,new-address\n1,21\n";
    QVERIFY(writeFile(path, theirs)); // a spreadsheet saved it meanwhile
    const site::SheetSave saved = site::saveSheet(sheet);
    QVERIFY(!saved.ok);
    QVERIFY2(saved.reason.contains(QStringLiteral("another program")), qPrintable(saved.reason));
    QCOMPARE(readFile(path), theirs);
    // The refusal must come before a backup or temporary copy is left behind, so the folder may
    // hold nothing but the other program's file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("hall.csv")});
    // The replacement itself checks again, at the moment it takes the file's place.
    const SheetFileWrite late =
        replaceSheetFile(path, Mended, QCryptographicHash::hash(Hall, QCryptographicHash::Sha256));
    // The digest passed in is that of Hall, the contents the caller believes are there, while the
    // file holds `theirs`. changedMeanwhile lets a caller tell this case from other failed writes.
    QVERIFY(!late.ok && late.changedMeanwhile);
    QCOMPARE(readFile(path), theirs);
    // A template is never written over a file, even one made after the look
    // for it: the last step itself refuses to replace.
    const FileWrite never = replaceFile(path, Hall, WriteOptions{true, false, true});
    QVERIFY(!never.ok);
    QVERIFY2(never.reason.contains(QStringLiteral("there is a file of that name already")),
             qPrintable(never.reason));
    QCOMPARE(readFile(path), theirs);
    // Looked at again after the two lower-level calls, since each of them could have left a
    // temporary copy of its own when it gave up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("hall.csv")});
}

void TestSheetSave::leftoversOfAKilledSave() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hall.csv"));
    QVERIFY(writeFile(path, Hall));
    // A copy of a process that is gone (no process has that number), and one of this one.
    const QString gone = dir.filePath(QStringLiteral(".hall.csv.winscreen-4194303-a1b2c3"));
    // The process number stands in the name between "winscreen-" and the last dash. Using this
    // test's own number makes the file look like the copy of a save that is still running.
    const QString mine =
        dir.filePath(QStringLiteral(".hall.csv.winscreen-%1-d4e5f6").arg(::getpid()));
    QVERIFY(writeFile(gone, Hall) && writeFile(mine, Hall));
    // The result is the number of files removed. Two names fit the pattern, but one belongs to a
    // living process, so the count is 1; removing that one could take the file from under a save
    // in progress.
    QCOMPARE(removeSaveLeftovers(path), 1);
    QVERIFY(!QFile::exists(gone));
    QVERIFY(QFile::exists(mine));
    // winscreenctl edit looks first.
    QVERIFY(writeFile(gone, Hall));
    // The first call has already removed the file, so it is written again for this check. The copy
    // bearing this process's number is still in the folder, and the edit must succeed beside it.
    QCOMPARE(edit(dir.path(), {QStringLiteral("new-address=13")}).status, 0);
    QVERIFY(!QFile::exists(gone));
}

void TestSheetSave::openInLibreOfficeNamed() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("hall.csv")), Hall));
    // LibreOffice's lock file, as it writes one for a sheet it has open.
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".~lock.hall.csv#")),
                      "li,site-laptop,/home/li/.config/libreoffice/4;,18.12.2026 09:30,"
                      "file:///home/li/.config/libreoffice/4;"));
    // The answer is made of the lock file's first two comma-separated fields, joined by " on ".
    // The lock's name is the sheet's own between ".~lock." and "#", so it is found from the
    // sheet's path alone.
    QCOMPARE(openInLibreOffice(dir.filePath(QStringLiteral("hall.csv"))),
             QStringLiteral("li on site-laptop"));
    const CtlRun r = edit(dir.path(), {QStringLiteral("new-address=13")});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("is open in LibreOffice (li on site-laptop)")),
             qPrintable(r.err));
    // A lock file does not stop the system from writing to the sheet, so the unchanged bytes show
    // that the program itself held back.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("hall.csv"))), Hall);
}

void TestSheetSave::readsWhatSpreadsheetsWrite_data() {
    // A sheet made by a Python script (openpyxl, or an .ods written as
    // LibreOffice lays one out), or text: what the reader takes, or the words
    // of its refusal.
    QTest::addColumn<QString>("name");
    // Chooses between the two ways of making the sheet: when this is set, `text` stays unused.
    QTest::addColumn<QString>("maker"); // Python that writes sys.argv[1]; empty: text below
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expect"); // "rows N" read, or a refusal's words
    // A template for small .ods files: BODY is replaced by a Python list of row strings, which the
    // script adds after the two header cells. The mimetype entry is written first and
    // uncompressed, as the OpenDocument package format asks.
    const QString ods = QStringLiteral(
        "import sys, zipfile\n"
        "T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'\n"
        "def cell(v, extra=''):\n"
        "    return '<table:table-cell office:value-type=\"float\" office:value=\"%s\" "
        "%s><text:p>%s</text:p></table:table-cell>' % (v, extra, v)\n"
        "def text(v):\n"
        "    return '<table:table-cell "
        "office:value-type=\"string\"><text:p>%s</text:p></table:table-cell>' % v\n"
        "rows = ['<table:table-row>' + text('address') + text('new-address') + "
        "'</table:table-row>']\n"
        "rows += BODY\n"
        "content = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" xmlns:table=\"' + T + "
        "'\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:x=\"urn:example:not-a-table\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">' + ''.join(rows) + "
        "'</table:table></office:spreadsheet></office:body></office:document-content>')\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', "
        "zipfile.ZIP_STORED)\n"
        "z.writestr('META-INF/manifest.xml', '<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>')\n"
        "z.writestr('content.xml', content)\n"
        "z.close()\n");
    // The last comma makes an empty third column. The test expects a header of two names, so the
    // empty one must be dropped and the rows must still be read.
    QTest::newRow("a CSV header ending with a separator")
        << "hall.csv"
        << "" << QByteArray("address,new-address,\n1,11,\n2,12,\n") << "rows 2";
    // Counted through the text: the header is row 1, rows 2 and 3 are empty, "1,11" is row 4, row
    // 5 is empty, and "2,300" is row 6. A reader that skipped empty lines without counting would
    // name row 3.
    QTest::newRow("empty lines counted in the rows' numbers")
        << "hall.csv"
        << "" << QByteArray("address,new-address\n\n\n1,11\n\n2,300\n")
        << "row 6, column new-address";
    // The bold font creates the cells C1 to F1 without any value, so the stored header row is six
    // cells wide while the sheet has two columns.
    QTest::newRow("an .xlsx formatted past its header (openpyxl)")
        << "hall.xlsx"
        << "import sys, openpyxl\nfrom openpyxl.styles import Font\n"
           "wb = openpyxl.Workbook(); ws = wb.active\n"
           "ws.append(['address', 'new-address']); ws.append([1, 11]); ws.append([2, 12])\n"
           "for c in 'CDEF': ws[c + '1'].font = Font(bold=True)\n"
           "wb.save(sys.argv[1])\n"
        << QByteArray() << "rows 2";
    // The middle row is also called table-row, but its prefix x stands for another namespace. A
    // reader that went by the local name alone would find a third row with a 9 in it.
    QTest::newRow("an .ods row of another vocabulary")
        << "hall.ods"
        << QString(ods).replace(
               QStringLiteral("BODY"),
               QStringLiteral(
                   "['<table:table-row>' + cell(1) + cell(11) + '</table:table-row>', "
                   "'<x:table-row><x:table-cell><text:p>9</text:p></x:table-cell></x:table-row>', "
                   "'<table:table-row>' + cell(2) + cell(12) + '</table:table-row>']"))
        << QByteArray() << "rows 2";
    // The formula stands in B2 and spans one column and two rows, so B3 holds part of its result
    // although it has no formula of its own. An edit there could not stand by itself.
    QTest::newRow("a member of an .ods array formula")
        << "hall.ods"
        << QString(ods).replace(
               QStringLiteral("BODY"),
               QStringLiteral(
                   "['<table:table-row>' + cell(1) + cell(11, 'table:formula=\"of:=MUNIT(2)\" "
                   "table:number-matrix-columns-spanned=\"1\" "
                   "table:number-matrix-rows-spanned=\"2\"') + '</table:table-row>', "
                   "'<table:table-row>' + cell(2) + cell(0) + '</table:table-row>']"))
        << QByteArray() << "part of an array formula's result";
}

void TestSheetSave::readsWhatSpreadsheetsWrite() {
    QFETCH(QString, name);
    QFETCH(QString, maker);
    QFETCH(QByteArray, text);
    QFETCH(QString, expect);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (maker.isEmpty())
        QVERIFY(writeFile(path, text));
    else
        QCOMPARE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), maker, path}),
                 QString());
    // Collects what the reader says whichever way it says it, as refused cells in the rows or as
    // one Refusal for the sheet, so that the table needs a single column for what is expected.
    QString said;
    try {
        const site::CheckedSheet sheet = site::checkSheet(path, {});
        int runnable = 0;
        for (const site::CheckedRow& row : sheet.rows) {
            // Only rows whose `screen` is set count towards "rows N", so that number means rows
            // that can be run, not lines read.
            if (row.screen) ++runnable;
            for (auto it = row.refused.cbegin(); it != row.refused.cend(); ++it)
                said += QStringLiteral("row %1, column %2: %3; ")
                            .arg(row.row)
                            .arg(it.key(), it.value());
        }
        QCOMPARE(sheet.header,
                 (QStringList{QStringLiteral("address"), QStringLiteral("new-address")}));
        // With any cell refused, `said` holds those refusals and no count, so an expected "rows N"
        // also means that no cell was refused.
        if (said.isEmpty()) said = QStringLiteral("rows %1").arg(runnable);
    } catch (const Refusal& r) {
        // A sheet refused as a whole throws before there are rows to look at, and its message is
        // then compared with the same expected words.
        said = r.message;
    }
    if (expect.startsWith(QLatin1String("rows "))) QCOMPARE(said, expect);
    // The command line reads it alike and says the spreadsheet's row.
    const CtlRun dry =
        winscreenctl({QStringLiteral("site"), name, QStringLiteral("--dry-run")}, dir.path());
    if (expect.startsWith(QLatin1String("rows "))) {
        QVERIFY2(dry.status == 0, qPrintable(dry.err));
    } else {
        QVERIFY2(said.contains(expect), qPrintable(said));
        // The command line refuses at the sheet's first refused cell.
        QVERIFY2(dry.status == 2, qPrintable(dry.err));
        // For a CSV the file name is followed directly by the row and column, as in "hall.csv, row
        // 6, column new-address". The other formats are held to the exit status alone.
        if (name.endsWith(QLatin1String(".csv")))
            QVERIFY2(dry.err.contains(name + QStringLiteral(", ") + expect), qPrintable(dry.err));
    }
}

void TestSheetSave::whatSurroundsACellKept() {
    // An .ods cell holding a comment ("请核对") and an anchored drawing, as
    // LibreOffice writes them: its text mended and saved, both stay in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hall.ods"));
    // In the noted cell the comment has a text:p of its own, which comes before the cell's text:p
    // with 12. Code that took the first paragraph it met would read the comment as the value, or
    // write the new number over it.
    const QString maker = QStringLiteral(
        "import sys, zipfile\n"
        "ns = ('xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" '\n"
        "      'xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" '\n"
        "      'xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" '\n"
        "      'xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" '\n"
        "      'xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" '\n"
        "      'xmlns:dc=\"http://purl.org/dc/elements/1.1/\"')\n"
        "def s(v): return '<table:table-cell "
        "office:value-type=\"string\"><text:p>%s</text:p></table:table-cell>' % v\n"
        "def f(v): return '<table:table-cell office:value-type=\"float\" "
        "office:value=\"%s\"><text:p>%s</text:p></table:table-cell>' % (v, v)\n"
        "noted = ('<table:table-cell office:value-type=\"float\" office:value=\"12\">'\n"
        "         "
        "'<office:annotation><dc:creator>li</dc:creator><text:p>请核对</text:p></"
        "office:annotation>'\n"
        "         '<draw:frame draw:name=\"plan\" svg:width=\"2cm\" "
        "svg:height=\"1cm\"><draw:image/></draw:frame>'\n"
        "         '<text:p>12</text:p></table:table-cell>')\n"
        "rows = ['<table:table-row>' + s('address') + s('new-address') + '</table:table-row>',\n"
        "        '<table:table-row>' + f(1) + f(11) + '</table:table-row>',\n"
        "        '<table:table-row>' + f(2) + noted + '</table:table-row>']\n"
        "content = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ' + ns + "
        "'>'\n"
        "           '<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">' + "
        "''.join(rows) +\n"
        "           "
        "'</table:table></office:spreadsheet></office:body></office:document-content>')\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', "
        "zipfile.ZIP_STORED)\n"
        "z.writestr('META-INF/manifest.xml', '<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>')\n"
        "z.writestr('content.xml', content)\n"
        "z.close()\n");
    QCOMPARE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), maker, path}),
             QString());
    site::CheckedSheet sheet = site::checkSheet(path, {});
    // Checked before the edit: the value must be the cell's own 12, without the comment's words.
    QCOMPARE(sheet.rows.value(1).cells.value(1), QStringLiteral("12"));
    site::setCell(sheet, 1, 1, QStringLiteral("13"));
    const site::SheetSave saved = site::saveSheet(sheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    // The stored XML is looked at directly, since the sheet's cells show neither comment nor
    // drawing. The pattern finds the cell by office:value="13", so the stored number must have
    // changed along with the text shown. Without a match the script ends in an error, and the
    // checks below fail on its message.
    const QString cell =
        run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile, re\n"
                            "x = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()\n"
                            "print(re.findall(r'<table:table-cell[^>]*office:value=\"13\".*?</"
                            "table:table-cell>', x)[0])"),
             path});
    QVERIFY2(
        cell.contains(QStringLiteral("<office:annotation><dc:creator>li</"
                                     "dc:creator><text:p>请核对</text:p></office:annotation>")),
        qPrintable(cell));
    QVERIFY2(cell.contains(QStringLiteral("<draw:frame draw:name=\"plan\"")), qPrintable(cell));
    // The new text must be the last thing in the cell, after the comment and the drawing, where
    // the old 12 stood.
    QVERIFY2(cell.endsWith(QStringLiteral("<text:p>13</text:p></table:table-cell>")),
             qPrintable(cell));
    QCOMPARE(site::checkSheet(path, {}).rows.value(1).cells.value(1), QStringLiteral("13"));
}

void TestSheetSave::editsUnderAMergeRefused_data() {
    // Row 3's new-address merged over its upper-stored cell, in either form.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("maker");
    // Merging B3:C3 leaves B3 as the visible cell and hides C3, which is row 3's upper-stored.
    QTest::newRow(".xlsx (openpyxl)") << "hall.xlsx"
                                      << "import sys, openpyxl\n"
                                         "wb = openpyxl.Workbook(); ws = wb.active\n"
                                         "ws.append(['address', 'new-address', 'upper-stored'])\n"
                                         "ws.append([1, 11, '业务一']); ws.append([2, 12, None])\n"
                                         "ws.merge_cells('B3:C3')\n"
                                         "wb.save(sys.argv[1])\n";
    // The same merge in OpenDocument terms: B3 spans two columns and a covered-table-cell stands
    // where C3 would be. The reader must count that element as a column.
    QTest::newRow(".ods (a covered cell, as LibreOffice writes a merge)")
        << "hall.ods"
        << "import sys, zipfile\n"
           "ns = ('xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" '\n"
           "      'xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" '\n"
           "      'xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"')\n"
           "def s(v): return '<table:table-cell "
           "office:value-type=\"string\"><text:p>%s</text:p></table:table-cell>' % v\n"
           "def f(v, extra=''): return '<table:table-cell office:value-type=\"float\" "
           "office:value=\"%s\" %s><text:p>%s</text:p></table:table-cell>' % (v, extra, v)\n"
           "rows = ['<table:table-row>' + s('address') + s('new-address') + s('upper-stored') + "
           "'</table:table-row>',\n"
           "        '<table:table-row>' + f(1) + f(11) + s('业务一') + '</table:table-row>',\n"
           "        '<table:table-row>' + f(2) + f(12, 'table:number-columns-spanned=\"2\"') + "
           "'<table:covered-table-cell/></table:table-row>']\n"
           "content = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ' + ns "
           "+ '>'\n"
           "           '<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">' + "
           "''.join(rows) +\n"
           "           "
           "'</table:table></office:spreadsheet></office:body></office:document-content>')\n"
           "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
           "z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', "
           "zipfile.ZIP_STORED)\n"
           "z.writestr('META-INF/manifest.xml', '<manifest:manifest "
           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>')\n"
           "z.writestr('content.xml', content)\n"
           "z.close()\n";
}

void TestSheetSave::editsUnderAMergeRefused() {
    // A cell a merged cell covers is hidden in the spreadsheet: refused as it
    // is typed, in the window's table and from the command line alike, and it
    // blocks no other edit.
    QFETCH(QString, name);
    QFETCH(QString, maker);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QCOMPARE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), maker, path}),
             QString());
    site::CheckedSheet sheet = site::checkSheet(path, {});
    QCOMPARE(sheet.rows.size(), 2);
    // Row index 1 and cell index 2 are C3. The reason is not asked for here, so setCell must also
    // work without the third argument.
    QVERIFY(!site::setCell(sheet, 1, 2, QStringLiteral("藏起来的字")));
    QVERIFY(!sheet.changed());
    // Kept as raw bytes, so that even a rewrite with the same cell values would be noticed after
    // the refused command.
    const QByteArray before = readFile(path);
    const CtlRun refused =
        winscreenctl({QStringLiteral("edit"), name, QStringLiteral("--row"), QStringLiteral("3"),
                      QStringLiteral("upper-stored=藏起来的字")},
                     dir.path());
    QCOMPARE(refused.status, 2);
    QVERIFY2(
        refused.err.contains(QStringLiteral("row 3, column upper-stored: under a merged cell")),
        qPrintable(refused.err));
    QCOMPARE(readFile(path), before);
    // The merged cell itself and another row's cells are mended and saved.
    QVERIFY(site::setCell(sheet, 0, 2, QStringLiteral("业务甲")));
    // B3 is the visible part of the merge, so it takes an edit although the cell beside it refuses
    // one.
    QVERIFY(site::setCell(sheet, 1, 1, QStringLiteral("13")));
    // `sheet` was read before the command ran. It can still be saved because the refused command
    // left the file as it was; a changed file would be refused as another program's save.
    const site::SheetSave saved = site::saveSheet(sheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    const site::CheckedSheet again = site::checkSheet(path, {});
    QCOMPARE(again.rows[0].cells.value(2), QStringLiteral("业务甲"));
    QCOMPARE(again.rows[1].cells.value(1), QStringLiteral("13"));
    // The covered cell must still read as empty: nothing of the text refused earlier may have
    // reached the file along with the two good edits.
    QCOMPARE(again.rows[1].cells.value(2), QString());
}

// Starts the tests without a GUI application, so they need no display. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSheetSave)
#include "tst_sheetsave.moc"
