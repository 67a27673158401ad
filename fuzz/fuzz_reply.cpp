// Any sequence of deliveries: the receive buffer is written only below
// position 127, and an echo is 7 to 262 bytes taken from its start. The
// gatherer of the command line stays bounded, and confirms whatever success
// the window announces for a whole reply at a delivery's start that no
// other reply cuts short.
#include "protocol/reply.h"

#include <cstdlib>

using namespace winscreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReceiveBuffer rx;
    ReplyGatherer gathered;
    size_t i = 0;
    while (i < size) {
        // One length byte (times 2, so deliveries of 128 and more occur), then the bytes.
        const size_t length = std::min<size_t>(size_t(data[i]) * 2, size - i - 1);
        const QByteArray delivery(reinterpret_cast<const char*>(data + i + 1),
                                  static_cast<qsizetype>(length));
        i += 1 + length;
        const ReceiveBuffer::Delivery d = rx.take(delivery);
        if (d.dropped != (delivery.size() >= ReceiveBuffer::DropLength)) std::abort();
        (void)replyText(delivery);
        gathered.add(delivery);
        if (gathered.bytes().size() > ReplyGatherer::Keep) std::abort();
        (void)gathered.takeSuccess(static_cast<quint8>(size));
        // What the window announces from one delivery, the gatherer confirms
        // once quiet, unless another reply begins inside its nine bytes.
        if (d.success && delivery.size() >= frame::SuccessLength &&
            cutShortBy(QByteArrayView(delivery)) != Cut::CutShort) {
            ReplyGatherer alone;
            alone.add(delivery);
            if (!alone.takeSuccess(static_cast<quint8>(*d.success), true).found) std::abort();
        }
        if (!d.dropped) {
            if (const auto echo = rx.echo()) {
                if (echo->size() < 7 || echo->size() > 262 || quint8(echo->at(0)) != 0x68)
                    std::abort();
            }
        }
        for (int k = 127; k < ReceiveBuffer::Size; ++k)
            if (rx.bytes()[k] != 0) std::abort();
    }
    return 0;
}
