// One mount zone of a vehicle definition ("mountzone<N>_<sub-key>"): a place at the vehicle from which an
// avatar gets in, and the seats it reaches.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ObjectProperties.h"

#include <cstdint>
#include <vector>

class MountZoneProperties : public ObjectProperties {
public:
    // A "range" of seat numbers appends at most this many.
    static constexpr int64_t kMaxRangeLength = 256;

    MountZoneProperties() = default;
    ~MountZoneProperties() override;

    // "name", "location", "mountpointindexes" and "mirroryposfordismount"; any other sub-key is kept raw.
    // "mountpointindexes" appends its integers, or with the word "range" (in lower case) followed by exactly
    // two integers a < b the numbers a to b - 1; a range of any other form, or longer than 256 numbers,
    // appends nothing.
    void SetProperty(InternedName key, const char* text) override;

    InternedName name{"null"};
    // The number the vehicle's keys address the zone by.
    int32_t number = 0;
    // Offset in the vehicle's frame.
    Vector3d location;
    std::vector<int32_t> mountpointindexes;
    bool mirroryposfordismount = false;
};
