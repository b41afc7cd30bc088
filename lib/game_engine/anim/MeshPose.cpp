// Blending evaluated keys into a bone's pose.
#include "game_engine/anim/MeshPose.h"

#include <cmath>

void MeshPose::Blend(const BoneKey& key, float weight, int32_t pass)
{
    // The stamp stands in for a reset each frame: the first key of a pass is copied whole, even at
    // a weight of 0.3, so nothing of an earlier pass shows through.
    if (blendStamp != pass) {
        blendStamp = pass;
        ownKey.position = key.position;
        ownKey.rotation = key.rotation;
        ownKey.stretch = key.stretch;
        flags |= kOwnKey | kAnimated;
        return;
    }
    ownKey.position = key.position.Scaled(weight) + ownKey.position.Scaled(1.0f - weight);

    Quaternion& own = ownKey.rotation;
    const Quaternion& to = key.rotation;
    const float cosine = own.x * to.x + own.y * to.y + own.z * to.z + own.w * to.w;
    const float sign = cosine < 0.0f ? -1.0f : 1.0f;
    // A quaternion and its negative are the same rotation, so a negative cosine flips the own one.
    // These linear weights stay for nearly equal rotations, where the sine below would be almost 0
    // as a divisor. For 90 degrees between the quaternions and weight 0.25, a is sin 67.5 = 0.924
    // and b is sin 22.5 = 0.383.
    float a = (1.0f - weight) * sign, b = weight;
    if (1.0f - std::fabs(cosine) > 0.0001f) {
        const float theta = std::acos(std::fabs(cosine));
        const float sine = std::sin(theta);
        a = std::sin((1.0f - weight) * theta) / sine * sign;
        b = std::sin(weight * theta) / sine;
    }
    Quaternion blended{a * own.x + b * to.x, a * own.y + b * to.y, a * own.z + b * to.z,
                       a * own.w + b * to.w};
    // One Newton step towards unit length, enough for the small drift of a blend.
    const float correction = (3.0f - (blended.x * blended.x + blended.y * blended.y + blended.z * blended.z +
                                      blended.w * blended.w)) *
                             0.5f;
    own = {blended.x * correction, blended.y * correction, blended.z * correction, blended.w * correction};
}
