#include "window_rules/captions.h"

namespace tintwell::window_rules {

// The form files carry a version for the designer; this one comes from the build.
std::string VersionCaption() { return "Version : " TINTWELL_VERSION; }

}  // namespace tintwell::window_rules
