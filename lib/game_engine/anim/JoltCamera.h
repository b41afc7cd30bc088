// Camera jolts: the source animation whose tracks are the kinds of jolt, and the one jolt playing.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class Animation;

// One jolt being played: a track of the source animation, scaled by the falloff of its distance.
struct JoltInstance {
    Vector3d sourcePoint;
    float range = 0.0f;
    float strength = 1.0f; // the start strength times the distance falloff
    float speed = 1.0f;
    float keyInterval = 0.0f;
    float duration = 0.0f;
    float time = 0.0001f;
    int32_t track = 0;
    Animation* animation = nullptr;
    int32_t stillFrames = 0;
    uint8_t valid = 1;
};

// The renderer holds one source or none. Each track of the source animation is one kind of jolt, keyed by the
// track's name; at most one jolt plays, a new start ends it. Angles are engine angle units (16384 a turn).
class JoltCamera {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Joltcamera;
    // Within this of zero every component of the offset and of the rotation less the identity is still.
    static constexpr float kStillTolerance = 0.0001f;
    // Still frames in a row that end a jolt.
    static constexpr int32_t kStillFramesToEnd = 4;

    // The source from the animation factory's animation of that name, loaded; without such an animation, or
    // when it has no track, the source has no names.
    explicit JoltCamera(InternedName animationName);
    ~JoltCamera();
    JoltCamera(const JoltCamera&) = delete;
    JoltCamera& operator=(const JoltCamera&) = delete;

    // The track names, count + 1 of them with the empty name last; null without names.
    const InternedName* GetJoltNames(int32_t& count) const;
    bool HasNames() const { return !m_names.empty(); }

    // Starts the jolt of the key from the source point with a range, strength and speed, the camera at the
    // given point: full strength at the source, none at the range. False without a source, for an unknown
    // key (the running jolt goes on), a missing track or a camera out of range (the running jolt is gone).
    bool StartJolt(InternedName key, const Vector3d& point, float range, float strength, float speed,
                   const Vector3d& camera);
    // Advances the running jolt by dt seconds (times its speed) and writes the offset and angles it has
    // now. False, with the outputs untouched, when none runs or it has just finished: past its duration or
    // after four still frames.
    bool UpdateJolt(float dt, Vector3d& offset, int32_t angles[3]);

    InternedName GetSourceName() const { return m_sourceName; }
    const JoltInstance* GetCurrent() const { return m_current; }

private:
    void EndJolt();

    InternedName m_sourceName{"null"};
    Animation* m_animation = nullptr;
    float m_duration = 0.0f;
    float m_keyInterval = 0.0f;
    int32_t m_trackCount = 0;
    std::vector<InternedName> m_names;
    JoltInstance* m_current = nullptr;
};
