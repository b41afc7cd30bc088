// One bone's motion in an animation: its name and up to three curves (position, rotation, scale).
#pragma once

#include "game_engine/anim/AnimCurve.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class AnimationFileReader;
class ChunkWriter;

class AnimTrack {
public:
    // Presence flags of a track record.
    static constexpr int32_t kHasPosition = 1;
    static constexpr int32_t kHasRotation = 2;
    static constexpr int32_t kHasScale = 4;

    AnimTrack() = default;
    explicit AnimTrack(InternedName trackName) : name(trackName) {}

    // Evaluates each present curve into its output (3, 4 and 9 floats); a missing curve leaves its output as
    // it is.
    void Evaluate(float t, float* position, float* rotation, float* scale, bool loop);

    // The track record of an ".anm" file: name, presence flags, the present curves in the order position,
    // rotation, scale. False once the reader has failed.
    bool Load(AnimationFileReader& reader);
    void Save(ChunkWriter& writer) const;

    InternedName name;
    int32_t index = 0; // the track's place in its file
    std::unique_ptr<AnimCurve> position;
    std::unique_ptr<AnimCurve> rotation;
    std::unique_ptr<AnimCurve> scale;
};
