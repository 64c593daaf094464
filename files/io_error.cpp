#include "files/io_error.h"

namespace tintwell {

IoError IoErrorFromCode(int code) {
    switch (code) {
        case kFileNotFoundCode: return {code, "File not found"};
        case kInvalidFilenameCode: return {code, "Invalid filename"};
        case kTooManyFilesCode: return {code, "Too many open files"};
        case kAccessDeniedCode: return {code, "File access denied"};
        case kReadBeyondEndCode: return {code, "Read beyond end of file"};
        case kDiskFullCode: return {code, "Disk full"};
        case 106: return {code, "Invalid numeric input"};
        default: return {code, "I/O error " + std::to_string(code)};
    }
}

IoError IsAFolderError() { return {kAccessDeniedCode, "File access denied", "Is a folder"}; }

IoError NotARegularFileError() { return {kAccessDeniedCode, "File access denied", "Not a regular file"}; }

}  // namespace tintwell
