#include "app/busy_gate.h"

#include <exception>
#include <utility>

namespace tavrel {

void BusyGate::whenIdle(std::function<void()> action) {
    if (m_closed) {
        return;
    }
    if (m_busy || (!m_held.empty() && !m_runningHeld)) {
        m_held.push_back(std::move(action));
        return;
    }
    action();
}

void BusyGate::hold(std::function<void()> delivery) {
    if (m_closed) {
        return;
    }
    m_held.push_back(std::move(delivery));
    // Input held while the window is neither busy nor replaying means a replay was put off
    // (a modal loop from elsewhere was open when it came): it is asked for again, or the
    // window would hold its input for ever.
    if (!m_busy && !m_runningHeld && !m_replayPosted) {
        postReplay();
    }
}

void BusyGate::runBusy(const std::function<void()>& work) {
    std::exception_ptr failure;
    m_busy = true;
    setHolding(true);
    try {
        work();
    } catch (...) {
        // Reported below, once the work has ended, so that nothing held back runs inside
        // the report.
        failure = std::current_exception();
    }
    m_busy = false;
    if (failure) {
        // While the report shows, the window is blocked as usual and its input not held.
        setHolding(false);
        m_host.runReporting([&failure] { std::rethrow_exception(failure); });
    }
    if (m_held.empty() || m_closed) {
        setHolding(false);
        return;
    }
    // Input keeps joining the queue behind what was held until the queue has run.
    setHolding(true);
    postReplay();
}

void BusyGate::postReplay() {
    m_replayPosted = true;
    m_host.post([this] { runHeld(); });
}

void BusyGate::close() {
    m_closed = true;
    m_held.clear();
}

void BusyGate::setHolding(bool holding) {
    if (holding != m_holding) {
        m_holding = holding;
        m_host.holdInput(holding);
    }
}

void BusyGate::runHeld() {
    m_replayPosted = false;
    // Only from the window's own loop: work, a dialog or a report that is open now came from
    // an earlier held action, and the rest waits until that action has returned.
    if (m_runningHeld || m_busy || m_host.isModalLoopOpen()) {
        return;
    }
    m_runningHeld = true;
    while (!m_held.empty() && !m_closed) {
        std::function<void()> next = std::move(m_held.front());
        m_held.pop_front();
        // Delivered as it came; work it starts holds input again on its own.
        setHolding(false);
        m_host.runReporting(next);
    }
    setHolding(false);
    m_held.clear();
    m_runningHeld = false;
}

}  // namespace tavrel
