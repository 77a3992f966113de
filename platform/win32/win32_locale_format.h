#pragma once
// The locale seam on Windows: the user's conventions from GetLocaleInfoW.

#include <mutex>
#include <string>
#include <string_view>

#include "platform/locale_format.h"

namespace tavrel::win32 {

// A Windows short date picture (d, dd, M, MM, y, yy, yyyy, quoted text) in the
// notation of LocaleConventions::shortDatePattern: the date separator becomes "/",
// every other literal text is quoted, and the era (g, gg) is left out.
std::string convertShortDatePattern(std::wstring_view picture, std::wstring_view dateSeparator);

// The conventions of the user's locale as Windows reports them now; an item Windows
// does not report keeps its default.
LocaleConventions readUserConventions();

class Win32LocaleFormat final : public LocaleFormat {
public:
    Win32LocaleFormat();
    LocaleConventions conventions() const override;
    void reload() override;

private:
    // reload() runs on the user-interface thread while a check may be reading.
    mutable std::mutex m_mutex;
    LocaleConventions m_conventions;
};

}  // namespace tavrel::win32
