#pragma once
// The blocking pause: the main thread does nothing else until the span has
// passed since the pause began. No window event and no received block is
// handled meanwhile; they wait in the queue and are handled afterwards in order.

namespace winscreen {

void blockingPause(int milliseconds);

} // namespace winscreen
