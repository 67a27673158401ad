#pragma once
// Integer conversion of field texts with the rules operators know from the
// original Windows tool: a text that is not a whole number is an error that the
// window shows in its error box, never a silent zero.

#include "base/platformerror.h"

#include <QString>

#include <stdexcept>

namespace winscreen {

// "'%s' is not a valid integer value", with the field's text in place of %s.
class ConversionError : public PlatformError {
public:
    explicit ConversionError(const QString& text);
};

// Converts a field's text to a signed 32-bit integer:
//  - leading blanks are skipped, then an optional '+' or '-';
//  - decimal digits, or hexadecimal after '$', "0x" or "0X";
//  - nothing may follow (a trailing blank is an error), the text may not be empty,
//    and the value must fit in 32 bits.
// Only ASCII digits count: full-width digits are not numbers.
// Throws ConversionError otherwise.
int strToInt(const QString& text);

// The low 8 bits of a number, as a frame carries it (300 gives 0x2C, -1 gives 0xFF).
constexpr quint8 low8(int value) {
    return static_cast<quint8>(static_cast<unsigned>(value) & 0xFFu);
}

} // namespace winscreen
