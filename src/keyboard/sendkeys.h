#pragma once
// Keyboard input for the control that has the focus, from a text in the small
// key notation of the Windows SendKeys operation:
//   a plain character      its key, with Shift where a US layout needs it;
//   "+x", "^x", "%x"       x with Shift, Ctrl or Alt held down;
//   "{name}"               a named key ({Backspace}, {BS}, {Enter}, {Tab}, {Esc},
//                          {Del}) or a single character typed as itself ({+}).
// The key events are posted: the focused control gets them after the caller returns.

#include <QList>
#include <QString>

class QWidget;

namespace winscreen {

struct KeyStroke {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text; // what the key types, empty for none
};

// The strokes a text stands for; false when it names a key that does not exist
// (the strokes before it are kept).
bool parseKeyNotation(const QString& notation, QList<KeyStroke>* strokes);

// Posts the strokes to the focused widget: each as press and release, with the
// modifier keys pressed before and released after. Returns false (and shows the
// "Invalid KeyName" box) when the text names an unknown key.
bool SendKeyString(const QString& notation, bool wait = false);

} // namespace winscreen
