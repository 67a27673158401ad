// Telnet with the COM-PORT option as a filter on the connection: the codec
// (telnet.h) and where the negotiation stands.

#include "serial/linefilter.h"
#include "serial/telnet.h"

namespace winscreen {

namespace {

class TelnetFilter : public LineFilter {
public:
    // Outgoing data needs no state: a data byte 0xFF is doubled so that it is not taken for the
    // start of a Telnet command, and every other byte passes as it is.
    QByteArray outgoing(const QByteArray& bytes) override { return telnet::escaped(bytes); }
    QByteArray incoming(const QByteArray& bytes, QByteArray& answers) override {
        return m_decoder.decode(bytes, answers);
    }
    QByteArray opening() override {
        // From here settled() stays false until the decoder has seen the COM-PORT option accepted
        // or refused.
        m_awaiting = Awaiting::Option;
        return telnet::greeting();
    }
    QByteArray settings(const LineParams& params) override {
        // After a refusal nothing is sent and m_awaiting keeps its value; settled() is true for a
        // refused option in either waiting state, so no caller is left waiting for answers.
        if (m_decoder.comPort() == telnet::ComPortState::Refused) return {};
        // Answers to an earlier request must go first: left in place they would still be complete,
        // and settled() would report the new settings as answered before the server had seen them.
        m_decoder.forgetLineAnswers();
        m_awaiting = Awaiting::Settings;
        return telnet::lineSettings(params.baudRate, params.dataBits, params.parity,
                                    params.stopBits);
    }
    // Not waited for: a server may never acknowledge these.
    QByteArray holding() override {
        return m_decoder.comPort() == telnet::ComPortState::Accepted ? telnet::modemControl()
                                                                     : QByteArray();
    }
    bool settled() const override {
        switch (m_awaiting) {
        case Awaiting::Nothing:
            return true;
        case Awaiting::Option:
            return m_decoder.comPort() != telnet::ComPortState::Asked;
        case Awaiting::Settings:
            // A server that did not take the option answers no settings.
            return m_decoder.comPort() != telnet::ComPortState::Accepted ||
                   m_decoder.lineAnswers().complete();
        }
        return true;
    }
    LineDescription description(const QString& name, const LineParams& params) const override {
        using Kind = LineDescription::Kind;
        switch (m_decoder.comPort()) {
        case telnet::ComPortState::Accepted: {
            const telnet::LineAnswers& answers = m_decoder.lineAnswers();
            // The text shows the values the server reported, which may differ from params; if even
            // one of the four is absent, the baud rate asked for is given instead.
            if (answers.complete()) return {Kind::Rfc2217Set, name, answers.text(), 0};
            return {Kind::Rfc2217Unconfirmed, name, {}, params.baudRate};
        }
        case telnet::ComPortState::Refused:
            return {Kind::TelnetRefused, name, {}, 0};
        case telnet::ComPortState::Asked:
            break;
        }
        return {Kind::Rfc2217Unanswered, name, {}, 0};
    }

private:
    enum class Awaiting { Nothing, Option, Settings };
    telnet::Decoder m_decoder;
    Awaiting m_awaiting = Awaiting::Nothing;
};

} // namespace

std::unique_ptr<LineFilter> makeTelnetFilter() {
    return std::make_unique<TelnetFilter>();
}

} // namespace winscreen
