#include "check/check_run.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/errors.h"
#include "platform/give_up.h"

namespace tavrel {

namespace {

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
    // For the open: the file's entry as looked up again after it was opened, which is
    // the one whose date is shown with the length (nothing when it was gone by then).
    std::optional<DirEntry> verifiedEntry;
    bool verified = false;
    // For a look-up that found nothing: the location was no directory when tested again
    // after it, as the next cell of a check made one step after the other would find it.
    bool locationGone = false;
    std::exception_ptr failure;  // a probe that raised; raised again where it is used
    std::shared_ptr<ProbePool::Ticket> ticket;
    std::shared_ptr<GiveUp> giveUp;  // lets the call stop waiting once nobody needs it
    bool started = false;
    // Counted from the moment the call starts, not from its queueing.
    SteadyClock::time_point deadline = SteadyClock::time_point::max();
};

// What the workers share with the run; it outlives the run for as long as a worker holds it.
struct CheckRun::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t answers = 0;  // counts every answer
    std::uint64_t news = 0;     // counts answers and starts, so a waiter knows news arrived
    // The wake has its own lock, held while it runs, so that clearing it waits for a call
    // in progress; `mutex` is never held while it runs.
    std::mutex wakeMutex;
    std::function<void()> wake;  // guarded by wakeMutex
    std::vector<Probe> probes;
    std::chrono::milliseconds deadline{0};

    // Marks the probe's call as starting now, which starts its deadline; false when the
    // run no longer waits for it.
    bool begin(std::size_t index) {
        {
            std::lock_guard lock(mutex);
            Probe& probe = probes[index];
            if (probe.state != Probe::State::Pending) {
                return false;
            }
            probe.started = true;
            probe.deadline = SteadyClock::now() + deadline;
            ++news;
            changed.notify_all();
        }
        callWake();
        return true;
    }

    // Tells the waiter that the state changed. Called after the change and after `mutex`
    // is released, which loses no news: the woken side reads the state under `mutex`, so it
    // sees every change made before the wake; a change made after it has looked comes with
    // a wake of its own. At worst a wake finds nothing new.
    void callWake() {
        std::lock_guard lock(wakeMutex);
        if (wake) {
            wake();
        }
    }

    std::shared_ptr<GiveUp> giveUpOf(std::size_t index) {
        std::lock_guard lock(mutex);
        return probes[index].giveUp;
    }

    // Records an answer unless the run has stopped waiting for this probe; tells whether
    // it was recorded.
    template <typename Fill>
    bool answer(std::size_t index, Fill fill) {
        {
            std::lock_guard lock(mutex);
            Probe& probe = probes[index];
            if (probe.state != Probe::State::Pending) {
                return false;
            }
            fill(probe);
            probe.state = Probe::State::Answered;
            ++answers;
            ++news;
            changed.notify_all();
        }
        callWake();
        return true;
    }

    // Waits until the probe is no longer pending; true when it answered without failing
    // and the answer passes the test.
    template <typename Test>
    bool awaitAnswer(std::size_t index, Test test) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return probes[index].state != Probe::State::Pending; });
        const Probe& probe = probes[index];
        return probe.state == Probe::State::Answered && !probe.failure && test(probe);
    }

    // Stops waiting for the pending probes in [first, last) that `due` picks: they take
    // the state, and their tickets are handed back for the pool to let go of.
    // Calls still running are given up, so a call waiting on a prober stops waiting.
    template <typename Due>
    std::vector<std::shared_ptr<ProbePool::Ticket>> settle(std::size_t first, std::size_t last,
                                                           Probe::State state, Due due) {
        std::vector<std::shared_ptr<ProbePool::Ticket>> tickets;
        std::vector<std::shared_ptr<GiveUp>> giveUps;
        {
            std::lock_guard lock(mutex);
            for (std::size_t i = first; i < last; ++i) {
                if (probes[i].state == Probe::State::Pending && due(probes[i])) {
                    probes[i].state = state;
                    tickets.push_back(std::move(probes[i].ticket));
                    giveUps.push_back(probes[i].giveUp);
                }
            }
            // A worker waiting on one of them goes on.
            changed.notify_all();
        }
        for (const auto& giveUp : giveUps) {
            if (giveUp) {
                giveUp->trigger();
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
        if (!shared->begin(index)) {
            return;
        }
        decltype(call()) value{};
        std::exception_ptr failure;
        try {
            GiveUpScope scope(shared->giveUpOf(index));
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

bool sameEntry(const DirEntry& a, const DirEntry& b) {
    return a.name == b.name && a.isDirectory == b.isDirectory && a.lastWriteUtc == b.lastWriteUtc;
}

// How often a file whose entry changed while it was opened is opened again.
constexpr int kOpenAttempts = 3;

// A worker's task for one file: its look-up, then, only when that found a file with a
// stamp and the location's directory test has said it is a directory, the open of the
// very file found. In a cell after the row's first, a look-up that found nothing tests the
// location again (empty: not), so a location that went meanwhile is shown unreachable, as
// that cell's own directory test would show it in a check made one step after the other. The
// look-up's answer is handed on as soon as it comes, so a cell that needs no open is decided at
// once. The date shown is that of the file measured: the open's own where the file system tells it,
// otherwise a second look-up's; should the entry have changed meanwhile (the file was replaced),
// the file then found is opened.
std::function<void()> fileTask(std::shared_ptr<CheckRun::Shared> shared, std::size_t directory,
                               std::size_t lookup, std::size_t open, FileSystem& fs,
                               const Clock& clock, std::string location, std::string fullName) {
    return [shared = std::move(shared), directory, lookup, open, &fs, &clock,
            location = std::move(location), fullName = std::move(fullName)] {
        if (!shared->begin(lookup)) {
            return;
        }
        // Holds what the look-up found until it is opened; let go of when not.
        FileSystem::Found found;
        bool locationGone = false;
        std::exception_ptr failure;
        try {
            GiveUpScope scope(shared->giveUpOf(lookup));
            found = fs.findFirst(fullName);
            if (found.entry && !worthOpening(*found.entry, clock)) {
                // Not opening it is decided on what the file system says now, never on
                // what a cache remembered.
                found.entry = found.file->confirmed();
            }
            if (!found.entry && !location.empty()) {
                locationGone = !fs.isDirectory(location);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const bool recorded = shared->answer(lookup, [&](CheckRun::Probe& p) {
            p.entry = found.entry;
            p.locationGone = locationGone;
            p.failure = failure;
        });
        // Not there, a directory, or a stamp that cannot be packed: the cell is decided
        // without the open.
        if (!recorded || failure || !found.entry || !worthOpening(*found.entry, clock)) {
            return;
        }
        // Nothing is opened before the location is known to be a directory: a location
        // that names a file is never opened as one of its copies.
        if (!shared->awaitAnswer(directory,
                                 [](const CheckRun::Probe& p) { return p.isDirectory; }) ||
            !shared->begin(open)) {
            return;
        }
        OpenAnswer opened;
        std::optional<DirEntry> seen = found.entry;
        try {
            GiveUpScope scope(shared->giveUpOf(open));
            for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
                opened = openAnswerOf(*found.file);
                if (opened.errorCode == 0 && opened.stamp) {
                    // The file measured tells its own date: that is the one shown.
                    seen->lastWriteUtc = *opened.stamp;
                    break;
                }
                FileSystem::Found again = fs.findFirst(fullName);
                const bool same = again.entry && seen && sameEntry(*again.entry, *seen);
                seen = again.entry;
                found = std::move(again);
                if (same || !seen || seen->isDirectory) {
                    break;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        shared->answer(open, [&](CheckRun::Probe& p) {
            p.open = opened;
            p.verifiedEntry = seen;
            p.verified = true;
            p.failure = failure;
        });
    };
}

}  // namespace

namespace {

// The three facts of one cell, as far as its probes have answered.
class RunProbes final : public CellProbes {
public:
    explicit RunProbes(std::vector<CheckRun::Probe*> probes) : m_probes(std::move(probes)) {}
    std::optional<ProbeAnswer<bool>> isDirectory() override {
        auto answer = answerOf<bool>(*m_probes[0], [](const auto& p) { return p.isDirectory; });
        // A location that was gone when the cell's look-up found nothing is unreachable
        // from this cell on.
        const CheckRun::Probe& lookup = *m_probes[1];
        if (answer && answer->value && lookup.state == CheckRun::Probe::State::Answered &&
            !lookup.failure && !lookup.entry && lookup.locationGone) {
            answer->value = false;
        }
        return answer;
    }
    std::optional<ProbeAnswer<std::optional<DirEntry>>> lookup() override {
        auto answer =
            answerOf<std::optional<DirEntry>>(*m_probes[1], [](const auto& p) { return p.entry; });
        // Once the file was opened, the entry seen after the open is the one to show.
        const CheckRun::Probe& open = *m_probes[2];
        if (answer && !answer->timedOut && open.state == CheckRun::Probe::State::Answered &&
            open.verified && !open.failure) {
            answer->value = open.verifiedEntry;
        }
        return answer;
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
    std::lock_guard lock(m_shared->wakeMutex);
    m_shared->wake = std::move(wake);
}

void CheckRun::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // Every probe's place is made ready first; then the probes are submitted without the
    // run's lock, so the first ones start while later ones are still being submitted.
    // Only this thread hands tickets out or takes them back, so none is missed meanwhile.
    struct Task {
        std::size_t index;
        std::function<void()> work;
        std::size_t sharesTicketWith;  // the open shares its look-up's worker
    };
    std::vector<Task> tasks;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->deadline = m_spec.deadline;
        FileSystem& fs = m_env.fileSystem;
        const auto prepare = [&](std::size_t index) {
            Probe& slot = m_shared->probes[index];
            slot.state = Probe::State::Pending;
            slot.giveUp = std::make_shared<GiveUp>();
        };
        for (std::size_t row = 0; row < m_spec.locationSlots.size(); ++row) {
            const std::string path = m_spec.settings.path(m_spec.locationSlots[row]);
            bool anyOn = false;
            for (int f = 1; f <= kFileSlotCount; ++f) {
                anyOn = anyOn || !ColumnState::isOff(m_spec.settings.columnState(f));
            }
            if (!anyOn) {
                continue;  // a row with every column off touches no file
            }
            prepare(directoryProbe(row));
            tasks.push_back(
                {directoryProbe(row),
                 probeTask(
                     m_shared, directoryProbe(row), [&fs, path] { return fs.isDirectory(path); },
                     [](Probe& p, bool found) { p.isDirectory = found; }),
                 directoryProbe(row)});
            bool firstCell = true;
            for (int f = 1; f <= kFileSlotCount; ++f) {
                if (ColumnState::isOff(m_spec.settings.columnState(f))) {
                    continue;
                }
                // The row's directory test stands for its first cell; a later one tests
                // the location again where its file is not found.
                const std::string retested = firstCell ? std::string() : path;
                firstCell = false;
                prepare(lookupProbe(row, f));
                prepare(openProbe(row, f));
                tasks.push_back(
                    {lookupProbe(row, f),
                     fileTask(m_shared, directoryProbe(row), lookupProbe(row, f), openProbe(row, f),
                              fs, m_env.clock, retested, path + m_spec.settings.fileName(f)),
                     openProbe(row, f)});
            }
        }
    }
    for (Task& task : tasks) {
        auto ticket = m_pool.submit(std::move(task.work));
        std::lock_guard lock(m_shared->mutex);
        m_shared->probes[task.index].ticket = ticket;
        m_shared->probes[task.sharesTicketWith].ticket = std::move(ticket);
    }
}

void CheckRun::expireOverdue() {
    const auto now = SteadyClock::now();
    const bool over = m_spec.endBy && *m_spec.endBy <= now;
    const auto late =
        m_shared->settle(0, m_shared->probes.size(), Probe::State::TimedOut,
                         [now, over](const Probe& probe) { return over || probe.deadline <= now; });
    for (const auto& ticket : late) {
        m_pool.abandon(ticket);
    }
}

void CheckRun::stopWaiting(std::size_t first, std::size_t last) {
    // A call nobody waits for holds no place in the pool, even while it still runs.
    for (const auto& ticket : m_shared->settle(first, last, Probe::State::Dropped, always)) {
        m_pool.abandon(ticket);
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
    return DateInfoCheck(input, cellProbes, m_env.clock, m_env.locale);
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
        // Gone for this cell, gone for the later ones of the row.
        std::lock_guard lock(m_shared->mutex);
        Probe& directory = m_shared->probes[directoryProbe(m_nextRow)];
        if (directory.state == Probe::State::Answered) {
            directory.isDirectory = false;
        }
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
        m_seenAnswers = m_shared->news;
    }
    expireOverdue();
    try {
        while (commitNext()) {
        }
        if (!m_over) {
            // Workers written off meanwhile are replaced; one that cannot be made fails
            // the run here rather than leaving its probes waiting for ever.
            m_pool.replenish();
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
    bool pending = false;
    for (const Probe& probe : m_shared->probes) {
        pending = pending || probe.state == Probe::State::Pending;
        if (probe.state == Probe::State::Pending && probe.started &&
            (!next || probe.deadline < *next)) {
            next = probe.deadline;
        }
    }
    if (pending && m_spec.endBy && (!next || *m_spec.endBy < *next)) {
        next = m_spec.endBy;
    }
    return next;
}

void CheckRun::waitForProgress() {
    if (m_over) {
        return;
    }
    const auto deadline = nextDeadline();
    std::unique_lock lock(m_shared->mutex);
    const auto news = [&] { return m_shared->news != m_seenAnswers; };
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
        // Waits for a wake in progress, so none runs once this returns.
        std::lock_guard lock(m_shared->wakeMutex);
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
