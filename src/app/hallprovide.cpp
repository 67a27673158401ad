// The hall window's code provides itself to the main window as it is linked
// in (tests, builds without the module) or loaded (the module).

#include "app/form1.h"
#include "app/hallmodule.h"
#include "app/hallwindow.h"

namespace winscreen {

namespace {

HallPane* createHallWindow(QWidget* parent, PortLender& lender, TrafficLog& log,
                           const Places& places) {
    return new THallWindow(parent, lender, log, places);
}

constexpr HallModule HallWindowCode{&createHallWindow, &THallWindow::useRecord,
                                    &THallWindow::readingLeftBehind, THallWindow::MinimumSize};

const bool provided = (provideHallModule(&HallWindowCode), true);

} // namespace

THallWindow* TForm1::hallWindow() const {
    return static_cast<THallWindow*>(m_hallWindow);
}

} // namespace winscreen
