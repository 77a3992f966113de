#include "check/probe_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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
    std::size_t liveThreads = 0;  // threads that count against the bound
    std::size_t idleThreads = 0;  // live threads waiting for work
    std::size_t allThreads = 0;   // live and written-off threads
    std::size_t runningProbes = 0;
    bool closing = false;
};

ProbePool::ProbePool(std::size_t maxWorkers)
    : m_maxWorkers(maxWorkers == 0 ? 1 : maxWorkers), m_state(std::make_shared<State>()) {}

ProbePool::~ProbePool() {
    std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    for (auto& ticket : m_state->queue) {
        ticket->abandoned = true;
    }
    m_state->queue.clear();
    m_state->work.notify_all();
}

std::shared_ptr<ProbePool::Ticket> ProbePool::submit(std::function<void()> probe) {
    auto ticket = std::make_shared<Ticket>(std::move(probe));
    std::lock_guard lock(m_state->mutex);
    m_state->queue.push_back(ticket);
    if (m_state->idleThreads > 0) {
        m_state->work.notify_one();
    } else if (m_state->liveThreads < m_maxWorkers) {
        ++m_state->liveThreads;
        ++m_state->allThreads;
        // Detached: nobody ever waits for a worker, so one stuck in a call that does not
        // return holds up nothing but itself.
        std::thread(workerLoop, m_state).detach();
    }
    return ticket;
}

void ProbePool::abandon(const std::shared_ptr<Ticket>& ticket) {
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
    if (!m_state->queue.empty() && m_state->idleThreads == 0 && !m_state->closing &&
        m_state->liveThreads < m_maxWorkers) {
        ++m_state->liveThreads;
        ++m_state->allThreads;
        std::thread(workerLoop, m_state).detach();
    }
}

void ProbePool::withdraw(const std::shared_ptr<Ticket>& ticket) {
    if (!ticket) {
        return;
    }
    std::lock_guard lock(m_state->mutex);
    if (!ticket->started && !ticket->abandoned) {
        ticket->abandoned = true;
        std::erase(m_state->queue, ticket);
    }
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
