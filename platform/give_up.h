#pragma once
// Lets a caller give up on the file-system call a thread is making for it. A file system
// that waits for someone else's answer (one that forwards its calls to a helper process)
// stops waiting when the call is given up; one that calls the kernel itself cannot, and
// ignores it.

#include <functional>
#include <memory>
#include <mutex>

namespace tavrel {

class GiveUp final {
public:
    // Gives up: the hook, if any, runs now (once); later hooks run at once when set.
    void trigger();
    bool triggered() const;
    // Sets the hook run on trigger; runs it at once when already triggered. The hook
    // must only hand the news on (notify), never block.
    void setHook(const std::function<void()>& hook);
    void clearHook();

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_hook;
    bool m_triggered = false;
};

// The GiveUp of the call the current thread makes, if its caller gave it one.
GiveUp* currentGiveUp();

// Makes a GiveUp the current thread's for as long as the scope lives.
class GiveUpScope final {
public:
    explicit GiveUpScope(std::shared_ptr<GiveUp> giveUp);
    ~GiveUpScope();
    GiveUpScope(const GiveUpScope&) = delete;
    GiveUpScope& operator=(const GiveUpScope&) = delete;

private:
    std::shared_ptr<GiveUp> m_giveUp;
    GiveUp* m_previous;
};

}  // namespace tavrel
