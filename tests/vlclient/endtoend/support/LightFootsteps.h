// The light soldier's footsteps as the world tests hear them: the light armour with its step ranges and
// volumes, and the sound bank's index of every step sample.
#pragma once

#include "testkit/AdbWriter.h"

#include <string>

namespace endtoend {

// The ranges of a light soldier's steps, which tell them from every other sound.
constexpr float kLightRunRange = 37.0f;
constexpr float kLightWalkRange = 23.0f;

// The first empire's light armour, whose steps sound at those ranges.
inline void DefineLightFootsteps(testkit::AdbWriter& adb)
{
    adb.Section("trmlite")
        .Line("add_resource trmlite")
        .Line("add_property trmlite armortype lite_armor")
        .Line("add_property trmlite footstep_run_range 37")
        .Line("add_property trmlite footstep_run_volume 0.9")
        .Line("add_property trmlite footstep_walk_range 23")
        .Line("add_property trmlite footstep_walk_volume 0.5");
}

// Every light soldier's step on every surface, in the sound bank's index.
inline std::string LightStepIndex()
{
    std::string index;
    for (const char* gait : {"walk", "run"})
        for (const char* surface : {"dirt", "grass", "lava", "metal", "concrete", "sand", "snow", "water"})
            for (int variant = 1; variant <= 3; ++variant)
                index += std::string("light_") + gait + "_" + surface + "_0" + std::to_string(variant) +
                         ".wav 0 2000 22050 16\n";
    return index;
}

} // namespace endtoend
