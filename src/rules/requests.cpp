#include "rules/requests.h"

#include "link/fields.h"
#include "protocol/glyph.h"
#include "text/gbk.h"

namespace winscreen {

namespace {

// The value given, or the default where none was.
QString valueOr(const GivenValues& given, const char* name, const char* fallback) {
    // Only an absent value takes the default; one given empty stays empty and goes to the check as
    // it is.
    return given(QLatin1String(name)).value_or(QLatin1String(fallback));
}

// A flag: given as yes, or not.
bool flagOf(const GivenValues& given, const char* name) {
    // An absent flag reads as empty and so as no. A word isYes does not know is also a no, not a
    // refusal.
    return isYes(given(QLatin1String(name)).value_or(QString()));
}

} // namespace

MessageFrame checkedMessage(const TextToSend& t, const GivenValues& given, FieldFaults* faults) {
    // Each value within its range; a refused one stands in as its range's least.
    const auto integer = [&](const char* name, const char* fallback, FieldRange range) {
        // The range's least is itself a valid value, so the later steps can work with it: a length
        // of "3" is recorded as refused and 8 dots are used.
        return checkedOr(faults, range.low, [&] {
            return checkedInteger(QLatin1String(name), valueOr(given, name, fallback), range);
        });
    };
    const auto code = [&](const char* name, const char* fallback, FieldRange range) {
        return checkedOr(faults, range.low, [&] {
            return checkedCode(QLatin1String(name), valueOr(given, name, fallback), range);
        });
    };
    MessageRequest r;
    r.address = quint8(integer("address", "254", AddressRange));
    r.command = t.command;
    // The board is read before the colours because it sets their range: colour "5" passes for a
    // full-colour board and is refused for a dual one. A refused board counts as dual from here
    // on.
    r.boardType = checkedOr(faults, 2, [&] {
        return checkedBoard(QStringLiteral("board"), valueOr(given, "board", "dual"));
    });
    const FieldRange colours = r.boardType == 2 ? DualColourRange : ColourRange;
    // The length is given in dots but kept in cells of 8: the default 128 makes 16.
    r.textCells = frame::cellsOfDots(integer("length", "128", LengthRange));
    r.chineseColour = code("chinese-colour", "1", colours);
    r.asciiColour = code("ascii-colour", "1", colours);
    r.reserved =
        reservedCells(WindowNumberSize(code("window-kind", "0", WindowKindRange)), t.command);
    r.alignment = flagOf(given, "centred") ? Alignment::Centre : Alignment::Left;
    // A text with more characters than a frame has data bytes cannot fit:
    // refused before any work on its characters.
    const auto refuse = [&](const QString& why) {
        // Serves both length checks. The refusal carries the text's own field, so it names the
        // option or column the text came from.
        const FieldRefusal refusal{t.field, why};
        if (!faults) throw refusal;
        faults->add(refusal);
        return MessageFrame{};
    };
    if (t.text.size() > frame::MaxData)
        return refuse(
            FieldWords::tr(
                "too long for a frame: %1 characters, a frame holds at most %2 data bytes")
                .arg(t.text.size())
                .arg(frame::MaxData));
    // The empty optional marks a refusal; a plain empty string could not be told from a text that
    // is empty.
    const std::optional<QString> checked = checkedOr(faults, std::optional<QString>(), [&] {
        return std::optional(checkedText(t.field, t.text));
    });
    if (!checked) return {};
    QString text = *checked;
    // The call number is read for this line only, so a bad one given with another line is not
    // refused. It is filled in before the conversion, so that its digits count towards the frame's
    // length.
    if (t.command == frame::LowerTemporary)
        text = fillCallTemplate(text, integer("call-number", "1", CallNumberRange));
    r.text = toGbk(text);
    MessageFrame built = buildMessageFrame(r);
    // The count of characters was only a lower bound, since a Chinese character takes two bytes in
    // GBK: 100 of them make 200 data bytes. The built frame gives the true length.
    if (built.status == MessageFrame::Status::TooLong)
        return refuse(FieldWords::tr("too long for a frame: %1 data bytes, at most %2")
                          .arg(built.dataLength)
                          .arg(frame::MaxData));
    return built;
}

// The order of the reads is the order in which refusals are recorded and, without faults, decides
// which one is thrown.
ParameterValues checkedParameters(const GivenValues& given, FieldFaults* faults) {
    const auto integer = [&](const char* name, const char* fallback, FieldRange range) {
        return checkedOr(faults, range.low, [&] {
            return checkedInteger(QLatin1String(name), valueOr(given, name, fallback), range);
        });
    };
    ParameterValues values;
    values.address = integer("address", "1", AddressRange);
    values.newAddress = integer("new-address", "2", AddressRange);
    values.windowNumber = integer("window", "0", WindowNumberRange);
    values.textCells = frame::cellsOfDots(integer("length", "128", LengthRange));
    values.speed = integer("speed", "1", SpeedRange);
    struct Colour {
        const char* name;
        const char* fallback;
        FieldRange range;
    };
    static constexpr Colour Colours[] = {{"window-colour", "1", ColourRange},
                                         {"chinese-call-colour", "1", ColourRange},
                                         {"ascii-call-colour", "1", ColourRange},
                                         {"window-background", "0", BackgroundRange},
                                         {"content-background", "0", BackgroundRange}};
    std::array<quint8, 5> digits{};
    for (size_t i = 0; i < digits.size(); ++i)
        digits[i] = quint8(checkedOr(faults, Colours[i].range.low, [&] {
            return checkedCode(QLatin1String(Colours[i].name),
                               valueOr(given, Colours[i].name, Colours[i].fallback),
                               Colours[i].range);
        }));
    values.setColours({digits[0], digits[1], digits[2], digits[3], digits[4]});
    values.oePolarity = flagOf(given, "oe");
    values.dataPolarity = flagOf(given, "data-polarity");
    values.latch = flagOf(given, "latch");
    return values;
}

// The load and its checks run inside one checkedOr, so each failure becomes a refusal and, with
// faults, an empty LoadedGlyph is returned.
LoadedGlyph checkedGlyphFile(const QStringList& folders, int kind, const QString& windowText,
                             FieldFaults* faults) {
    return checkedOr(faults, LoadedGlyph{}, [&] {
        const QString field = QStringLiteral("window");
        LoadedGlyph loaded = ScreenLink::loadGlyph(folders, GlyphSize(kind), windowText);
        switch (loaded.status) {
        case LoadedGlyph::Status::NoFile:
            // value(0) gives an empty string for an empty folder list, where an index would be out
            // of range.
            throw FieldRefusal{field, FieldWords::tr("no glyph file %1 in %2")
                                          .arg(loaded.kind.fileName, folders.value(0))};
        case LoadedGlyph::Status::Unreadable:
            throw FieldRefusal{
                field, FieldWords::tr("cannot read %1: %2").arg(loaded.path, loaded.reason)};
        case LoadedGlyph::Status::Ok:
            break;
        }
        // The window sends the missing values as 0; a hall set up from the
        // command line gets the glyph whole or not at all.
        if (const int have = loaded.glyph.valuesParsed(), need = loaded.kind.count; have < need)
            throw FieldRefusal{field, FieldWords::tr("%1 holds %2 values, the glyph needs %3")
                                          .arg(loaded.path)
                                          .arg(have)
                                          .arg(need)};
        return loaded;
    });
}

} // namespace winscreen
