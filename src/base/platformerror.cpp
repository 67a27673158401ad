/*
 * Keeps the message beside its UTF-8 bytes, so what() returns a pointer that stays valid as long
 * as the error lives.
 */
#include "base/platformerror.h"

namespace winscreen {

PlatformError::PlatformError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8()) {}

} // namespace winscreen
