// The chunk readers' file source over the engine host's whole-file read.
#include "game_engine/core/HostChunkFileSource.h"

#include "game_engine/core/EngineHost.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Supplies the chunk readers with whole files read through the engine host. This one object is
// what gets installed, and its address tells the engine's source from another's. Installing and
// removing both swap the source first, look at what was there, and put back a source that is not
// the engine's.
HostChunkFileSource g_hostSource;

} // namespace

std::unique_ptr<uint8_t[]> HostChunkFileSource::ReadFile(InternedName name, uint32_t& length)
{
    length = 0;
    EngineHost* host = GetEngineHost();
    std::vector<char> data;
    // An empty file counts as unreadable, and a size beyond 32 bits is refused because length
    // could not hold it.
    if (host == nullptr || name.Text() == nullptr || !host->ReadFile(name.Text(), data) || data.empty() ||
        data.size() > std::numeric_limits<uint32_t>::max())
        return nullptr;
    auto bytes = std::make_unique<uint8_t[]>(data.size());
    std::memcpy(bytes.get(), data.data(), data.size());
    length = static_cast<uint32_t>(data.size());
    return bytes;
}

bool HostChunkFileSource::InstallIfNone()
{
    ChunkFileSource* previous = ChunkReader::SetFileSource(&g_hostSource);
    if (previous == nullptr || previous == &g_hostSource)
        return true;
    ChunkReader::SetFileSource(previous);
    return false;
}

void HostChunkFileSource::Uninstall()
{
    ChunkFileSource* current = ChunkReader::SetFileSource(nullptr);
    if (current != &g_hostSource)
        ChunkReader::SetFileSource(current);
}
