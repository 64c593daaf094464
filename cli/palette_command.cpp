#include "cli/palette_command.h"

#include <cstdio>
#include <exception>

#include "cli/path_text.h"
#include "cli/system.h"
#include "files/io_error.h"

namespace tintwell::cli {

int WritePalette(PaletteFormat format, const std::string& outPath) {
    try {
        if (outPath == "-") {
            const auto bytes = PaletteFileBytes(format);
            StandardOutputInBinary();
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
                std::fputs("-: The palette could not be written to standard output\n", stderr);
                return 1;
            }
            return 0;
        }
        WritePaletteFile(format, outPath);
        return 0;
    } catch (const OutputError& e) {
        std::fprintf(stderr, "%s: %s\n", ShownPath(e.Path()).c_str(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ShownPath(outPath).c_str(), e.what());
    }
    return 1;
}

}  // namespace tintwell::cli
