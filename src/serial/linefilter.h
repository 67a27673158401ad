#pragma once
// What a network serial server's protocol does on the connection, apart from
// the socket that carries it: how the line's bytes travel each way, what is
// said on connecting, how the line's settings are asked for and when the
// server's answers are in. Raw TCP carries the bytes as they are; Telnet
// with the COM-PORT option escapes them and negotiates (telnetfilter.h).

#include "serial/transport.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace winscreen {

class LineFilter {
public:
    virtual ~LineFilter() = default;
    // The line's bytes as the connection carries them.
    virtual QByteArray outgoing(const QByteArray& bytes) { return bytes; }
    // What came on the connection: the line's bytes; what must be sent back
    // (a negotiation's answers) is appended to answers.
    virtual QByteArray incoming(const QByteArray& bytes, QByteArray& answers) {
        Q_UNUSED(answers);
        return bytes;
    }
    // Said first, once the connection is up.
    virtual QByteArray opening() { return {}; }
    // The settings asked of the server; none where the server keeps its own.
    virtual QByteArray settings(const LineParams& params) {
        Q_UNUSED(params);
        return {};
    }
    // The line held as the serial component holds its port (no flow
    // control, DTR and RTS off), where the server lets the client say so.
    virtual QByteArray holding() { return {}; }
    // Whether the server has answered what the opening and the last
    // settings asked (a server that answers nothing is waited for a while).
    virtual bool settled() const { return true; }
    // What the line is and who sets it.
    virtual LineDescription description(const QString& name, const LineParams& params) const {
        Q_UNUSED(params);
        return {LineDescription::Kind::RawTcp, name, {}, 0};
    }
};

// Telnet with the COM-PORT option (RFC 2217).
std::unique_ptr<LineFilter> makeTelnetFilter();

} // namespace winscreen
