#include "check/check_run.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/errors.h"

namespace tavrel {

namespace {

// The probes of one row: its directory test, then each file's look-up and open.
constexpr std::size_t kProbesPerRow = 1 + 2 * kFileSlotCount;

constexpr std::size_t directoryProbe(std::size_t row) {
    return row * kProbesPerRow;
}
constexpr std::size_t lookupProbe(std::size_t row, int fileSlot) {
    return row * kProbesPerRow + 1 + 2 * static_cast<std::size_t>(fileSlot - 1);
}
constexpr std::size_t openProbe(std::size_t row, int fileSlot) {
    return lookupProbe(row, fileSlot) + 1;
}

}  // namespace

struct CheckRun::Probe {
    enum class State { Unused, Pending, Answered, TimedOut, Dropped };
    State state = State::Unused;
    bool isDirectory = false;
    std::optional<DirEntry> entry;
    OpenAnswer open;
    std::exception_ptr failure;  // a probe that raised; raised again where it is used
    std::shared_ptr<ProbePool::Ticket> ticket;
    SteadyClock::time_point deadline;
};

// What the workers share with the run; it outlives the run for as long as a worker holds it.
struct CheckRun::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t answers = 0;  // counts every answer, so a waiter knows news arrived
    std::function<void()> wake;
    std::vector<Probe> probes;

    // Records an answer unless the run has stopped waiting for this probe.
    template <typename Fill>
    void answer(std::size_t index, Fill fill) {
        std::lock_guard lock(mutex);
        Probe& probe = probes[index];
        if (probe.state != Probe::State::Pending) {
            return;
        }
        fill(probe);
        probe.state = Probe::State::Answered;
        ++answers;
        changed.notify_all();
        if (wake) {
            wake();
        }
    }

    // Stops waiting for the pending probes in [first, last) that `due` picks: they take
    // the state, and their tickets are handed back for the pool to let go of.
    template <typename Due>
    std::vector<std::shared_ptr<ProbePool::Ticket>> settle(std::size_t first, std::size_t last,
                                                           Probe::State state, Due due) {
        std::vector<std::shared_ptr<ProbePool::Ticket>> tickets;
        std::lock_guard lock(mutex);
        for (std::size_t i = first; i < last; ++i) {
            if (probes[i].state == Probe::State::Pending && due(probes[i])) {
                probes[i].state = state;
                tickets.push_back(std::move(probes[i].ticket));
            }
        }
        return tickets;
    }
};

namespace {

// A worker's task: makes one file-system call and records what it gives, or what it
// raises, in the probe's place.
template <typename Call, typename Store>
std::function<void()> probeTask(std::shared_ptr<CheckRun::Shared> shared, std::size_t index,
                                Call call, Store store) {
    return [shared = std::move(shared), index, call = std::move(call), store = std::move(store)] {
        decltype(call()) value{};
        std::exception_ptr failure;
        try {
            value = call();
        } catch (...) {
            failure = std::current_exception();
        }
        shared->answer(index, [&](CheckRun::Probe& p) {
            store(p, std::move(value));
            p.failure = failure;
        });
    };
}

const auto always = [](const CheckRun::Probe&) { return true; };

}  // namespace

namespace {

// The three facts of one cell, as far as its probes have answered.
class RunProbes final : public CellProbes {
public:
    explicit RunProbes(std::vector<CheckRun::Probe*> probes) : m_probes(std::move(probes)) {}
    std::optional<ProbeAnswer<bool>> isDirectory() override {
        return answerOf<bool>(*m_probes[0], [](const auto& p) { return p.isDirectory; });
    }
    std::optional<ProbeAnswer<std::optional<DirEntry>>> lookup() override {
        return answerOf<std::optional<DirEntry>>(*m_probes[1],
                                                 [](const auto& p) { return p.entry; });
    }
    std::optional<ProbeAnswer<OpenAnswer>> openForLength() override {
        return answerOf<OpenAnswer>(*m_probes[2], [](const auto& p) { return p.open; });
    }

private:
    template <typename T, typename Get>
    static std::optional<ProbeAnswer<T>> answerOf(const CheckRun::Probe& probe, Get get) {
        using State = CheckRun::Probe::State;
        if (probe.state == State::TimedOut) {
            return ProbeAnswer<T>{T{}, true};
        }
        if (probe.state != State::Answered) {
            return std::nullopt;
        }
        if (probe.failure) {
            std::rethrow_exception(probe.failure);
        }
        return ProbeAnswer<T>{get(probe), false};
    }

    std::vector<CheckRun::Probe*> m_probes;
};

}  // namespace

CheckRun::CheckRun(ProbePool& pool, CellCheckEnvironment env, CheckRunSpec spec,
                   CheckRunObserver& observer)
    : m_pool(pool),
      m_env(env),
      m_spec(std::move(spec)),
      m_observer(observer),
      m_shared(std::make_shared<Shared>()) {
    m_shared->probes.resize(m_spec.locationSlots.size() * kProbesPerRow);
}

CheckRun::~CheckRun() {
    cancel();
}

void CheckRun::setWake(std::function<void()> wake) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->wake = std::move(wake);
}

void CheckRun::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    const auto deadline = SteadyClock::now() + m_spec.deadline;
    std::lock_guard lock(m_shared->mutex);
    for (std::size_t row = 0; row < m_spec.locationSlots.size(); ++row) {
        const std::string path = m_spec.settings.path(m_spec.locationSlots[row]);
        bool anyOn = false;
        for (int f = 1; f <= kFileSlotCount; ++f) {
            anyOn = anyOn || !ColumnState::isOff(m_spec.settings.columnState(f));
        }
        if (!anyOn) {
            continue;  // a row with every column off touches no file
        }
        FileSystem& fs = m_env.fileSystem;
        const auto submit = [&](std::size_t index, std::function<void()> task) {
            Probe& slot = m_shared->probes[index];
            slot.state = Probe::State::Pending;
            slot.deadline = deadline;
            slot.ticket = m_pool.submit(std::move(task));
        };
        submit(directoryProbe(row),
               probeTask(
                   m_shared, directoryProbe(row), [&fs, path] { return fs.isDirectory(path); },
                   [](Probe& p, bool found) { p.isDirectory = found; }));
        for (int f = 1; f <= kFileSlotCount; ++f) {
            if (ColumnState::isOff(m_spec.settings.columnState(f))) {
                continue;
            }
            const std::string fullName = path + m_spec.settings.fileName(f);
            submit(lookupProbe(row, f), probeTask(
                                            m_shared, lookupProbe(row, f),
                                            [&fs, fullName] { return fs.findFirst(fullName); },
                                            [](Probe& p, std::optional<DirEntry> entry) {
                                                p.entry = std::move(entry);
                                            }));
            submit(openProbe(row, f),
                   probeTask(
                       m_shared, openProbe(row, f),
                       [&fs, fullName] { return openForLengthAnswer(fs, fullName); },
                       [](Probe& p, OpenAnswer open) { p.open = open; }));
        }
    }
}

void CheckRun::expireOverdue() {
    const auto now = SteadyClock::now();
    const auto late = m_shared->settle(0, m_shared->probes.size(), Probe::State::TimedOut,
                                       [now](const Probe& probe) { return probe.deadline <= now; });
    for (const auto& ticket : late) {
        m_pool.abandon(ticket);
    }
}

void CheckRun::stopWaiting(std::size_t first, std::size_t last) {
    for (const auto& ticket : m_shared->settle(first, last, Probe::State::Dropped, always)) {
        m_pool.withdraw(ticket);
    }
}

std::optional<CellOutcome> CheckRun::outcomeOf(std::size_t row, int fileSlot) {
    const int slot = m_spec.locationSlots[row];
    const CellCheckInput input{m_spec.settings.path(slot), m_spec.settings.fileName(fileSlot),
                               m_spec.settings.columnState(fileSlot), m_spec.settings.daysTooOld};
    auto& probes = m_shared->probes;
    RunProbes cellProbes({&probes[directoryProbe(row)], &probes[lookupProbe(row, fileSlot)],
                          &probes[openProbe(row, fileSlot)]});
    std::unique_lock lock(m_shared->mutex);
    return decideCell(input, cellProbes, m_env.clock, m_env.locale);
}

bool CheckRun::commitNext() {
    if (m_nextRow >= m_spec.locationSlots.size()) {
        m_over = true;
        return false;
    }
    const int slot = m_spec.locationSlots[m_nextRow];
    if (m_nextFile == 0) {
        m_observer.rowStarted(slot, m_spec.settings.path(slot), m_spec.settings.columnStates);
        m_nextFile = 1;
        return true;
    }
    const auto outcome = outcomeOf(m_nextRow, m_nextFile);
    if (!outcome) {
        return false;
    }
    // The cell is decided: whatever of its probes it did not need is no longer waited for.
    std::size_t first = lookupProbe(m_nextRow, m_nextFile);
    std::size_t last = first + 2;
    if (outcome->status == CellStatus::Unreachable) {
        first = directoryProbe(m_nextRow);
        last = directoryProbe(m_nextRow) + kProbesPerRow;
    }
    stopWaiting(first, last);

    if (outcome->status == CellStatus::Failed && m_spec.onFailure == OnFailure::Stop) {
        cancel();
        throw InOutError(outcome->errorCode);
    }
    m_observer.cellChecked(slot, m_nextFile, *outcome);
    if (++m_nextFile > kFileSlotCount) {
        stopWaiting(directoryProbe(m_nextRow), directoryProbe(m_nextRow) + kProbesPerRow);
        ++m_nextRow;
        m_nextFile = 0;
    }
    return true;
}

bool CheckRun::advance() {
    if (m_over) {
        return true;
    }
    start();
    {
        std::lock_guard lock(m_shared->mutex);
        m_seenAnswers = m_shared->answers;
    }
    expireOverdue();
    try {
        while (commitNext()) {
        }
    } catch (...) {
        cancel();
        throw;
    }
    return m_over;
}

bool CheckRun::finished() const {
    return m_over;
}

std::optional<CheckRun::SteadyClock::time_point> CheckRun::nextDeadline() const {
    std::lock_guard lock(m_shared->mutex);
    std::optional<SteadyClock::time_point> next;
    for (const Probe& probe : m_shared->probes) {
        if (probe.state == Probe::State::Pending && (!next || probe.deadline < *next)) {
            next = probe.deadline;
        }
    }
    return next;
}

void CheckRun::waitForProgress() {
    if (m_over) {
        return;
    }
    const auto deadline = nextDeadline();
    std::unique_lock lock(m_shared->mutex);
    const auto news = [&] { return m_shared->answers != m_seenAnswers; };
    if (deadline) {
        m_shared->changed.wait_until(lock, *deadline, news);
    } else {
        m_shared->changed.wait(lock, news);
    }
}

void CheckRun::runToEnd() {
    start();
    while (!advance()) {
        waitForProgress();
    }
}

std::uint64_t CheckRun::answered() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->answers;
}

void CheckRun::cancel() {
    m_over = true;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wake = nullptr;
    }
    // Nobody waits for these any more: a worker stuck in one must not hold a place in the
    // pool that the next check needs.
    for (const auto& ticket :
         m_shared->settle(0, m_shared->probes.size(), Probe::State::Dropped, always)) {
        m_pool.abandon(ticket);
    }
}

}  // namespace tavrel
