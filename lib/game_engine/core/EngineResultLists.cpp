// The engine's shared result arrays and holders.
#include "game_engine/core/EngineResultLists.h"

#include "game_engine/core/Engine3d.h"

#include <algorithm>

// Hands out one process-wide set of results and starts it afresh when the engine's generation has
// changed, so a pointer taken from it does not outlive its engine.
EngineResultLists& EngineResults()
{
    static EngineResultLists results;
    if (results.generation != Engine3d::GetGeneration()) {
        results = EngineResultLists();
        // Stamped after the replacement, which has just reset the generation to 0.
        results.generation = Engine3d::GetGeneration();
    }
    return results;
}

const char* const* EngineResultLists::Fill(std::vector<const char*>& array,
                                           const std::vector<const char*>& from, int32_t capacity,
                                           int32_t& count)
{
    // A negative capacity counts as 0. Five names with capacity 3 give count 3 and four entries,
    // the last null.
    count = static_cast<int32_t>(std::min<size_t>(from.size(), size_t(std::max(capacity, 0))));
    array.assign(from.begin(), from.begin() + count);
    array.push_back(nullptr);
    return count > 0 ? array.data() : nullptr;
}
