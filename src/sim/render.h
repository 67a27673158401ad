#pragma once
// Draws the screen as LED dots: 32 rows (two lines of 16) by the screen's
// length, the window-number glyph at the head, each character in its colour.

#include "sim/screenstate.h"

#include <QImage>

namespace winscreen::sim {

constexpr int Rows = 32;

// The colour of a lit dot for a colour code 1-7 (red, green, red+green, blue,
// red+blue, green+blue, white); code 0 is dark.
QColor ledColour(int code);

// The dots, one pixel each, black where dark. scrollDots moves a line whose
// text is longer than the line.
QImage renderDots(const ScreenState& screen, int scrollDots = 0);

// The dots drawn as round LEDs, pitch pixels apart, on a dark board.
QImage renderScreen(const ScreenState& screen, int scrollDots = 0, int pitch = 6);

// Every screen's picture, one under another.
QImage renderHall(const QList<ScreenState>& screens, int scrollDots = 0, int pitch = 4);

} // namespace winscreen::sim
