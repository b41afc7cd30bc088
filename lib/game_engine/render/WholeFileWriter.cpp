// Whole-file writes of the image tools.
#include "game_engine/render/WholeFileWriter.h"

#include <cstdio>
#include <cstdlib>

// Writes a block of memory to a file in pieces and ends the process through ImageFatalError on
// failure, so callers get no error result.
void ImageFatalError(const char* text)
{
    std::printf("ERROR: %s\n", text);
    std::fflush(stdout);
    std::exit(1);
}

void WriteWholeFile(const char* path, const void* data, size_t length)
{
    constexpr size_t kPiece = 16384;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        ImageFatalError("Creating file.");
    const char* bytes = static_cast<const char*>(data);
    while (length > kPiece) {
        if (std::fwrite(bytes, 1, kPiece, file) != kPiece)
            ImageFatalError("Writing file");
        bytes += kPiece;
        length -= kPiece;
    }
    // Exactly 16,384 bytes skip the loop and go out here; fclose is checked because it flushes
    // buffered data.
    if (std::fwrite(bytes, 1, length, file) != length || std::fclose(file) != 0)
        ImageFatalError("Finalizing file");
}
