// A hand weapon's first-person fire: the short kick of the arms that the first-person view's fire actions play,
// and the flash that the weapon's muzzle shows with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Engine3d;

class FirstPersonFireWriter {
public:
    // The kick, "fp_fire_kick.anm": the arms' root bone drawn back and up a little and brought back within
    // kKickSeconds.
    static constexpr const char* kKickAnimation = "fp_fire_kick";
    static constexpr const char* kKickBone = "bip01";
    static constexpr float kKickSeconds = 0.15f;
    static constexpr float kKickBack = 0.06f;
    static constexpr float kKickUp = 0.015f;
    // The flash: an orange puff at the muzzle, gone after kFlashSeconds.
    static constexpr const char* kFlash = "fp_muzzle_flash";
    static constexpr float kFlashSeconds = 0.1f;
    static constexpr float kFlashSize = 0.12f;
    static constexpr uint32_t kFlashColour = 0xFFFF9030;

    // Writes the kick into the working directory; false, with the reason in error, when it could not.
    static bool WriteAnimation(Engine3d& engine, std::string& error);
    // The animation package of the weapon's first-person model, "fp_<weapon>" ("ap_" lines): the kick under
    // each of the view's fire actions, "fire1" to "fire4", and its first frame, the arms at rest, under the
    // resting actions "idle", "jog" and "run". The view asks for its resting action again every frame while
    // none plays, and each ask counts against the animations' few triggers a moment: without them the fire
    // action would be refused.
    static std::vector<std::string> AnimationPackageLines(const std::string& weapon);
    // The flash, as the engine's effect list ("ef_" lines).
    static std::vector<std::string> EffectLines();
    // The effect package of the weapon's first-person model ("efp_" lines): the flash at its muzzle bone
    // under each fire action's name, which the view shows as the action plays.
    static std::vector<std::string> EffectPackageLines(const std::string& weapon);
};
