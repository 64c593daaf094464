// Alone in its file: a test program replaces it by defining AfterRead itself
// (see input_file.h). Nothing else may go here, or the linker would take this
// file for that too and find AfterRead twice.
#include "files/input_file.h"

namespace tintwell::files {

void AfterRead() {}

}  // namespace tintwell::files
