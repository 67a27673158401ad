/*
 * Speaks the client's side of Telnet with the COM-PORT option, turning line settings into bytes to
 * send and splitting received bytes into line data and protocol. The free functions build frames
 * and keep no state, while the Decoder carries its state from one call to the next, so a command
 * cut in two by the network is still understood. Replies that the protocol calls for are appended
 * to the caller's answers, which the caller has to send. What the server reports about its line is
 * collected in a LineAnswers that can be shown as text.
 */
#include "serial/telnet.h"

namespace winscreen::telnet {

namespace {

QByteArray command(quint8 verb, quint8 option) {
    const char bytes[3] = {char(Iac), char(verb), char(option)};
    return QByteArray(bytes, 3);
}

// Only the value is escaped: a 0xFF in it would otherwise read as the start of a command and could
// end the block early. The framing bytes have to stay single.
QByteArray subnegotiation(quint8 what, QByteArrayView value) {
    const char head[4] = {char(Iac), char(Sb), char(ComPort), char(what)};
    QByteArray out(head, 4);
    out += escaped(value);
    out += char(Iac);
    out += char(Se);
    return out;
}

// The wire codes start at 1 for no parity, and LineAnswers::text() indexes its letters by the same
// codes, so the two must change together.
quint8 parityCode(QSerialPort::Parity parity) {
    switch (parity) {
    case QSerialPort::OddParity:
        return 2;
    case QSerialPort::EvenParity:
        return 3;
    case QSerialPort::MarkParity:
        return 4;
    case QSerialPort::SpaceParity:
        return 5;
    default:
        return 1;
    }
}

// The options this client takes part in: binary data and no go-ahead both
// ways, and the COM-PORT option on the client's side.
bool weWill(quint8 option) {
    return option == Binary || option == SuppressGoAhead || option == ComPort;
}
// ComPort is left out, so a server offering that option for its own side is answered with Dont.
bool theyMay(quint8 option) {
    return option == Binary || option == SuppressGoAhead;
}

} // namespace

QByteArray escaped(QByteArrayView data) {
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out += c;
        if (quint8(c) == Iac) out += c;
    }
    return out;
}

QByteArray lineSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                        QSerialPort::StopBits stopBits) {
    const auto rate = quint32(baudRate);
    // Most significant byte first: 115200 is 0x0001C200 and goes out as 00 01 C2 00, which
    // onSubnegotiation() puts together the same way.
    const char rateBytes[4] = {char(rate >> 24), char(rate >> 16), char(rate >> 8), char(rate)};
    const char size = char(dataBits >= 5 && dataBits <= 8 ? int(dataBits) : 8);
    const char stop = char(stopBits == QSerialPort::TwoStop          ? 2
                           : stopBits == QSerialPort::OneAndHalfStop ? 3
                                                                     : 1);
    const char parityByte = char(parityCode(parity));
    return subnegotiation(SetBaudRate, QByteArrayView(rateBytes, 4)) +
           subnegotiation(SetDataSize, QByteArrayView(&size, 1)) +
           subnegotiation(SetParity, QByteArrayView(&parityByte, 1)) +
           subnegotiation(SetStopSize, QByteArrayView(&stop, 1));
}

// One SetControl block carries one value, hence three blocks in a row.
QByteArray modemControl() {
    const char noFlow = 1, dtrOff = 9, rtsOff = 12;
    return subnegotiation(SetControl, QByteArrayView(&noFlow, 1)) +
           subnegotiation(SetControl, QByteArrayView(&dtrOff, 1)) +
           subnegotiation(SetControl, QByteArrayView(&rtsOff, 1));
}

// onVerb() stays silent when the server agrees to these options, because they have been said here
// already.
QByteArray greeting() {
    return command(Will, Binary) + command(Do, Binary) + command(Will, SuppressGoAhead) +
           command(Do, SuppressGoAhead) + command(Will, ComPort);
}

QByteArray Decoder::decode(QByteArrayView bytes, QByteArray& answers) {
    // An input byte yields at most one data byte, so this reservation is enough.
    QByteArray data;
    data.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = quint8(ch);
        switch (m_state) {
        case State::Data:
            if (b == Iac)
                m_state = State::Command;
            else
                data += ch;
            break;
        case State::Command:
            if (b == Iac) {
                data += ch; // an escaped 0xFF
                m_state = State::Data;
            } else if (b == Do || b == Dont || b == Will || b == Wont) {
                m_verb = b;
                m_state = State::Option;
            } else if (b == Sb) {
                m_sub.clear();
                m_subTooLong = false;
                m_state = State::Sub;
            } else {
                m_state = State::Data; // NOP, GA, break and the like: nothing to do
            }
            break;
        case State::Option:
            // The verb is kept in a member because its option byte may only come with the next
            // call.
            onVerb(m_verb, b, answers);
            m_state = State::Data;
            break;
        case State::Sub:
            if (b == Iac)
                m_state = State::SubIac;
            else if (m_sub.size() < MaxSubnegotiation)
                m_sub += ch;
            else
                m_subTooLong = true;
            break;
        case State::SubIac:
            if (b == Se) {
                // A block that outgrew the limit is dropped whole, since a cut value could pass
                // for a valid one.
                if (!m_subTooLong) onSubnegotiation();
                m_state = State::Data;
            } else {
                // IAC IAC inside: a 0xFF of the value. Anything else ends a
                // broken subnegotiation; the byte is taken as a command.
                if (b == Iac) {
                    if (m_sub.size() < MaxSubnegotiation)
                        m_sub += ch;
                    else
                        m_subTooLong = true;
                    m_state = State::Sub;
                } else {
                    m_state = State::Command;
                    const char again = ch;
                    // The byte goes through the Command case by a nested call on the same state.
                    // After IAC Sb ... IAC Will, the unfinished block is dropped and the next byte
                    // is taken as the option of Will.
                    data += decode(QByteArrayView(&again, 1), answers);
                }
            }
            break;
        }
    }
    return data;
}

// Each option is refused at most once per direction, so two ends that keep repeating themselves
// cannot loop.
void Decoder::onVerb(quint8 verb, quint8 option, QByteArray& answers) {
    switch (verb) {
    case Do:
        if (option == ComPort) m_comPort = ComPortState::Accepted;
        // We offered these already; others are refused once.
        if (!weWill(option) && !m_weAnswered[option]) {
            answers += command(Wont, option);
            m_weAnswered[option] = true;
        }
        break;
    case Dont:
        if (option == ComPort) m_comPort = ComPortState::Refused;
        if (weWill(option) && !m_weAnswered[option]) {
            answers += command(Wont, option);
            m_weAnswered[option] = true;
        }
        break;
    case Will:
        // The server's echo would send the tool's own frames back as replies.
        if (!theyMay(option) && !m_theyAnswered[option]) {
            answers += command(Dont, option);
            m_theyAnswered[option] = true;
        }
        break;
    case Wont:
        if (theyMay(option) && !m_theyAnswered[option]) {
            answers += command(Dont, option);
            m_theyAnswered[option] = true;
        }
        break;
    default:
        break;
    }
}

void Decoder::onSubnegotiation() {
    if (m_sub.isEmpty() || quint8(m_sub[0]) != ComPort) return;
    // Counted before the length check, so a reply without a value still shows that the server
    // speaks the option.
    ++m_comPortReplies;
    if (m_subTooLong || m_sub.size() < 3) return;
    const auto at = [&](int i) { return quint8(m_sub[i]); };
    switch (at(1)) {
    case ServerOffset + SetBaudRate:
        // Six bytes are the option, the code and four of the rate; with fewer, the rate known so
        // far stays.
        if (m_sub.size() >= 6)
            m_lineAnswers.baudRate =
                quint32(at(2)) << 24 | quint32(at(3)) << 16 | quint32(at(4)) << 8 | at(5);
        break;
    case ServerOffset + SetDataSize:
        m_lineAnswers.dataSize = at(2);
        break;
    case ServerOffset + SetParity:
        m_lineAnswers.parity = at(2);
        break;
    case ServerOffset + SetStopSize:
        m_lineAnswers.stopSize = at(2);
        break;
    default:
        break;
    }
}

// Parts the server has not reported show as "?". Rate 9600, size 8, parity 3 and stop 1 give "9600
// 8E1".
QString LineAnswers::text() const {
    const QString rate = baudRate ? QString::number(*baudRate) : QStringLiteral("?");
    const QString size = dataSize ? QString::number(*dataSize) : QStringLiteral("?");
    QString parityLetter = QStringLiteral("?");
    if (parity && *parity >= 1 && *parity <= 5)
        parityLetter = QString(QLatin1Char("NOEMS"[*parity - 1]));
    QString stop = QStringLiteral("?");
    if (stopSize)
        stop = *stopSize == 2   ? QStringLiteral("2")
               : *stopSize == 3 ? QStringLiteral("1.5")
                                : QStringLiteral("1");
    return QStringLiteral("%1 %2%3%4").arg(rate, size, parityLetter, stop);
}

} // namespace winscreen::telnet
