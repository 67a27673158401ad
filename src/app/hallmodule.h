#pragma once
// The hall window as the main window reaches it. The hall window, its report
// window and what only they need (the site's sheets and runs, workbooks,
// the record, printing) are a module of their own on Linux, loaded the first
// time the hall window opens: the main window, which an operator opens most,
// starts without those libraries (QuaZip, SQLite, Qt's printing). Built into
// the program elsewhere and in the tests, where the hall code provides itself.

#include <QSize>
#include <QString>

class QWidget;

namespace winscreen {

class PortLender;
class TrafficLog;
struct Places;

// What the main window asks of an open hall window.
class HallPane {
public:
    virtual ~HallPane() = default;
    virtual QWidget* paneWidget() = 0;
    // Reads the sheet at path (a workbook's first sheet).
    virtual void openSheetFile(const QString& path) = 0;
    // Whether the program may end: unsaved cell changes are asked about.
    virtual bool mayQuit() = 0;
};

struct HallModule {
    // A hall window over parent, as THallWindow's constructor makes it.
    HallPane* (*create)(QWidget* parent, PortLender& lender, TrafficLog& log, const Places& places);
    // The record the hall windows keep their runs in.
    void (*useRecord)(const QString& path);
    // Whether a window closed while its sheet was still being read.
    bool (*readingLeftBehind)();
    QSize minimumSize;
};

// Called by the hall code as it is linked in or loaded.
void provideHallModule(const HallModule* module);
// The hall window's code, loaded now where it is a module; nullptr with
// *why set when it cannot be had.
const HallModule* hallModule(QString* why = nullptr);
// Before the hall code is loaded: the record it will keep its runs in
// (--record); empty: the user's.
void useHallRecord(const QString& path);
// False when no hall window was ever loaded.
bool hallReadingLeftBehind();

} // namespace winscreen
