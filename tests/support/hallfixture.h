#pragma once
// The main window and its hall window ("现场批量设置") opened on a sheet, and
// the operator's ways of running it and reading its rows.

#include "app/form1.h"
#include "app/hallwindow.h"
#include "support/testwindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace winscreen::test {

// The hall window's table: the sheet's rows and their outcomes.
inline const THallTable& tableOf(const THallWindow* hall) {
    return *static_cast<const THallTable*>(hall->Table->model());
}

// The main window with its port open on the port given (none: closed), and
// the hall window opened on a sheet beside it.
struct HallFixture {
    TestWindow w;
    THallWindow* hall = nullptr;

    explicit HallFixture(const QString& port) {
        // The runs kept in a record of this fixture's own.
        THallWindow::useRecord(w.path(QStringLiteral("record.sqlite")));
        if (!port.isEmpty()) w.openPort(port);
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
        hall->RetriesBox->setValue(retries);
        hall->TimeoutBox->setValue(timeoutMs);
    }
    bool run(QPushButton* button, int timeoutMs = 30000) const {
        QSignalSpy finished(hall, &THallWindow::runFinished);
        TestWindow::click(button);
        return finished.wait(timeoutMs);
    }
    // What the table shows of a sheet row's cell, in a role.
    QVariant data(int sheetRow, int column, int role = Qt::DisplayRole) const {
        const QModelIndex at =
            hall->Table->model()->index(tableOf(hall).tableRowOf(sheetRow), column);
        return at.isValid() ? at.data(role) : QVariant(QStringLiteral("<no cell>"));
    }
    QString cell(int sheetRow, int column) const { return data(sheetRow, column).toString(); }
    QString result(int sheetRow) const { return cell(sheetRow, tableOf(hall).resultColumn()); }
    QColor resultColour(int sheetRow) const {
        return data(sheetRow, tableOf(hall).resultColumn(), Qt::BackgroundRole).value<QColor>();
    }
    // The column of a sheet column's cells in the table.
    int column(const QString& name) const {
        return int(tableOf(hall).sheet().header.indexOf(name)) + 1;
    }
};

} // namespace winscreen::test
