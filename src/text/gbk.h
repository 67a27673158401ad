#pragma once
// The screens and "Setup.ini" speak the single-byte Chinese code page (GBK).
// The window holds Unicode; these two functions are the only crossing.

#include <QByteArray>
#include <QString>

namespace winscreen {

// GBK bytes of a text. A character that GBK cannot hold becomes '?', as the
// Windows conversion does.
QByteArray toGbk(const QString& text);

// The characters of a text that GBK cannot hold, each once, in order.
QString notInGbk(const QString& text);

// Unicode text of GBK bytes.
QString fromGbk(const QByteArray& bytes);
// Unicode text of GB18030 bytes (GBK's superset, the Chinese desktops' code
// page for files).
QString fromGb18030(const QByteArray& bytes);
// GB18030 bytes of a text: every character has them.
QByteArray toGb18030(const QString& text);

} // namespace winscreen
