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
    // At most maxWorkers threads run probes that are not abandoned; threads are made
    // when needed and kept for the next probes.
    explicit ProbePool(std::size_t maxWorkers);
    // Tells the idle workers to end; workers still busy end when their probe returns.
    // Never waits for a busy worker.
    ~ProbePool();
    ProbePool(const ProbePool&) = delete;
    ProbePool& operator=(const ProbePool&) = delete;

    class Ticket;
    // Queues the probe; it runs on a worker as soon as one is free.
    std::shared_ptr<Ticket> submit(std::function<void()> probe);
    // Gives up on the probe: dropped when it has not started, otherwise its worker is
    // written off. Safe to call more than once and after the probe has ended.
    void abandon(const std::shared_ptr<Ticket>& ticket);
    // Drops the probe when it has not started; one that runs goes on to its end on its
    // worker, which then takes the next probe.
    void withdraw(const std::shared_ptr<Ticket>& ticket);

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

    std::size_t m_maxWorkers;
    std::shared_ptr<State> m_state;
};

}  // namespace tavrel
