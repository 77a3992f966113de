#pragma once
// Keeps what the user does from running inside a check. While the window is busy, every
// action and input is held back; afterwards what was held runs in the order it came, one
// at a time, from the window's own event loop: never inside a check, a dialog or an error
// report. After the window has closed nothing runs any more.

#include <cstddef>
#include <deque>
#include <functional>

namespace tavrel {

class BusyGate final {
public:
    // What the gate needs of the window and the event loop it lives in.
    class Host {
    public:
        // Holds the window's input back, or lets it through again; what is held comes back
        // through hold().
        virtual void holdInput(bool holding) = 0;
        // Whether a modal loop (a dialog, an error report) is open now.
        virtual bool isModalLoopOpen() const = 0;
        // Runs the step from the event loop once the current event has been handled.
        virtual void post(std::function<void()> step) = 0;
        // Runs the action, reporting a failure that escapes it.
        virtual void runReporting(const std::function<void()>& action) = 0;

    protected:
        ~Host() = default;
    };

    explicit BusyGate(Host& host) : m_host(host) {}
    BusyGate(const BusyGate&) = delete;
    BusyGate& operator=(const BusyGate&) = delete;

    // Runs the action now, or keeps it until what is held has run: while busy, and behind
    // what is still held unless it is one of those being run now.
    void whenIdle(std::function<void()> action);
    // Keeps input that was held back, to be delivered in its turn; input that comes while
    // nothing is running asks for the replay of what is held.
    void hold(std::function<void()> delivery);
    // Runs the work busy: input is held back meanwhile and actions wait. A failure that
    // escapes it is reported once the work has ended, with input let through while the
    // report shows; then what was held is posted to run.
    void runBusy(const std::function<void()>& work);
    // From now on nothing runs, and what was held is dropped.
    void close();

    bool isBusy() const { return m_busy; }
    std::size_t heldCount() const { return m_held.size(); }

private:
    void setHolding(bool holding);
    void postReplay();
    void runHeld();

    Host& m_host;
    std::deque<std::function<void()>> m_held;
    bool m_busy = false;
    bool m_closed = false;
    bool m_runningHeld = false;
    bool m_holding = false;
    bool m_replayPosted = false;  // a replay waits in the event loop
};

}  // namespace tavrel
