// Prints what mending a large site sheet costs in the hall window: a sheet of
// 9,999 rows (each a screen that moves and takes a text) as a GB18030 CSV and
// as an .xlsx workbook: reading and checking it, one cell given a new text
// (the row checked again, then every row for the screens rows share), and
// saving the change back with its backup and the read-back.
// Run: build/bench/bench_sheetsave

#include "sheets/xlsx.h"
#include "site/sheetedit.h"
#include "text/gbk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace winscreen;

namespace {

constexpr int Rows = 9999;

void measure(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    site::CheckedSheet sheet = site::checkSheet(path, {});
    const qint64 readMs = clock.restart();
    // The last row's text, then an address that collides with the first row.
    site::setCell(sheet, Rows - 1, 2, QStringLiteral("业务（改）"));
    const qint64 editMs = clock.restart();
    site::setCell(sheet, Rows - 2, 0, QStringLiteral("1"));
    site::setCell(sheet, Rows - 2, 0, QString::number(Rows - 1));
    const qint64 twoEditsMs = clock.restart();
    const FileWrite saved = site::saveSheet(sheet);
    const qint64 saveMs = clock.elapsed();
    std::printf("  %-5s %7lld bytes: read and checked %4lld ms; one cell %3lld ms (two more, one "
                "refused then mended: %lld ms); saved, kept and read back %4lld ms%s%s\n",
                qPrintable(QFileInfo(path).suffix()), QFileInfo(path).size(), readMs, editMs,
                twoEditsMs, saveMs, saved.ok ? "" : ": refused: ", qPrintable(saved.reason));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString csv = QStringLiteral("原屏地址,新屏地址,上行上电信息（存储）\r\n");
    const auto text = [](const QString& t) { return XlsxCell{t, std::nullopt, std::nullopt}; };
    const auto number = [](int n) { return XlsxCell{{}, double(n), std::nullopt}; };
    QList<QList<XlsxCell>> rows{{text(QStringLiteral("address")),
                                 text(QStringLiteral("new-address")),
                                 text(QStringLiteral("upper-stored"))}};
    for (int i = 1; i <= Rows; ++i) {
        // Addresses 1-254 on a line each: a port of its own every 127 rows.
        const int address = (i - 1) % 127 + 1, target = address + 127;
        csv += QStringLiteral("%1,%2,业务%3\r\n").arg(address).arg(target).arg(i);
        rows.append({number(address), number(target), text(QStringLiteral("业务%1").arg(i))});
    }
    // One line for all: the addresses repeat, so most rows share a screen and are refused.
    QFile csvFile(dir.filePath(QStringLiteral("hall.csv")));
    if (!csvFile.open(QIODevice::WriteOnly) || csvFile.write(toGb18030(csv)) < 0) return 1;
    csvFile.close();
    const Outcome<QByteArray> workbook = writeXlsx(QStringLiteral("hall"), rows);
    QFile book(dir.filePath(QStringLiteral("hall.xlsx")));
    if (!workbook || !book.open(QIODevice::WriteOnly) || book.write(*workbook) < 0) return 1;
    book.close();
    std::printf("a site sheet of %d rows, one cell mended and saved:\n", Rows);
    measure(csvFile.fileName());
    measure(book.fileName());
    return 0;
}
