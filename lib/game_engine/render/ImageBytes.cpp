// Whole-file reads and refusal lines for the image readers.
#include "game_engine/render/ImageBytes.h"

#include "utils/LogSink.h"

#include <cstdio>

// Reads a file in pieces of 64 KiB and gives the image readers one way to log a refusal and return
// false.
bool ReadImageFileBytes(const char* path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    uint8_t piece[65536];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(piece, 1, sizeof(piece), file);
        bytes.insert(bytes.end(), piece, piece + got);
        // Only a short read ends the loop, so a file of exactly 131072 bytes takes a third, empty
        // read.
        if (got < sizeof(piece)) {
            ok = std::ferror(file) == 0; // a directory opens but can't be read
            break;
        }
    }
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

bool RefuseImage(const char* reader, const ImageBytes& file, const char* reason)
{
    LogWrite(LOG_ERROR, "ImageFile", reader, "%s: %s", file.name, reason);
    return false;
}
