#include "cli/causes.h"

namespace tintwell::cli {

namespace {

const char* FaultText(Fault fault) {
    switch (fault) {
        case Fault::WidenedByShifting: return "16-bit colour widened by shifting";
        case Fault::GreenInSixBits: return "16-bit 5-6-5: green stored in 6 bits";
        case Fault::WindowsPalette: return "the standard 16-colour Windows palette";
        case Fault::SmoothedEdges: return "smoothed edges";
        case Fault::ColourProfile: return "a colour profile or gamma applied";
    }
    return "";
}

}  // namespace

std::string CauseText(const LikelyCause& cause) {
    if (cause.explainsAll) return std::string("likely cause: ") + FaultText(cause.fault);
    return "likely cause of " + std::to_string(cause.colours) + (cause.colours == 1 ? " colour: " : " colours: ") +
           FaultText(cause.fault);
}

}  // namespace tintwell::cli
