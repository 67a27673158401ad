#pragma once
// The errors of the window's platform: a handler raises one, and the window's
// guard shows its message in the error box and ends that handler, never the
// program. Only the places where the window's platform raises them (the
// integer conversion, the settings file's writer, starting the serial
// component, the glyph upload's files) throw them; everything else returns a
// value or a status with its reason.

#include <QByteArray>
#include <QString>

#include <exception>

namespace winscreen {

// An error that a handler raises and the window's guard shows in the error box
// (the message is shown followed by a full stop). Never crosses Qt's event loop.
class PlatformError : public std::exception {
public:
    explicit PlatformError(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A file could not be read or written; the message names the file and the reason.
class IoError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

} // namespace winscreen
