#include "cli/palette_command.h"

#include <string>
#include <exception>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/path_text.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "files/io_error.h"

namespace tintwell::cli {

namespace {

bool StandardOutputIsTerminal() {
#ifdef _WIN32
    return _isatty(1) != 0;
#else
    return ::isatty(1) != 0;
#endif
}

bool IsText(PaletteFormat format) { return format == PaletteFormat::Gpl || format == PaletteFormat::Jasc; }

}  // namespace

int WritePalette(PaletteFormat format, const std::string& outPath) {
    try {
        if (outPath == "-") {
            // As tools that write binary do: raw bytes would garble the terminal.
            if (!IsText(format) && StandardOutputIsTerminal()) {
                WriteLine(Stream::Error, std::string("-: The ") + InfoOf(format).name +
                                             " palette is binary and standard output is a terminal; send it to a "
                                             "file or a program instead");
                return 1;
            }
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
