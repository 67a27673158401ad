#pragma once
// What the hall window needs of the window that opens it: that window's
// port, lent for a run and given back after, and its message boxes (a stop
// that gives the port back is asked there).

#include <QString>

namespace winscreen {

class Dialogs;

class PortLender {
public:
    // The port's name (the open port's, else the one chosen), closed in the
    // lender and held there until it is given back; empty when none is chosen.
    virtual QString lendPort() = 0;
    // Given back: opened again when it was open.
    virtual void takeBackPort() = 0;
    virtual Dialogs& dialogs() = 0;
    // The port the lender would lend now, without lending it: the rows
    // without a port of their own are found in the record by it.
    virtual QString lenderPortName() const { return {}; }

protected:
    ~PortLender() = default;
};

} // namespace winscreen
