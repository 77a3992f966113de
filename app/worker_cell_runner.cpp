#include "app/worker_cell_runner.h"

#include <future>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>

namespace tavrel {

CellResult WorkerCellRunner::run(const CellCheckInput& input) {
    QEventLoop loop;
    std::packaged_task<CellResult()> task(
        [env = m_env, input] { return DateInfoCheck(env, input); });
    std::future<CellResult> result = task.get_future();
    std::thread worker([&task, &loop] {
        task();
        // Queued to the loop's thread; if the loop has not started yet the call waits in
        // the queue until it has.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result.get();
}

}  // namespace tavrel
