#pragma once
// Commands that program the channel of the radio module on the PC's port.
//  kind 0: two text commands, "%^CTS" and "XD:<channel>";
//  kind 1: one 10-byte command 55 AA 06 07 n 00 00 00 00 (sum of bytes 2-8);
//  kind 2: a question-and-answer exchange of three commands, each
//          6C L 08 <L data bytes> <sum of all before> 16.

#include <QByteArray>

#include <array>

namespace winscreen::radio {

QByteArray kind0Attention();                 // 25 5E 43 54 53 0D 0A
QByteArray kind0Channel(quint8 channelChar); // 58 44 3A <char> 0D 0A
QByteArray kind1Channel(quint8 channelChar); // channel number = char - '0'
constexpr int Kind1Size = 10;

// The whole length of a kind 2 command with L data bytes: 6C, L, 08, data, sum, 16.
constexpr int kind2Length(int dataCount) {
    return dataCount + 5;
}

// Kind 2. The answer to the query carries the module's challenge at positions
// 8 to 10; the answer command gives it back masked and unmasked.
constexpr int ChallengeEnd = 11; // a reply A shorter than this carries no challenge
// 6C L 08 <data> <sum> 16 around the given data.
QByteArray kind2Frame(const QByteArray& data);
// The data of a whole kind 2 frame with a true sum, or an empty array.
QByteArray kind2Data(const QByteArray& frame);
QByteArray kind2Query();
QByteArray kind2Answer(const QByteArray& replyA, const std::array<quint8, 3>& masks);
QByteArray kind2Setting(quint8 settingDigit);

// The first data byte of a kind 2 command and of its reply: what it is.
constexpr quint8 Kind2QueryCode = 0x30, Kind2AnswerCode = 0x31, Kind2SettingCode = 0x02;
// The data of the commands as a module reads them.
bool isKind2AnswerData(const QByteArray& data);  // 31 03 and six bytes
bool isKind2SettingData(const QByteArray& data); // 02 23 and the digit
// The module's replies: to the query, with its three-byte challenge; to the
// answer, accepted or not; to the setting, with the digit taken.
QByteArray kind2QueryReply(const QByteArray& challenge);
QByteArray kind2AnswerReply(bool accepted);
QByteArray kind2SettingReply(quint8 settingDigit);

} // namespace winscreen::radio
