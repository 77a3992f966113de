#pragma once
// The user's date and time conventions from the C library's LC_TIME data.

#include "platform/locale_format.h"

namespace tavrel {

class PosixLocaleFormat final : public LocaleFormat {
public:
    PosixLocaleFormat() { reload(); }
    LocaleConventions conventions() const override { return m_conventions; }
    void reload() override;

private:
    LocaleConventions m_conventions;
};

}  // namespace tavrel
