#pragma once
// Runs each cell check on a worker thread while the user-interface thread waits in a
// local event loop that paints and runs timers but leaves user input queued, so the
// window never freezes while a slow location answers.

#include "check/row_check.h"

namespace tavrel {

class WorkerCellRunner final : public CellRunner {
public:
    explicit WorkerCellRunner(CellCheckEnvironment env) : m_env(env) {}
    // Rethrows on the calling thread whatever the check raised on the worker.
    CellResult run(const CellCheckInput& input) override;

private:
    CellCheckEnvironment m_env;
};

}  // namespace tavrel
