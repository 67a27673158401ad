#include "base/signalwatch.h"

#include <QTimer>

#include <csignal>

namespace winscreen {

namespace {

// Windows runs a console's Ctrl+C handler on a thread of its own: the handler
// only raises the flag, and a timer on the watching thread hands it on.
std::atomic<bool> signalCaught{false};
std::atomic<int> signalLast{0};
std::atomic<bool> signalHandedOn{true};

void onSignal(int number) {
    signalLast = number;
    signalCaught = true;
    signalHandedOn = false;
    std::signal(number, onSignal); // the handler is reset at each signal
}

} // namespace

struct SignalWatch::Waker {
    QTimer timer;
};

SignalWatch::SignalWatch(std::function<void(int)> caught, std::initializer_list<int> more) {
    m_waker = std::make_unique<Waker>();
    QObject::connect(&m_waker->timer, &QTimer::timeout, &m_waker->timer, [caught] {
        if (!signalHandedOn.exchange(true)) caught(signalLast);
    });
    m_waker->timer.start(50);
    m_signals = {SIGINT, SIGTERM};
    m_signals.append(QList<int>(more));
    for (const int s : m_signals)
        std::signal(s, onSignal);
}

SignalWatch::~SignalWatch() {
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
