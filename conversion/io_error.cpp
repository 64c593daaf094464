/*
 * Turns errno values and the program's own codes into an IoError with a code and a text.
 * IoErrorFromErrno folds related errno values into one code and leaves the wording to
 * IoErrorFromCode.
 */
#include "conversion/io_error.h"

#include <cerrno>

namespace tintwell {

IoError IoErrorFromCode(int code) {
    switch (code) {
        case 2: return {code, "File not found"};
        case 3: return {code, "Invalid filename"};
        case 4: return {code, "Too many open files"};
        case 5: return {code, "File access denied"};
        case 100: return {code, "Read beyond end of file"};
        case kDiskFullCode: return {code, "Disk full"};
        case 106: return {code, "Invalid numeric input"};
        default: return {code, "I/O error " + std::to_string(code)};
    }
}

IoError IoErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT: return IoErrorFromCode(2);
        case ENOTDIR:
        case ENAMETOOLONG: return IoErrorFromCode(3);
        case EMFILE:
        case ENFILE: return IoErrorFromCode(4);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return IoErrorFromCode(5);
        case ENOSPC:
        case EDQUOT: return IoErrorFromCode(kDiskFullCode);
        // Not passed through IoErrorFromCode, whose numbers mean other things: EIO is 5 on Linux
        // and would read "File access denied".
        default: return {errnoValue, "I/O error " + std::to_string(errnoValue)};
    }
}

}  // namespace tintwell
