#include "conversion/error_text.h"

#include <new>

namespace tintwell {

std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return kUnknownErrorText;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        // Its what() is the library's own wording, not ours.
        return kOutOfMemoryText;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return kUnknownErrorText;
    }
}

}  // namespace tintwell
