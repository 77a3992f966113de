#pragma once
// A bounded pool of worker threads for file-system probes. A probe whose caller has
// given up on it is abandoned: its worker no longer counts against the bound, finishes
// the call on its own and then ends; nobody ever waits for it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace tavrel {

class ProbePool final {
public:
    // Starts one detached thread running the function; raises (std::system_error, as
    // std::thread does) when no thread can be made.
    using ThreadStarter = std::function<void(std::function<void()>)>;
    static void startDetachedThread(std::function<void()> body);

    // At most maxWorkers threads run probes that are not abandoned; threads are made
    // when needed and kept for the next probes.
    explicit ProbePool(std::size_t maxWorkers, ThreadStarter starter = startDetachedThread);
    // Tells the idle workers to end; workers still busy end when their probe returns.
    // Never waits for a busy worker.
    ~ProbePool();
    ProbePool(const ProbePool&) = delete;
    ProbePool& operator=(const ProbePool&) = delete;

    class Ticket;
    // Queues the probe; it runs on a worker as soon as one is free. Raises Error when no
    // worker exists and none can be made (the probe is then not queued).
    std::shared_ptr<Ticket> submit(std::function<void()> probe);
    // Gives up on the probe: dropped when it has not started, otherwise its worker is
    // written off and no longer counts against the bound; a worker is made in its place
    // when probes are queued. Safe to call more than once and after the probe has ended;
    // never raises (a worker that cannot be made is left to replenish()).
    void abandon(const std::shared_ptr<Ticket>& ticket) noexcept;
    // The same as abandon(): a probe nobody needs any more holds no place in the bound.
    void withdraw(const std::shared_ptr<Ticket>& ticket) noexcept;
    // Makes the workers the queued probes need. Raises Error when probes are queued, no
    // worker is left to take them and none can be made.
    void replenish();

    std::size_t maxWorkers() const { return m_maxWorkers; }
    // Threads that exist now, abandoned ones included (for tests and diagnostics).
    std::size_t threadCount() const;
    // Waits, at most for the given time, until no thread of the pool runs a probe; with
    // no time, tells whether none does. For the end of the process and for tests that
    // must know every worker has let go of their fixtures.
    bool waitUntilQuiet(std::chrono::milliseconds timeout) const;

private:
    struct State;
    static void workerLoop(const std::shared_ptr<State>& state);
    // Makes workers for the queued probes, up to the bound; with the mutex held. Raises
    // only when none is left to take them.
    void startWorkersLocked();

    std::size_t m_maxWorkers;
    ThreadStarter m_starter;
    std::shared_ptr<State> m_state;
};

}  // namespace tavrel
