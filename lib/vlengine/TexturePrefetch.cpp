// Texture prefetch: the pack list, pack bits, the texture-memory limit on the prefetch level, and one pack
// per step.
#include "vlengine/TexturePrefetch.h"

#include "utils/DebugTrace.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Hands the engine its texture packs one at a time, so that a caller can show progress between
// them. Step walks this list with a cursor that is never set back; its first call settles the
// preload level from the host's setting and the texture memory, and later calls reuse it. Each
// pack goes to the engine with a file name, its bit from PackBit and a preload flag. The order
// matters: kPreloadedByLevel counts packs from the front, so moving or inserting a name changes
// what a level preloads.
constexpr const char* kPacks[TexturePrefetch::kPackCount] = {"effects",       "bridges",
                                                             "english",       "tex_doors",
                                                             "tex_floors",    "tex_fx",
                                                             "tex_generic",   "tex_landmarks",
                                                             "tex_lod",       "tex_misc",
                                                             "tex_panels",    "tex_terminals",
                                                             "tex_trappings", "tex_tunnels",
                                                             "tex_walls",     "tex_warpgate",
                                                             "lm_ampstat",    "lm_cluster",
                                                             "lm_common",     "lm_commstat",
                                                             "lm_cryofac",    "lm_generic",
                                                             "lm_lods",       "lm_mainbases",
                                                             "lm_orbbuild",   "lm_rock_formations",
                                                             "lm_stairwells", "lm_techplant",
                                                             "lm_tunnels",    "rocks",
                                                             "flora",         "objects",
                                                             "loose",         "samples",
                                                             "soldiers",      "vehicles",
                                                             "weapons"};

// Packs preloaded at each prefetch level: none, the first, through "lm_tunnels", all but the soldiers,
// vehicles and weapons, all.
constexpr int32_t kPreloadedByLevel[5] = {0, 1, 29, 34, 37};

// The client's DXT5 texture option.
constexpr uint32_t kFeatureDxt5 = 0x10000;

struct NamedBit {
    const char* name;
    int32_t bit;
};
// Whole names, compared without regard to case, so the order of the rows is free. The bits are
// distinct and leave out 2, 64 and 128, which PackBit returns by itself.
constexpr NamedBit kPackBits[] = {{"bridges", 0x4000}, {"effects", 1024}, {"english", 1}, {"flora", 256},
                                  {"loose", 4096},     {"objects", 16},   {"rocks", 512}, {"samples", 2048},
                                  {"soldiers", 32},    {"vehicles", 8},   {"weapons", 4}};

} // namespace

TexturePrefetch& TexturePrefetch::Process()
{
    static TexturePrefetch prefetch;
    return prefetch;
}

const char* TexturePrefetch::PackName(int32_t index)
{
    return index >= 0 && index < kPackCount ? kPacks[index] : "";
}

int32_t TexturePrefetch::PackBit(const char* name)
{
    if (strncasecmp(name, "lm_", 3) == 0)
        return 128;
    if (strncasecmp(name, "tex_", 4) == 0)
        return 64;
    for (const NamedBit& entry : kPackBits)
        if (strcasecmp(name, entry.name) == 0)
            return entry.bit;
    // Each name in kPacks matches a prefix or a table row, so only other names get here.
    return 2;
}

// The first 37 calls register a pack each; the next one clears m_pending and returns null, as do
// all later ones. The text returned is m_text, overwritten by the next working call, and percent
// is written only when the result is not null.
const char* TexturePrefetch::Step(WorldEngine* engine, WorldHost* host, int32_t* percent)
{
    if (!m_pending)
        return nullptr;
    // Tested before kPacks is indexed, since a cursor of 37 is one past the last pack.
    if (m_cursor == kPackCount) {
        DebugMessage("PREFETCH COMPLETE");
        m_pending = false;
        return nullptr;
    }
    if (m_cursor == 0) {
        DebugMessage("PREFETCH BEGIN");
        // Millions of bytes, rounded down: 67108864 bytes count as 67 and pass the 64 limit below.
        // Without an engine this is 0, which forces level 0.
        const int32_t megabytes = int32_t((engine != nullptr ? engine->GetTextureMemory() : 0u) / 1000000u);
        DebugMessage("Direct3d Reports Roughly: %d MB of texture memory available.\n", megabytes);
        int32_t level = host != nullptr ? host->GetPrefetchLevel() : 0;
        // The clamp keeps the level within the five entries of kPreloadedByLevel.
        if (level < 0)
            level = 0;
        if (level > 4)
            level = 4;
        // These limits only lower the level: 4 with 100 MB becomes 2, which preloads 29 packs.
        // Level 0 still registers every pack.
        if (megabytes <= 32) {
            DebugMessage("Less than 32mb of texture memory, skipping prefetch.\n");
            level = 0;
        } else if (megabytes <= 64 && level > 1) {
            DebugMessage("Less than 64mb of texture memory, just prefetching low.\n");
            level = 1;
        } else if (megabytes <= 140 && level > 2) {
            DebugMessage("Less than 140mb of texture memory, just prefetching medium.\n");
            level = 2;
        }
        if (host != nullptr)
            host->SetPrefetchLevel(level);
        m_level = level;
    }
    // Advanced before the percentage is taken, so this pack counts as done: 1 * 100 / 37 gives 2
    // at first, and the last pack gives 100.
    const int32_t index = m_cursor++;
    const char* pack = kPacks[index];
    // "effects" takes the dxt5 file whatever the option says.
    const bool dxt5 =
        (host != nullptr && host->IsEngineFeatureEnabled(kFeatureDxt5)) || std::strcmp(pack, "effects") == 0;
    char fileName[96];
    std::snprintf(fileName, sizeof(fileName), dxt5 ? "./pack/dds_%s_dxt5.fat" : "./pack/dds_%s_dxt1.fat",
                  pack);
    const bool preload = index < kPreloadedByLevel[m_level];
    if (engine != nullptr)
        engine->RegisterTexturePack(fileName, PackBit(pack),
                                    host != nullptr ? host->GetFullResTextureFlags() : 0u, preload);
    *percent = m_cursor * 100 / kPackCount;
    if (m_cursor == kPackCount)
        std::snprintf(m_text, sizeof(m_text), "prefetch complete");
    else
        std::snprintf(m_text, sizeof(m_text), preload ? "PreLoading Textures %s" : "Registering Textures %s",
                      pack);
    return m_text;
}
