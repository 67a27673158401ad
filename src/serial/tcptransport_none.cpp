// Where the system's socket transport is not built (Windows for now: what it
// needs is written at the head of tcptransport_linux.cpp), a network serial
// server refuses to open, saying why; serial devices work.

#include "serial/transport.h"

namespace winscreen {

namespace {

class NoTcpTransport : public LineTransport {
public:
    PortOpenResult open(const QString&, const LineParams&) override {
        return {PortFault::NoNetworkLines, {}};
    }
    void holdAsComponent() override {}
    Closed close(int) override { return {}; }
    bool isOpen() const override { return false; }
    void apply(const LineParams&) override {}
    bool write(const QByteArray&) override { return false; }
    qint64 queuedBytes() override { return 0; }
    void takeWaiting(int) override {}
    qint64 bytesAvailable() const override { return 0; }
    QByteArray read(qint64) override { return {}; }
    LineDescription description() const override { return {}; }

protected:
    void pushOut(int) override {}
};

} // namespace

std::unique_ptr<LineTransport> makeTcpTransport(TcpProtocol) {
    return std::make_unique<NoTcpTransport>();
}

AdoptedLine adoptConnection(int, TcpProtocol, const QString&, const LineParams&) {
    return {std::make_unique<NoTcpTransport>(), {PortFault::NoNetworkLines, {}}};
}

} // namespace winscreen
