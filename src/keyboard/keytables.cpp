#include "keyboard/keytables.h"

#include "text/gbk.h"

namespace winscreen {

namespace {
std::array<QString, KeyCount> table(const char* const (&captions)[KeyCount]) {
    std::array<QString, KeyCount> t;
    for (int i = 0; i < KeyCount; ++i)
        t[i] = QString::fromUtf8(captions[i]);
    return t;
}

const char* const LowerCaptions[KeyCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",    "-",    "=",    //
    "q", "w", "e", "r", "t", "y", "u", "i", "o", "p",    "@",    "退格", //
    "a", "s", "d", "f", "g", "h", "j", "k", "l", ":",    "#",    "大写", //
    "z", "x", "c", "v", "b", "n", "m", ",", ".", "空格", "英文", "关闭"};
const char* const UpperCaptions[KeyCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",    "_",    "+",    //
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",    ";",    "退格", //
    "A", "S", "D", "F", "G", "H", "J", "K", "L", "$",    "*",    "小写", //
    "Z", "X", "C", "V", "B", "N", "M", "/", "?", "空格", "中文", "关闭"};
} // namespace

const std::array<QString, KeyCount> LowerKeys = table(LowerCaptions);
const std::array<QString, KeyCount> UpperKeys = table(UpperCaptions);

int keyFontPoints(const QString& caption) {
    // ASCII is its own GBK byte, and every unified ideograph of U+4E00-U+9FA5
    // is two GBK bytes from 0x81: the keys' captions are sized without the
    // code page (whose converter would be loaded for them alone at start-up).
    const char16_t lead = caption.isEmpty() ? u'\0' : caption.front().unicode();
    if (lead < 0x80) return 28;
    if (lead >= 0x4E00 && lead <= 0x9FA5) return 15;
    const QByteArray bytes = toGbk(caption);
    const auto first = bytes.isEmpty() ? quint8(0) : static_cast<quint8>(bytes[0]);
    return first <= 0x80 ? 28 : 15;
}

} // namespace winscreen
