#pragma once
// The requests that the command line's options and a site sheet's cells make:
// every value checked by the field rules and handed on as the number it was
// checked as; each frame built once, here, and sent as built.

#include "link/screenlink.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/screenframe.h"
#include "rules/fieldrules.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace winscreen {

// The values given by name (an option's value, a sheet's cell); nothing
// where none was given, and the rule's default applies. A value given empty
// is refused where the rule needs one.
using GivenValues = std::function<std::optional<QString>(const QString& name)>;

// The lines a test text goes to, by the names the command line's --line and
// the sheet's text columns give them.
struct TextLine {
    const char* name;
    quint8 command;
};
inline constexpr TextLine TextLines[] = {{"upper-stored", frame::UpperStored},
                                         {"upper-temporary", frame::UpperTemporary},
                                         {"lower-stored", frame::LowerStored},
                                         {"lower-call", frame::LowerTemporary}};

// A test text: its line, the option or column it came from, the text.
struct TextToSend {
    quint8 command = frame::UpperStored;
    QString field = QStringLiteral("text");
    QString text;
};
// The frame of a test text, every value checked and the frame known to fit.
// The values read, with their defaults: address (254), board (dual), length
// (128), chinese-colour and ascii-colour (1), window-kind (0), centred (no),
// call-number (1; it fills "@X" in a lower-call text).
// With faults, every refused value is recorded there (see FieldFaults).
MessageFrame checkedMessage(const TextToSend& text, const GivenValues& given,
                            FieldFaults* faults = nullptr);

// The parameters, each value checked in the window's order: address (1),
// new-address (2), window (0), length (128), speed (1), window-colour,
// chinese-call-colour, ascii-call-colour (1), window-background,
// content-background (0), and the flags oe, data-polarity and latch (no).
ParameterValues checkedParameters(const GivenValues& given, FieldFaults* faults = nullptr);

// The glyph file of a kind (0-3, checked) and a window number (1-150, as
// typed, checked), from the first folder that has it, whole: the window
// sends a short file's missing values as 0, the command line refuses it.
// The refusals name the field "window".
LoadedGlyph checkedGlyphFile(const QStringList& folders, int kind, const QString& windowText,
                             FieldFaults* faults = nullptr);

} // namespace winscreen
