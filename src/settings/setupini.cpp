#include "settings/setupini.h"

#include "text/gbk.h"

namespace winscreen {

namespace {
// The keys that are both read at start-up and written by a save, named once.
constexpr const char* DefaultValue = "DefaultValue";
constexpr const char* OldLedAddr = "OldLedAddr";
constexpr const char* NewLedAddr = "NewLedAddr";
constexpr const char* LedLength = "LedLength";
constexpr const char* OEFlag = "OEFlag";
constexpr const char* DTFlag = "DTFlag";
constexpr const char* STFlag = "STFlag";
} // namespace

const SettingKey LoadedKeys[16] = {
    {"SystemSetting", "Telephone", &Settings::Telephone},
    {"SystemSetting", "WirelessType", nullptr, &Settings::WirelessType},
    {DefaultValue, OldLedAddr, nullptr, &Settings::OldLedAddr},
    {DefaultValue, NewLedAddr, nullptr, &Settings::NewLedAddr},
    {DefaultValue, LedLength, nullptr, &Settings::LedLength},
    {DefaultValue, OEFlag, nullptr, &Settings::OEFlag},
    {DefaultValue, DTFlag, nullptr, &Settings::DTFlag},
    {DefaultValue, STFlag, nullptr, &Settings::STFlag},
    {"ShowSetting", "ShowString1", &Settings::ShowString1},
    {"ShowSetting", "ShowString2", &Settings::ShowString2},
    {"ShowSetting", "ShowString3", &Settings::ShowString3},
    {"ShowSetting", "ShowString5", &Settings::ShowString5},
    {"ShowSetting", "ShowString6", &Settings::ShowString6},
    {"SystemSetting", "WirelessMask1", nullptr, &Settings::WirelessMask1},
    {"SystemSetting", "WirelessMask2", nullptr, &Settings::WirelessMask2},
    {"SystemSetting", "WirelessMask3", nullptr, &Settings::WirelessMask3},
};

Settings loadSettings(const TIniFile& file) {
    Settings s;
    for (const SettingKey& k : LoadedKeys) {
        if (k.text) {
            // A text the file lacks keeps its default, without a trip through
            // the code page (which would load the converter for nothing).
            if (file.ValueExists(k.section, k.key))
                s.*k.text = fromGbk(file.ReadString(k.section, k.key, QByteArray()));
        } else {
            int& held = s.*k.number;
            held = file.ReadInteger(k.section, k.key, held);
        }
    }
    return s;
}

void saveParameters(TIniFile& file, const SavedParameters& v) {
    const QByteArray section = DefaultValue;
    QList<TIniFile::Entry> entries = {
        {section, OldLedAddr, toGbk(v.OldLedAddr)},
        {section, NewLedAddr, toGbk(v.NewLedAddr)},
        {section, "ShowTime", "100"},
        {section, "WindowNo", toGbk(v.WindowNo)},
        {section, LedLength, toGbk(v.LedLength)},
    };
    for (auto [set, key] : {std::pair{v.OEFlag, OEFlag}, {v.DTFlag, DTFlag}, {v.STFlag, STFlag}})
        if (set) entries.append({section, key, "1"});
    file.WriteStrings(entries); // one replacement of the file: all of it or none
}

} // namespace winscreen
