/*
 * Types a string in SendKeys notation into the focused control. parseKeyNotation turns the
 * notation into strokes, with strokeFor handling single characters and namedStroke the names in
 * braces. SendKeyString then offers the strokes to sendSystemKeys and, if that declines, posts
 * them as Qt key events to the focused widget. A bad notation is reported only after the strokes
 * before the fault have been sent.
 */
#include "keyboard/sendkeys.h"

#include "keyboard/keyinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace winscreen {

namespace {

// The characters a US layout types with Shift, and the unshifted key of each.
const QString ShiftedMarks = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
// Paired with ShiftedMarks by position, so both strings must keep the same length and order.
const QString UnshiftedMarks = QStringLiteral("`1234567890-=[]\\;',./");

bool strokeFor(QChar c, Qt::KeyboardModifiers held, KeyStroke* s) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0x7E) return false; // no key of the layout types it
    s->text = QString(c);
    s->modifiers = held;
    if (u >= u'a' && u <= u'z') {
        s->key = Qt::Key_A + (u - u'a');
    } else if (u >= u'A' && u <= u'Z') {
        // Both cases of a letter have one Qt key code; Shift and the text carry the difference.
        s->key = Qt::Key_A + (u - u'A');
        s->modifiers |= Qt::ShiftModifier;
    } else {
        s->key = u; // Qt's key codes for ASCII marks and digits are their codes
        if (ShiftedMarks.contains(c)) s->modifiers |= Qt::ShiftModifier;
    }
    // "+a" gives the text "A" and "+1" gives "!"; "+A" already has its shifted text and is left
    // alone.
    if (held & Qt::ShiftModifier) { // "+x": what x's key types with Shift
        if (u >= u'a' && u <= u'z')
            s->text = QString(c.toUpper());
        else if (const qsizetype i = UnshiftedMarks.indexOf(c); i >= 0)
            s->text = QString(ShiftedMarks[i]);
    }
    if (held & (Qt::ControlModifier | Qt::AltModifier))
        s->text.clear(); // a held Ctrl or Alt makes the key type nothing
    return true;
}

bool namedStroke(const QString& name, Qt::KeyboardModifiers held, KeyStroke* s) {
    static const QList<std::pair<QStringList, int>> names = {
        {{QStringLiteral("BACKSPACE"), QStringLiteral("BS"), QStringLiteral("BKSP")},
         Qt::Key_Backspace},
        {{QStringLiteral("ENTER")}, Qt::Key_Return},
        {{QStringLiteral("TAB")}, Qt::Key_Tab},
        {{QStringLiteral("ESC")}, Qt::Key_Escape},
        {{QStringLiteral("DEL"), QStringLiteral("DELETE")}, Qt::Key_Delete},
    };
    for (const auto& [aliases, key] : names) {
        // Names match in any case, so "{Tab}" works; a name not in the list makes the notation
        // invalid.
        if (aliases.contains(name.toUpper())) {
            s->key = key;
            s->modifiers = held;
            s->text.clear();
            if (key == Qt::Key_Return) s->text = QStringLiteral("\r");
            return true;
        }
    }
    return false;
}

} // namespace

bool parseKeyNotation(const QString& notation, QList<KeyStroke>* strokes) {
    Qt::KeyboardModifiers held;
    for (qsizetype i = 0; i < notation.size(); ++i) {
        const QChar c = notation[i];
        if (c == u'+') {
            held |= Qt::ShiftModifier;
            continue;
        }
        if (c == u'^') {
            held |= Qt::ControlModifier;
            continue;
        }
        if (c == u'%') {
            held |= Qt::AltModifier;
            continue;
        }
        KeyStroke s;
        if (c == u'{') {
            // "{x}" for one character, including "}" itself in "{}}".
            qsizetype close = notation.indexOf(u'}', i + 2);
            if (i + 2 < notation.size() && notation[i + 1] == u'}' && notation[i + 2] == u'}')
                close = i + 2;
            if (close < 0) return false;
            const QString inside = notation.mid(i + 1, close - i - 1);
            const bool ok =
                inside.size() == 1 ? strokeFor(inside[0], held, &s) : namedStroke(inside, held, &s);
            if (!ok) return false;
            // Moves to the closing brace; the loop's own step then passes it.
            i = close;
        } else if (!strokeFor(c, held, &s)) {
            return false;
        }
        strokes->append(s);
        // Modifiers hold for one stroke only: "+ab" types "Ab", while "^+a" gathers both for the
        // a.
        held = {};
    }
    return true;
}

bool SendKeyString(const QString& notation, bool /*wait*/) {
    QList<KeyStroke> strokes;
    const bool valid = parseKeyNotation(notation, &strokes);
    // Taken before the message box below can take the focus. Without a focused widget nothing is
    // sent, yet the result still tells whether the notation was valid.
    QWidget* target = QApplication::focusWidget();
    // Through the window system where it can (the input method then sees the
    // keys), else posted to the focused widget.
    if (target && !sendSystemKeys(strokes)) {
        const std::pair<Qt::KeyboardModifier, int> modifierKeys[] = {
            {Qt::ShiftModifier, Qt::Key_Shift},
            {Qt::ControlModifier, Qt::Key_Control},
            {Qt::AltModifier, Qt::Key_Alt}};
        for (const KeyStroke& s : strokes) {
            // Builds up the modifiers as a real keyboard would: for Ctrl+Shift+A, Shift goes down,
            // then Ctrl, then A goes down and up, then Ctrl and Shift come up. Qt's event queue
            // owns the posted events and deletes them.
            Qt::KeyboardModifiers down;
            for (const auto& [modifier, key] : modifierKeys) {
                if (s.modifiers & modifier) {
                    down |= modifier;
                    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, down));
                }
            }
            QApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyPress, s.key, s.modifiers, s.text));
            QApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyRelease, s.key, s.modifiers, s.text));
            for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it) {
                if (s.modifiers & it->first) {
                    QApplication::postEvent(target,
                                            new QKeyEvent(QEvent::KeyRelease, it->second, down));
                    down &= ~Qt::KeyboardModifiers(it->first);
                }
            }
        }
    }
    if (!valid) {
        // Not owned by the window, as the Windows operation shows it.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("SendKeys"),
                        QStringLiteral("Invalid KeyName"), QMessageBox::Ok);
        box.exec();
    }
    return valid;
}

} // namespace winscreen
