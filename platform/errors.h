#pragma once
// The failures Tavrel raises. what() is the message exactly as the user sees it,
// before the error report adds its full stop.

#include <stdexcept>
#include <string>

namespace tavrel {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The input/output codes the program raises or names, numbered as Windows numbers them;
// any other operating-system code travels as it is.
namespace InOutCode {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFileName = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kNotSupported = 50;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kInvalidNumericInput = 106;
}  // namespace InOutCode

// An input/output failure carrying the operating-system code (an InOutCode, or any other
// the system gave).
class InOutError final : public Error {
public:
    explicit InOutError(int code);
    int code() const noexcept { return m_code; }

    // The user's text for an input/output code: "File access denied", "I/O error 32", ...
    static std::string messageFor(int code);

private:
    int m_code;
};

// The Windows error code of the failure an errno value reports, as Windows gives it for the
// same failure of a look-up, open, stat or close (ENOENT 2, EACCES 5, EIO 1117, ETIMEDOUT
// 121, ...). An errno with no Windows counterpart gets ownErrnoCode(errno), which lies in the
// range Windows keeps for codes that applications define, so it is never read as a
// system's code.
int inOutCodeOfErrno(int error);
constexpr int kOwnErrnoCodeBase = 0x20000000;
constexpr int ownErrnoCode(int error) {
    return kOwnErrnoCodeBase + error;
}

// A settings value could not be read or written; the message names the value.
class RegistryError final : public Error {
public:
    using Error::Error;
};

// A text that is not an integer by the program's integer rule.
class ConvertError final : public Error {
public:
    using Error::Error;
};

}  // namespace tavrel
