// What the benchmarks of other players' objects following the server share: a log kept quiet from before the
// world's classes are defined, the engine's angle tables, places on a square grid, and the time per object.
#pragma once

#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/Vector3d.h"
#include "support/QuietLog.h"
#include "utils/SinCosTables.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace networkfollow {

// The sine and cosine tables the followed angles are eased with.
inline void BuildAngleTables()
{
    EngineSinTable::Build();
    BuildSinCosTables();
}

// The place of the index'th object on a grid of that many columns, `spacing` apart, at the height.
inline Vector3d GridPlace(int index, int columns, float spacing, float height = 0.0f)
{
    return {spacing * static_cast<float>(index % columns), spacing * static_cast<float>(index / columns),
            height};
}

// Seconds per object over the run (shown with its SI prefix, n for nanoseconds), under the counter's name.
inline void CountPerObject(benchmark::State& state, const char* name, int64_t objects)
{
    state.counters[name] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(objects),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace networkfollow
