// The chunk readers' file source over the engine host's whole-file read.
#pragma once

#include "utils/ChunkReader.h"

// Reads through whatever host the engine has at the time; with no host, or a file the host cannot read,
// there is no data. The engine installs one at start-up unless a source is installed already.
class HostChunkFileSource final : public ChunkFileSource {
public:
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override;

    // Installs the engine's source when none is installed; true when it did.
    static bool InstallIfNone();
    // Takes the engine's source out again when it is still the installed one.
    static void Uninstall();
};
