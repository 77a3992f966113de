#include "platform/errors.h"

namespace tavrel {

InOutError::InOutError(int code) : Error(messageFor(code)), m_code(code) {}

std::string InOutError::messageFor(int code) {
    switch (code) {
        case InOutCode::kFileNotFound:
            return "File not found";
        case InOutCode::kInvalidFileName:
            return "Invalid filename";
        case InOutCode::kTooManyOpenFiles:
            return "Too many open files";
        case InOutCode::kAccessDenied:
            return "File access denied";
        case InOutCode::kReadBeyondEnd:
            return "Read beyond end of file";
        case InOutCode::kDiskFull:
            return "Disk full";
        case InOutCode::kInvalidNumericInput:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

}  // namespace tavrel
