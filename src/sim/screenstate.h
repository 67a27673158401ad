#pragma once
// What a two-line window screen holds and does with each frame it receives:
// the stored and temporary text of both lines, its parameters, the window-number
// glyph, and, when it plays the radio module on the PC's port, that module.

#include "sim/framereader.h"

#include "protocol/glyphlayout.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace winscreen::sim {

// The simulator's own texts: English, or Chinese under a Chinese locale.
struct Sim {
    Q_DECLARE_TR_FUNCTIONS(winscreen::sim::Sim)
};

struct LineText {
    QByteArray text;       // GBK bytes as sent, padding included
    QList<quint8> colours; // colour index (code - 1) of each byte
    int boardType = 2;
    bool set = false;
};

struct ScreenState {
    int address = 1;
    int lengthDots = 128;
    int windowNumber = 0;
    int windowColour = 1;
    ColourDigits colours; // the five colour digits of the last parameters
    int speed = 1;
    bool oePolarity = false, dataPolarity = false, latch = false;

    // Index 0 the upper line, 1 the lower one.
    std::array<LineText, 2> stored, temporary;
    std::array<bool, 2> showsTemporary{false, false};

    QByteArray glyph; // the window-number glyph, 32, 72 or 128 bytes
    int glyphColour = 1;
    GlyphLayout glyphLayout = GlyphLayout::RowsMsb; // how this screen reads the glyph's bytes
    quint8 replyMark = 0x32; // position 1 of its success reply: 0x32, or 0x61 in the other form

    const LineText& shown(int line) const {
        return showsTemporary[line] ? temporary[line] : stored[line];
    }
    // The window number the glyph shows at the head of the lines (None without one).
    WindowNumberSize glyphSize() const;
};

struct RadioModule {
    std::optional<int> kind; // 0-2; none: the screen is on the line itself
    std::array<quint8, 3> masks{0, 0, 0};
    QByteArray lastReplyA; // the challenge of the exchange in progress
};

// The outcome of one frame.
struct Handled {
    QString log;      // what the screen did with it (the traffic log's decode says what it holds)
    QByteArray reply; // bytes to send back, if any
    bool changed = false; // what the screen shows changed
};

Handled handleFrame(const LineFrame& frame, ScreenState& screen, RadioModule& module);

// GBK text bytes as readable text (for the log).
QString shownText(const QByteArray& gbk);

} // namespace winscreen::sim
