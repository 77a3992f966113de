/*
 * Carries a request to stop waiting to a hook, whether the trigger or the hook comes first: one
 * mutex guards both, so neither order loses the news.
 */
#include "platform/give_up.h"

namespace tavrel {

namespace {
thread_local GiveUp* t_current = nullptr;
}

void GiveUp::trigger() {
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_triggered) {
            return;
        }
        m_triggered = true;
        hook = m_hook;
    }
    // Runs outside the lock, so a hook that calls triggered() does not deadlock.
    if (hook) {
        hook();
    }
}

bool GiveUp::triggered() const {
    std::lock_guard lock(m_mutex);
    return m_triggered;
}

void GiveUp::setHook(const std::function<void()>& hook) {
    bool runNow = false;
    {
        std::lock_guard lock(m_mutex);
        m_hook = hook;
        runNow = m_triggered;
    }
    if (runNow && hook) {
        hook();
    }
}

void GiveUp::clearHook() {
    std::lock_guard lock(m_mutex);
    m_hook = nullptr;
}

GiveUp* currentGiveUp() {
    return t_current;
}

GiveUpScope::GiveUpScope(std::shared_ptr<GiveUp> giveUp)
    : m_giveUp(std::move(giveUp)), m_previous(t_current) {
    t_current = m_giveUp.get();
}

GiveUpScope::~GiveUpScope() {
    // Scopes nest, so they must end in reverse order on the same thread.
    t_current = m_previous;
}

}  // namespace tavrel
