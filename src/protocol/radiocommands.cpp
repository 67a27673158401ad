/*
 * Makes the channel commands for three kinds of radio module and, for kind 2, also the module's
 * replies. Kind 2 traffic in both directions is wrapped by kind2Frame, which adds the length, the
 * marks and the sum. The answer command is made from the reply to the query, so the query has to
 * go first.
 */
#include "protocol/radiocommands.h"

#include "protocol/screenframe.h"

namespace winscreen::radio {

// 6C L 08 data sum 16: the sum covers every byte before it.
QByteArray kind2Frame(const QByteArray& data) {
    // The data 30 01 become 6C 02 08 30 01 A7 16. The length is a single byte, so the data must
    // not exceed 255 bytes.
    QByteArray c;
    c.append(char(0x6C));
    c.append(static_cast<char>(data.size()));
    c.append(char(0x08));
    c.append(data);
    c.append(static_cast<char>(frame::sum8(c)));
    c.append(char(0x16));
    return c;
}

QByteArray kind2Data(const QByteArray& frame) {
    if (frame.size() < 5 || quint8(frame[0]) != 0x6C ||
        frame.size() != kind2Length(quint8(frame[1])) || quint8(frame[2]) != 0x08 ||
        quint8(frame.back()) != 0x16)
        return {};
    const QByteArray data = frame.mid(3, quint8(frame[1]));
    // Building the frame again from its data tests the sum. An empty result can also mean a whole
    // frame without data.
    return kind2Frame(data) == frame ? data : QByteArray();
}

QByteArray kind0Attention() {
    return QByteArray::fromHex("255E4354530D0A");
}

QByteArray kind0Channel(quint8 channelChar) {
    return QByteArray("XD:") + static_cast<char>(channelChar) + QByteArray("\r\n");
}

QByteArray kind1Channel(quint8 channelChar) {
    // The character '3' gives n = 3 and the sum 06 + 07 + 03 = 0x10.
    const auto n = static_cast<quint8>(channelChar - '0');
    QByteArray c = QByteArray::fromHex("55AA0607") + static_cast<char>(n) + QByteArray(4, '\0');
    c.append(static_cast<char>(frame::sum8(QByteArrayView(c).sliced(2)))); // 06 + 07 + n
    return c;
}

QByteArray kind2Query() {
    return kind2Frame(QByteArray::fromHex("3001"));
}

QByteArray kind2Answer(const QByteArray& replyA, const std::array<quint8, 3>& masks) {
    // Q_ASSERT is inactive in release builds, so the caller must see to the length.
    Q_ASSERT(replyA.size() >= ChallengeEnd);
    QByteArray data = QByteArray::fromHex("3103");
    for (int i = 0; i < 3; ++i)
        data.append(static_cast<char>(static_cast<quint8>(replyA[8 + i]) ^ masks[i]));
    data.append(replyA.mid(8, 3));
    return kind2Frame(data);
}

QByteArray kind2Setting(quint8 settingDigit) {
    return kind2Frame(QByteArray::fromHex("0223") + static_cast<char>(settingDigit));
}

bool isKind2AnswerData(const QByteArray& data) {
    return data.size() == 8 && quint8(data[0]) == Kind2AnswerCode;
}

bool isKind2SettingData(const QByteArray& data) {
    return data.size() == 3 && quint8(data[0]) == Kind2SettingCode && quint8(data[1]) == 0x23;
}

QByteArray kind2QueryReply(const QByteArray& challenge) {
    // Three frame bytes and five data bytes stand before the challenge, which puts it at positions
    // 8 to 10, where kind2Answer reads it.
    return kind2Frame(QByteArray::fromHex("3000000000") + challenge.left(3));
}

QByteArray kind2AnswerReply(bool accepted) {
    return kind2Frame(QByteArray::fromHex(accepted ? "3100" : "3101"));
}

QByteArray kind2SettingReply(quint8 settingDigit) {
    return kind2Frame(QByteArray::fromHex("0200") + static_cast<char>(settingDigit));
}

} // namespace winscreen::radio
