// Any bytes from a network serial server: the Telnet decoder gives the same
// data and answers however the stream is cut, never more data than bytes,
// and the tool's own escaped data comes back unchanged with nothing to answer.
#include "serial/telnet.h"

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1),
                            static_cast<qsizetype>(size - 1));
    const qsizetype cut = stream.isEmpty() ? 0 : data[0] % (stream.size() + 1);

    telnet::Decoder whole;
    QByteArray wholeAnswers;
    const QByteArray wholeData = whole.decode(stream, wholeAnswers);

    telnet::Decoder pieces;
    QByteArray pieceAnswers;
    QByteArray pieceData = pieces.decode(stream.left(cut), pieceAnswers);
    pieceData += pieces.decode(stream.mid(cut), pieceAnswers);

    if (pieceData != wholeData || pieceAnswers != wholeAnswers ||
        pieces.comPort() != whole.comPort())
        std::abort();
    if (wholeData.size() > stream.size()) std::abort();

    telnet::Decoder own;
    QByteArray ownAnswers;
    if (own.decode(telnet::escaped(stream), ownAnswers) != stream || !ownAnswers.isEmpty())
        std::abort();
    return 0;
}
