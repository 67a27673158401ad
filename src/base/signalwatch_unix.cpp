#include "base/signalwatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace winscreen {

namespace {

// The handler writes the signal's number here; the event loop reads it.
int signalPipe[2] = {-1, -1};

std::atomic<bool> signalCaught{false};
std::atomic<int> signalLast{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

void onSignal(int number) {
    signalLast = number;
    signalCaught = true;
    const char b = char(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

} // namespace

struct SignalWatch::Waker {
    QSocketNotifier notifier;
    explicit Waker(int fd)
        : notifier(fd, QSocketNotifier::Read) {}
};

SignalWatch::SignalWatch(std::function<void(int)> caught, std::initializer_list<int> more) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return; // without the pipe the signals keep their default: the program just ends
    m_waker = std::make_unique<Waker>(signalPipe[0]);
    QObject::connect(&m_waker->notifier, &QSocketNotifier::activated, &m_waker->notifier, [caught] {
        char b = 0;
        if (::read(signalPipe[0], &b, 1) == 1) caught(static_cast<unsigned char>(b));
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_signals = {SIGINT, SIGTERM};
    m_signals.append(QList<int>(more));
    for (const int s : m_signals)
        sigaction(s, &action, nullptr);
}

SignalWatch::~SignalWatch() {
    // Past the watch a signal ends the process as usual.
    if (m_waker)
        for (const int s : m_signals)
            std::signal(s, SIG_DFL);
}

const std::atomic<bool>* SignalWatch::caughtFlag() {
    return &signalCaught;
}

int SignalWatch::lastSignal() {
    return signalLast;
}

} // namespace winscreen
