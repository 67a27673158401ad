#pragma once
// The on-screen keyboard's 48 keys: two layers of captions, places and fonts.

#include <QString>

#include <array>

namespace winscreen {

constexpr int KeyCount = 48;
constexpr int KeysPerRow = 12;

// Captions of keys 1 to 48 (index 0 is key 1).
extern const std::array<QString, KeyCount> LowerKeys; // digits, lower case, shown at start-up
extern const std::array<QString, KeyCount> UpperKeys; // digits, upper case, other marks

// The key captions with a role of their own.
inline const QString BackspaceCaption = QStringLiteral("退格");
inline const QString SpaceCaption = QStringLiteral("空格");
inline const QString UpperLayerCaption = QStringLiteral("大写"); // on the lower layer
inline const QString LowerLayerCaption = QStringLiteral("小写"); // on the upper layer
inline const QString EnglishCaption = QStringLiteral("英文");
inline const QString ChineseCaption = QStringLiteral("中文");
inline const QString CloseCaption = QStringLiteral("关闭");
constexpr int LanguageKey = 47;

// Key n (1..48) in the panel: 50 x 50 pixels, 5 pixels apart, from (27, 5).
constexpr int keyLeft(int n) {
    return 27 + 55 * ((n - 1) % KeysPerRow);
}
constexpr int keyTop(int n) {
    return 5 + 55 * ((n - 1) / KeysPerRow);
}
constexpr int KeySize = 50;

// Caption size in points: 28 for an ASCII caption (first GBK byte 0x80 or below),
// 15 for a Chinese one.
int keyFontPoints(const QString& caption);

} // namespace winscreen
