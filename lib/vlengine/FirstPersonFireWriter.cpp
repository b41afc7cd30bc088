// The first-person fire kick saved through the engine's animation building, and the lists of the kick's
// package and of the muzzle flash.
#include "vlengine/FirstPersonFireWriter.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineMemberRecords.h"
#include "vlengine/TrainingGroundsWriter.h"
#include "vlengine/WeaponFigureWriter.h"

#include <cstdio>

namespace {

// The view's fire actions, each of which plays the kick and shows the flash.
constexpr const char* kFireActions[] = {"fire1", "fire2", "fire3", "fire4"};
// The view's resting actions, standing, jogging and running, which hold the kick's first frame: the arms
// at rest.
constexpr const char* kRestActions[] = {"idle", "jog", "run"};

} // namespace

bool FirstPersonFireWriter::WriteAnimation(Engine3d& engine, std::string& error)
{
    EngineHandle* kick = engine.CreateAnimation(InternedName(kKickAnimation));
    if (kick == nullptr) {
        error = std::string("could not make ") + kKickAnimation;
        return false;
    }
    // Back at once, then home again by the end.
    const float times[] = {0.0f, kKickSeconds * 0.3f, kKickSeconds};
    const float positions[] = {0.0f, 0.0f, 0.0f, -kKickBack, 0.0f, kKickUp, 0.0f, 0.0f, 0.0f};
    AnimationTrackRecord track;
    track.animation = kick;
    track.trackName = kKickBone;
    track.duration = kKickSeconds;
    track.step = kKickSeconds / 15.0f;
    track.position = {3, times, positions};
    const bool saved = engine.AddAnimationTrack(track) && engine.SaveAnimation(kick);
    engine.ReleaseAnimation(kick);
    if (!saved)
        error = std::string("could not save ") + kKickAnimation + ".anm";
    return saved;
}

std::vector<std::string> FirstPersonFireWriter::AnimationPackageLines(const std::string& weapon)
{
    std::vector<std::string> lines = {"ap_begin " + std::string(WeaponFigureWriter::kFirstPersonPrefix) + weapon};
    for (const char* action : kFireActions)
        lines.push_back(std::string("ap_add ") + kKickAnimation + " " + action + " false none play_once");
    for (const char* action : kRestActions)
        lines.push_back(std::string("ap_add ") + kKickAnimation + " " + action + " false none freeze_frame_one");
    lines.push_back("ap_end");
    return lines;
}

std::vector<std::string> FirstPersonFireWriter::EffectLines()
{
    char colour[16];
    std::snprintf(colour, sizeof(colour), "%08x", unsigned(kFlashColour));
    return {std::string("ef_begin ") + kFlash,
            std::string("ef_material ") + TrainingGroundsWriter::kTracerMaterial,
            "ef_lifespan " + std::to_string(kFlashSeconds),
            "ef_size " + std::to_string(kFlashSize),
            std::string("ef_color ") + colour,
            "ef_layer",
            "ef_end"};
}

std::vector<std::string> FirstPersonFireWriter::EffectPackageLines(const std::string& weapon)
{
    std::vector<std::string> lines = {"efp_begin " + std::string(WeaponFigureWriter::kFirstPersonPrefix) + weapon};
    for (const char* action : kFireActions)
        lines.push_back(std::string("efp_effect ") + action + " " + kFlash + " " +
                        WeaponFigureWriter::kFirstPersonMuzzleBone);
    lines.push_back("efp_end");
    return lines;
}
