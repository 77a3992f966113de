#include "platform/errors.h"

#include <cerrno>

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

#ifndef _WIN32
namespace {

// Windows' own numbers, so the table reads as the codes it gives.
enum WindowsCode : int {
    kInvalidFunction = 1,          // ERROR_INVALID_FUNCTION
    kFileNotFound = 2,             // ERROR_FILE_NOT_FOUND
    kPathNotFound = 3,             // ERROR_PATH_NOT_FOUND
    kTooManyOpenFiles = 4,         // ERROR_TOO_MANY_OPEN_FILES
    kAccessDenied = 5,             // ERROR_ACCESS_DENIED
    kInvalidHandle = 6,            // ERROR_INVALID_HANDLE
    kNotEnoughMemory = 8,          // ERROR_NOT_ENOUGH_MEMORY
    kNotReady = 21,                // ERROR_NOT_READY
    kSharingViolation = 32,        // ERROR_SHARING_VIOLATION
    kNotSupported = 50,            // ERROR_NOT_SUPPORTED
    kBadNetPath = 53,              // ERROR_BAD_NETPATH
    kDeviceGone = 55,              // ERROR_DEV_NOT_EXIST
    kUnexpectedNetworkError = 59,  // ERROR_UNEXP_NET_ERR
    kNetNameDeleted = 64,          // ERROR_NETNAME_DELETED
    kDiskFull = 112,               // ERROR_DISK_FULL
    kSemaphoreTimeout = 121,       // ERROR_SEM_TIMEOUT
    kInvalidName = 123,            // ERROR_INVALID_NAME
    kFileTooLarge = 223,           // ERROR_FILE_TOO_LARGE
    kOperationAborted = 995,       // ERROR_OPERATION_ABORTED
    kIoDevice = 1117,              // ERROR_IO_DEVICE
    kConnectionRefused = 1225,     // ERROR_CONNECTION_REFUSED
    kNetworkUnreachable = 1231,    // ERROR_NETWORK_UNREACHABLE
    kHostUnreachable = 1232,       // ERROR_HOST_UNREACHABLE
    kDiskQuotaExceeded = 1295,     // ERROR_DISK_QUOTA_EXCEEDED
    kFileCorrupt = 1392,           // ERROR_FILE_CORRUPT
    kNoSystemResources = 1450,     // ERROR_NO_SYSTEM_RESOURCES
    kCantResolveFilename = 1921,   // ERROR_CANT_RESOLVE_FILENAME
};

}  // namespace

int inOutCodeOfErrno(int error) {
    switch (error) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        // Windows refuses the open of a directory as a file with "access denied".
        case EISDIR:
#ifdef ENOKEY
        // An encrypted directory whose key is not loaded, as an encrypted file of another user.
        case ENOKEY:
        case EKEYEXPIRED:
        case EKEYREVOKED:
        case EKEYREJECTED:
#endif
            return kAccessDenied;
        case EBADF:
            return kInvalidHandle;
        case ENOMEM:
            return kNotEnoughMemory;
        case ETXTBSY:
        case EBUSY:
        // A lease another program holds, which a non-blocking open does not wait for.
        case EWOULDBLOCK:
            return kSharingViolation;
        case ENOSPC:
            return kDiskFull;
#ifdef EDQUOT
        case EDQUOT:
            return kDiskQuotaExceeded;
#endif
        case EINVAL:
        case EILSEQ:
            return kInvalidName;
        case EFBIG:
        case EOVERFLOW:
            return kFileTooLarge;
        case ELOOP:
            return kCantResolveFilename;
        case ENOSYS:
            return kInvalidFunction;
        case EOPNOTSUPP:
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
            return kNotSupported;
        case ENXIO:
        case ENODEV:
            return kDeviceGone;
#ifdef ENOMEDIUM
        case ENOMEDIUM:
        case EMEDIUMTYPE:
            return kNotReady;
#endif
        case EIO:
            return kIoDevice;
#ifdef EUCLEAN
        case EUCLEAN:
#endif
        case EBADMSG:
            return kFileCorrupt;
        case ENOBUFS:
            return kNoSystemResources;
        case ECANCELED:
            return kOperationAborted;
        // The network's failures, as Windows' redirector reports them.
        case ETIMEDOUT:
            return kSemaphoreTimeout;
        case ENOTCONN:
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE:
        case ENETRESET:
        case ESTALE:
#ifdef ESHUTDOWN
        case ESHUTDOWN:
#endif
            return kNetNameDeleted;
#ifdef EHOSTDOWN
        case EHOSTDOWN:
            return kBadNetPath;
#endif
        case EHOSTUNREACH:
            return kHostUnreachable;
        case ENETUNREACH:
        case ENETDOWN:
            return kNetworkUnreachable;
        case ECONNREFUSED:
            return kConnectionRefused;
#ifdef EREMOTEIO
        case EREMOTEIO:
#endif
        case EPROTO:
            return kUnexpectedNetworkError;
        default:
            return ownErrnoCode(error);
    }
}
#else
// Windows' own calls give its codes; errno values reach no message there.
int inOutCodeOfErrno(int error) {
    return ownErrnoCode(error);
}
#endif

}  // namespace tavrel
