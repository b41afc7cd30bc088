// The fuzz targets linked into the replay executable: each target's name with its entry and initializer.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null when the target has none
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
