#pragma once
// The user's date and time conventions from the C library's LC_TIME data.

#include <mutex>

#include "platform/locale_format.h"

namespace tavrel {

class PosixLocaleFormat final : public LocaleFormat {
public:
    PosixLocaleFormat() { reload(); }
    // Safe to call from a worker while the user-interface thread reloads.
    LocaleConventions conventions() const override;
    void reload() override;

private:
    mutable std::mutex m_mutex;
    LocaleConventions m_conventions;
};

}  // namespace tavrel
