/*
 * Judges a .baf by its size and times alone, never by its contents; a picture dated ahead is
 * settled before the .baf is looked at.
 */
#include "conversion/baf_freshness.h"

#include "conversion/output_names.h"
#include "files/system.h"

namespace tintwell {

BafFreshness FreshnessOfBaf(const std::string& picturePath, std::uint64_t pixels) {
    const auto picture = files::os::FactsOfNamed(picturePath);
    if (!picture) return BafFreshness::OutOfDate;  // converting tells what is wrong with it
    if (picture->modified > files::os::TimeNow()) return BafFreshness::PictureDatedAhead;
    const auto baf = files::os::FactsOfNamed(BafPathFor(picturePath));
    // A 640 by 480 picture needs exactly 307200 bytes; one byte fewer gives OutOfDate.
    const bool upToDate = baf && baf->regular && baf->size == pixels && baf->modified > picture->modified;
    return upToDate ? BafFreshness::UpToDate : BafFreshness::OutOfDate;
}

}  // namespace tintwell
