#pragma once

#include <QString>
#include <QStringList>

namespace winscreen {

// Bad input refused as a whole: what the operator gave (an option, a sheet's
// cell) and why it cannot be used, one line; nothing has been written to any
// port. "--address: 'abc' is not a valid integer value".
struct Refusal {
    QString message;
    // Further refusals of the same input, a line each (a sheet's other
    // refused cells), said after it.
    QStringList more = {};
};

} // namespace winscreen
