#pragma once
// The signals that ask a program to stop (Ctrl+C, kill; a closed terminal)
// handed to a function on this thread's event loop for as long as the watch
// lives, instead of ending the process there and then; afterwards they end
// it as usual. One watch at a time.

#include <QObject>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>

namespace winscreen {

class SignalWatch {
public:
    // SIGINT and SIGTERM, and the others named (SIGHUP where there is one).
    explicit SignalWatch(std::function<void(int)> caught, std::initializer_list<int> more = {});
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
    // Raised by the signal handler itself, for waits that run no event loop.
    static const std::atomic<bool>* caughtFlag();
    // The last signal caught, 0 for none.
    static int lastSignal();

private:
    struct Waker;
    std::unique_ptr<Waker> m_waker;
    QList<int> m_signals;
};

} // namespace winscreen
