#pragma once
// Telnet with the COM-PORT option (RFC 854 framing, RFC 2217 control): what a
// network serial server speaks when the client sets the line. The codec is
// pure: bytes in, the line's data and the answers to send back out.

#include <QByteArray>
#include <QByteArrayView>
#include <QSerialPort>
#include <QString>

#include <optional>

namespace winscreen::telnet {

constexpr quint8 Iac = 0xFF;
constexpr quint8 Dont = 0xFE;
constexpr quint8 Do = 0xFD;
constexpr quint8 Wont = 0xFC;
constexpr quint8 Will = 0xFB;
constexpr quint8 Sb = 0xFA;
constexpr quint8 Se = 0xF0;

constexpr quint8 Binary = 0;
constexpr quint8 Echo = 1;
constexpr quint8 SuppressGoAhead = 3;
constexpr quint8 ComPort = 44;

// COM-PORT-OPTION commands, client to server; the server answers each with 100 more.
constexpr quint8 SetBaudRate = 1;
constexpr quint8 SetDataSize = 2;
constexpr quint8 SetParity = 3;
constexpr quint8 SetStopSize = 4;
constexpr quint8 SetControl = 5;
constexpr quint8 ServerOffset = 100;

// The line's data made safe for the connection: each 0xFF doubled.
QByteArray escaped(QByteArrayView data);

// The four line settings as COM-PORT subnegotiations, values escaped.
QByteArray lineSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                        QSerialPort::StopBits stopBits);
// No flow control, DTR and RTS off: the line as the tool's serial port holds it.
QByteArray modemControl();
// What the client offers when the connection opens: binary both ways, no
// go-ahead, and the COM-PORT option.
QByteArray greeting();

// Where the server stands on the COM-PORT option.
enum class ComPortState { Asked, Accepted, Refused };

// What the server answered to the client's line settings: each value as the
// server says it set it, none when it has not answered that one.
struct LineAnswers {
    std::optional<quint32> baudRate;
    std::optional<quint8> dataSize, parity,
        stopSize; // parity 1 none, 2 odd, 3 even, 4 mark, 5 space
    bool complete() const { return baudRate && dataSize && parity && stopSize; }
    // "9600 8N1"; the values not answered as "?".
    QString text() const;
};

class Decoder {
public:
    // Subnegotiations longer than this are skipped to their end, not kept.
    static constexpr int MaxSubnegotiation = 64;

    // Takes bytes from the server: returns the line's data (IAC IAC as one
    // 0xFF, commands removed) and appends to answers what must be sent back.
    // Commands may be cut anywhere between two calls.
    QByteArray decode(QByteArrayView bytes, QByteArray& answers);

    ComPortState comPort() const { return m_comPort; }
    // COM-PORT answers and notifications the server sent (counted, not acted on).
    int comPortReplies() const { return m_comPortReplies; }
    // The server's answers to the line settings since the last forgetLineAnswers().
    const LineAnswers& lineAnswers() const { return m_lineAnswers; }
    void forgetLineAnswers() { m_lineAnswers = {}; }

private:
    void onVerb(quint8 verb, quint8 option, QByteArray& answers);
    void onSubnegotiation();

    enum class State { Data, Command, Option, Sub, SubIac };
    State m_state = State::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    bool m_subTooLong = false;
    ComPortState m_comPort = ComPortState::Asked;
    int m_comPortReplies = 0;
    LineAnswers m_lineAnswers;
    // Options whose state was answered once: a server that repeats itself gets no echo back.
    bool m_weAnswered[256] = {};
    bool m_theyAnswered[256] = {};
};

} // namespace winscreen::telnet
