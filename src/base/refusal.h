#pragma once

#include <QString>

namespace winscreen {

// Bad input refused as a whole: what the operator gave (an option, a sheet's
// cell) and why it cannot be used, one line; nothing has been written to any
// port. "--address: 'abc' is not a valid integer value".
struct Refusal {
    QString message;
};

} // namespace winscreen
