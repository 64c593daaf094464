#include "cli/palette_command.h"

#include <string>
#include <exception>

#include "cli/path_text.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "files/io_error.h"

namespace tintwell::cli {

int WritePalette(PaletteFormat format, const std::string& outPath) {
    try {
        if (outPath == "-") {
            const auto bytes = PaletteFileBytes(format);
            StandardOutputInBinary();
            // A palette that does not arrive whole is a failure; the reason
            // is told once the program ends.
            const bool written = WriteText(Stream::Output, std::string(bytes.begin(), bytes.end())) && FlushOutput();
            return written ? 0 : 1;
        }
        WritePaletteFile(format, outPath);
        return 0;
    } catch (const OutputError& e) {
        WriteLine(Stream::Error, ShownPath(e.Path()) + ": " + e.Reason());
    } catch (const std::exception& e) {
        WriteLine(Stream::Error, ShownPath(outPath) + ": " + e.what());
    }
    return 1;
}

}  // namespace tintwell::cli
