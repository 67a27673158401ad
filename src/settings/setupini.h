#pragma once
// "Setup.ini": the tool's defaults and the screen parameters saved last.
// Read once at start-up; the "修改参数" command writes the DefaultValue keys back.

#include "settings/tinifile.h"

#include <QString>

namespace winscreen {

// The held settings, named after their keys. Texts are kept as the window shows them.
struct Settings {
    QString Telephone = QStringLiteral(" ");
    int WirelessType = 2;
    // The masks a radio module of kind 2 expects on its challenge (low 8 bits used).
    int WirelessMask1 = 0;
    int WirelessMask2 = 0;
    int WirelessMask3 = 0;
    int OldLedAddr = 1;
    int NewLedAddr = 2;
    int WindowNo = 0;
    int LedLength = 128;
    int OEFlag = 0;
    int DTFlag = 0;
    int STFlag = 0;
    QString ShowString1 = QStringLiteral("业务一(上行)");
    QString ShowString2 = QStringLiteral("业务一(下行)");
    QString ShowString3 = QStringLiteral("临时信息-1");
    QString ShowString5 = QStringLiteral("请A001号");
    QString ShowString6 = QStringLiteral("请A002号");
};

// One key of the file: where it lives, its default, and the held value it fills.
struct SettingKey {
    const char* section;
    const char* key;
    QString Settings::*text = nullptr; // a text key
    int Settings::*number = nullptr;   // an integer key
};

// The keys read at start-up, in the order they are read.
extern const SettingKey LoadedKeys[16];

// Reads the keys of LoadedKeys; a missing file, section or key, or an integer that
// is not a whole number, leaves the default. Never creates or changes the file.
Settings loadSettings(const TIniFile& file);

// What the parameter save writes, taken from the window's fields as typed.
struct SavedParameters {
    QString OldLedAddr; // Edit11
    QString NewLedAddr; // Edit12
    QString WindowNo;   // Edit14
    QString LedLength;  // ComboBox8
    bool OEFlag = false, DTFlag = false, STFlag = false;
};

// Writes the DefaultValue section: the four numbers as typed, ShowTime "100", and
// each flag as 1 only when it is set (a cleared flag keeps the value in the file).
// All keys go into the file at once; on failure it throws IniWriteError and the
// file keeps every byte it had.
void saveParameters(TIniFile& file, const SavedParameters& values);

} // namespace winscreen
