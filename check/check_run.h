#pragma once
// A check run: every probe that a row check or Check All needs is started at once on the
// probe pool, each with a deadline, and the cells are handed on strictly in order (rows in
// the order given, each row's start before its cells, files 1 to 3), each as soon as it
// and every cell before it are known. Only the waiting overlaps; what is handed on, and in
// what order, is what checking the cells one after the other would give.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/cell_check.h"
#include "check/cell_outcome.h"
#include "check/probe_pool.h"
#include "check/slots.h"

namespace tavrel {

// What a check run hands on; called on the thread that calls advance().
class CheckRunObserver {
public:
    virtual ~CheckRunObserver() = default;
    // A row is about to be filled: its path and the column state texts it starts from.
    virtual void rowStarted(int slot, const std::string& path,
                            const std::array<std::string, kFileSlotCount>& columnStates) = 0;
    virtual void cellChecked(int slot, int fileSlot, const CellOutcome& outcome) = 0;
};

// What a failed open does to the run: the window stops there, as a cell check that
// raises does; the monitoring check reports the cell and goes on.
enum class OnFailure { Stop, Continue };

inline constexpr std::chrono::seconds kDefaultProbeDeadline{kDefaultLocationTimeoutSeconds};

// The probes of one row: its directory test, then each file's look-up and open.
inline constexpr std::size_t kProbesPerRow = 1 + 2 * kFileSlotCount;

struct CheckRunSpec {
    std::vector<int> locationSlots;  // the rows to check, in the order they are handed on
    CheckSettings settings;          // paths, file names, column states and threshold, copied
    std::chrono::milliseconds deadline = kDefaultProbeDeadline;
    OnFailure onFailure = OnFailure::Stop;
    // When the whole run must be over, if it must: every probe still pending then counts
    // as past its deadline, whether or not its call has started.
    std::optional<std::chrono::steady_clock::time_point> endBy;
};

class CheckRun final {
public:
    using SteadyClock = std::chrono::steady_clock;

    // The environment's seams must stay alive until every probe of the run has returned,
    // abandoned ones included (the real ones live as long as the process).
    CheckRun(ProbePool& pool, CellCheckEnvironment env, CheckRunSpec spec,
             CheckRunObserver& observer);
    // Abandons whatever has not answered; never waits for a probe.
    ~CheckRun();
    CheckRun(const CheckRun&) = delete;
    CheckRun& operator=(const CheckRun&) = delete;

    // Called on a worker thread whenever a probe answers; set it before start(). It must
    // only hand the news on (post an event, notify), never call back into the run.
    void setWake(std::function<void()> wake);
    // Submits every probe at once.
    void start();

    // Hands on, in order, every row start and cell that can be handed on now; a probe past
    // its deadline counts as answered ("unreachable" for the directory test, "cannot
    // access file" for the file's look-up or open) and is abandoned. Returns true once
    // everything has been handed on. With OnFailure::Stop a failed open ends the run:
    // the cells before it have been handed on, InOutError is raised with its code, and
    // nothing more is handed on.
    bool advance();
    bool finished() const;
    // When the earliest probe still pending reaches its deadline (or the run its end);
    // nothing when none is pending.
    std::optional<SteadyClock::time_point> nextDeadline() const;
    // Blocks until a probe answers, the next deadline passes, or the run is over; for
    // callers that have no event loop.
    void waitForProgress();
    // start(), then advance() until the end, waiting in between.
    void runToEnd();
    // Ends the run at once: probes still pending are abandoned, nothing more is handed on.
    void cancel();
    // How many probes have answered so far, whether or not their cells were handed on.
    std::uint64_t answered() const;

    // One probe's place for its answer, and what the workers share with the run
    // (internal to the run and its workers).
    struct Probe;
    struct Shared;

private:
    bool commitNext();
    std::optional<CellOutcome> outcomeOf(std::size_t row, int fileSlot);
    void expireOverdue();
    // Stops waiting for the probes in [first, last): answers that still come are dropped.
    void stopWaiting(std::size_t first, std::size_t last);

    ProbePool& m_pool;
    CellCheckEnvironment m_env;
    CheckRunSpec m_spec;
    CheckRunObserver& m_observer;
    std::shared_ptr<Shared> m_shared;
    std::uint64_t m_seenAnswers = 0;  // the news (answers and starts) seen by the last advance()
    std::size_t m_nextRow = 0;
    int m_nextFile = 0;  // 0: the row's start is next; 1..3: that cell is next
    bool m_started = false;
    bool m_over = false;
};

}  // namespace tavrel
