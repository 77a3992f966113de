#pragma once
// Runs a check on the probe pool while the user-interface thread waits in a local event
// loop: the window paints and animates, each cell is shown as soon as it and every cell
// before it are known, and a deadline timer ends the wait for probes that do not answer.

#include <QPointer>

#include "check/check_run.h"

class QEventLoop;

namespace tavrel {

class CheckRunLoop final {
public:
    CheckRunLoop(ProbePool& pool, CellCheckEnvironment env) : m_pool(pool), m_env(env) {}

    // Returns when the run has handed on everything, has failed (the failure is passed
    // on), or was cancelled.
    void run(const CheckRunSpec& spec, CheckRunObserver& observer);
    // Ends the run in progress at once; run() then returns without a failure. Nothing of
    // the run is waited for. Without a run in progress it does nothing.
    void cancel();

private:
    ProbePool& m_pool;
    CellCheckEnvironment m_env;
    CheckRun* m_run = nullptr;
    QPointer<QEventLoop> m_loop;
};

}  // namespace tavrel
