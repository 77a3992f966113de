#include "check/probe_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/errors.h"

namespace tavrel {

// A queued or running probe. Guarded by the pool's mutex.
class ProbePool::Ticket {
public:
    explicit Ticket(std::function<void()> probe) : probe(std::move(probe)) {}
    std::function<void()> probe;
    bool started = false;
    bool ended = false;
    bool abandoned = false;
};

struct ProbePool::State {
    mutable std::mutex mutex;
    std::condition_variable work;           // a probe was queued, or the pool is closing
    mutable std::condition_variable quiet;  // a probe ended
    std::deque<std::shared_ptr<Ticket>> queue;
    std::size_t liveThreads = 0;      // threads that count against the bound
    std::size_t idleThreads = 0;      // live threads waiting for work
    std::size_t startingThreads = 0;  // live threads made that have not yet looked for work
    std::size_t allThreads = 0;       // live and written-off threads
    std::size_t runningProbes = 0;
    bool closing = false;
};

void ProbePool::startDetachedThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

ProbePool::ProbePool(std::size_t maxWorkers, ThreadStarter starter)
    : m_maxWorkers(maxWorkers == 0 ? 1 : maxWorkers),
      m_starter(std::move(starter)),
      m_state(std::make_shared<State>()) {}

ProbePool::~ProbePool() {
    std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    for (auto& ticket : m_state->queue) {
        ticket->abandoned = true;
    }
    m_state->queue.clear();
    m_state->work.notify_all();
}

void ProbePool::startWorkersLocked() {
    State& state = *m_state;
    while (!state.closing && state.queue.size() > state.idleThreads + state.startingThreads &&
           state.liveThreads < m_maxWorkers) {
        try {
            // Detached: nobody ever waits for a worker, so one stuck in a call that does
            // not return holds up nothing but itself.
            m_starter([shared = m_state] { workerLoop(shared); });
        } catch (const std::exception& failure) {
            if (state.liveThreads == 0) {
                throw Error(std::string("Cannot start a thread for the check: ") + failure.what());
            }
            return;  // the workers there are take the queue in turn
        }
        ++state.liveThreads;
        ++state.allThreads;
        ++state.startingThreads;
    }
    if (state.idleThreads > 0 && !state.queue.empty()) {
        state.work.notify_all();
    }
}

std::shared_ptr<ProbePool::Ticket> ProbePool::submit(std::function<void()> probe) {
    auto ticket = std::make_shared<Ticket>(std::move(probe));
    std::lock_guard lock(m_state->mutex);
    m_state->queue.push_back(ticket);
    try {
        startWorkersLocked();
    } catch (...) {
        ticket->abandoned = true;
        std::erase(m_state->queue, ticket);
        throw;
    }
    return ticket;
}

void ProbePool::abandon(const std::shared_ptr<Ticket>& ticket) noexcept {
    if (!ticket) {
        return;
    }
    std::lock_guard lock(m_state->mutex);
    if (ticket->abandoned || ticket->ended) {
        return;
    }
    ticket->abandoned = true;
    if (!ticket->started) {
        std::erase(m_state->queue, ticket);
        return;
    }
    // Its worker is written off; another may take its place for the probes queued.
    --m_state->liveThreads;
    try {
        startWorkersLocked();
    } catch (...) {
        // Left to replenish(), which the run calls where a failure can be reported.
    }
}

void ProbePool::withdraw(const std::shared_ptr<Ticket>& ticket) noexcept {
    abandon(ticket);
}

void ProbePool::replenish() {
    std::lock_guard lock(m_state->mutex);
    startWorkersLocked();
}

std::size_t ProbePool::threadCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->allThreads;
}

bool ProbePool::waitUntilQuiet(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->quiet.wait_for(lock, timeout, [&] { return m_state->runningProbes == 0; });
}

// One worker: takes probes until the pool closes or the probe it ran was abandoned, in
// which case another thread has already taken its place in the bound.
void ProbePool::workerLoop(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    --state->startingThreads;
    for (;;) {
        ++state->idleThreads;
        state->work.wait(lock, [&] { return state->closing || !state->queue.empty(); });
        --state->idleThreads;
        if (state->queue.empty()) {
            // Closing with nothing left to do.
            --state->liveThreads;
            --state->allThreads;
            return;
        }
        std::shared_ptr<Ticket> ticket = std::move(state->queue.front());
        state->queue.pop_front();
        ticket->started = true;
        ++state->runningProbes;
        std::function<void()> probe = std::move(ticket->probe);
        lock.unlock();
        // The probe hands its own answer on; whatever escapes it is its own business.
        try {
            probe();
        } catch (...) {
        }
        probe = nullptr;
        lock.lock();
        ticket->ended = true;
        --state->runningProbes;
        state->quiet.notify_all();
        if (ticket->abandoned) {
            // Written off while it ran: its place in the bound is no longer its own.
            --state->allThreads;
            return;
        }
    }
}

}  // namespace tavrel
