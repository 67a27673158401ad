// No window-system key presses on this platform: the strokes are posted.

#include "keyboard/keyinput.h"

namespace winscreen {

bool sendSystemKeys(const QList<KeyStroke>&) {
    return false;
}

} // namespace winscreen
