#include "app/check_run_loop.h"

#include <atomic>
#include <exception>

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace tavrel {

void CheckRunLoop::run(const CheckRunSpec& spec, CheckRunObserver& observer) {
    QObject context;  // the target of the workers' news; lives on this thread
    QEventLoop loop;
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    std::exception_ptr failure;
    bool done = false;
    std::atomic<bool> newsPosted{false};
    // Declared after everything the workers' news reaches (the context, the loop, the timer
    // and the flags), so it is destroyed before them: its destructor cancels the run, and
    // once that returns no worker calls the wake any more. The lambdas below are declared
    // later but only refer to these objects; news already posted to `context` is dropped
    // with it.
    CheckRun run(m_pool, m_env, spec, observer);

    const auto step = [&] {
        if (done) {
            return;
        }
        try {
            if (run.advance()) {
                done = true;
            }
        } catch (...) {
            failure = std::current_exception();
            done = true;
        }
        if (done) {
            deadlineTimer.stop();
            loop.quit();
            return;
        }
        if (const auto next = run.nextDeadline()) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(*next - CheckRun::SteadyClock::now());
            deadlineTimer.start(std::max<int>(0, static_cast<int>(wait.count())));
        }
    };
    QObject::connect(&deadlineTimer, &QTimer::timeout, &context, step);
    run.setWake([&context, &newsPosted, &step] {
        // One posted event at a time is enough: it takes in every answer there is.
        if (!newsPosted.exchange(true)) {
            QMetaObject::invokeMethod(
                &context,
                [&newsPosted, &step] {
                    newsPosted = false;
                    step();
                },
                Qt::QueuedConnection);
        }
    });

    // What cancel() reaches, for as long as the run lasts, however it ends.
    struct InProgress {
        CheckRunLoop& self;
        InProgress(CheckRunLoop& self, CheckRun& run, QEventLoop& loop) : self(self) {
            self.m_run = &run;
            self.m_loop = &loop;
        }
        InProgress(const InProgress&) = delete;
        InProgress& operator=(const InProgress&) = delete;
        ~InProgress() {
            self.m_run = nullptr;
            self.m_loop = nullptr;
        }
    } inProgress(*this, run, loop);
    run.start();
    step();
    if (!done) {
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void CheckRunLoop::cancel() {
    if (m_run) {
        m_run->cancel();
    }
    if (m_loop) {
        m_loop->quit();
    }
}

}  // namespace tavrel
