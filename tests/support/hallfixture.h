#pragma once
// The main window and its hall window ("现场批量设置") opened on a sheet, and
// the operator's ways of running it and reading its rows.

#include "app/form1.h"
#include "app/hallwindow.h"
#include "support/testwindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace winscreen::test {

// The main window with its port open on the port given (none: closed), and
// the hall window opened on a sheet beside it.
struct HallFixture {
    TestWindow w;
    THallWindow* hall = nullptr;

    explicit HallFixture(const QString& port) {
        if (!port.isEmpty())
            w.openPort(port);
    }
    bool open(const QByteArray& sheet, const QString& name = QStringLiteral("site.csv")) {
        w.writeFile(name, sheet);
        w.form.showHallWindow();
        hall = w.form.hallWindow();
        QSignalSpy loaded(hall, &THallWindow::loaded);
        hall->openSheet(w.path(name));
        return loaded.wait(10000);
    }
    // Quick waits: a screen that does not answer costs (1 + retries) x timeout.
    void quick(int retries, int timeoutMs) const {
        hall->retriesBox()->setValue(retries);
        hall->timeoutBox()->setValue(timeoutMs);
    }
    bool run(QPushButton* button, int timeoutMs = 30000) const {
        QSignalSpy finished(hall, &THallWindow::runFinished);
        TestWindow::click(button);
        return finished.wait(timeoutMs);
    }
    QString cell(int sheetRow, int column) const {
        const QTableWidgetItem* item = hall->table()->item(hall->tableRowOf(sheetRow), column);
        return item ? item->text() : QStringLiteral("<no cell>");
    }
    QString result(int sheetRow) const { return cell(sheetRow, hall->resultColumn()); }
    QColor resultColour(int sheetRow) const {
        return hall->table()->item(hall->tableRowOf(sheetRow), hall->resultColumn())->background().color();
    }
    // The column of a sheet column's cells in the table.
    int column(const QString& name) const { return int(hall->sheet().header.indexOf(name)) + 1; }
};

} // namespace winscreen::test
