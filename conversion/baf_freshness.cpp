#include "conversion/baf_freshness.h"

#include "conversion/output_names.h"
#include "files/system.h"

namespace tintwell {

bool BafIsUpToDate(const std::string& picturePath) {
    const auto picture = files::os::FactsOfNamed(picturePath);
    if (!picture) return false;  // converting tells what is wrong with it
    const auto baf = files::os::FactsOfNamed(BafPathFor(picturePath));
    return baf && baf->modified > picture->modified;
}

}  // namespace tintwell
