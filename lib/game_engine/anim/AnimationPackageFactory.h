// The animation packages: named sets of animations a mesh sequence plays, defined by the "ap_" keywords of
// the list "apackage"; and the reference poses of their animations.
#pragma once

#include "game_engine/anim/AnimationPackage.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;
class RefPose;

// Made once when the engine's resources start. A package missing from the table is replayed from the list
// on its first lookup; packages live as long as the factory.
//
// Keywords (a line with too few arguments, or one that needs an open package when none is open, is ignored):
//   ap_begin <package>                      opens the package, creating it empty when absent
//   ap_add <animation> <key> <looping> <sounds> <mode> [<notify fraction>] [<wave package>]
//                                           fills the entry of the key (created when absent)
//   ap_audio_local                          every entry of the package plays its sound without position
//   ap_audio <animation> <volume> <range>   the sound volume and range of the first entry of the animation
//   ap_audio_callback <animation> walk|run|land
//                                           the footstep type of the first entry of the animation
//   ap_end                                  closes the package
// The looping word "true" sets kLooping; the sounds are a comma-separated list or "none"; the modes are
// "loop", "play_once", "play_once_hold", "play_once_blend", "loop_audio_intermittent", "freeze_frame_one",
// "freeze_frame_last", "refpose3", "refpose5", "refpose9" and "blended_refpose" (words compared without
// case). A later "ap_add" of a key refills its entry whole, undoing what the audio keywords set on it.
class AnimationPackageFactory : public EngineCommandHandler, public EngineSingleton<AnimationPackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Animationpackagefactory;

    enum Keyword { kBegin = 0, kAdd = 1, kAudioLocal = 2, kAudio = 3, kAudioCallback = 4, kEnd = 5 };

    AnimationPackageFactory();
    ~AnimationPackageFactory() override;

    // The package of that name, replaying its section of "apackage" when it is not in the table yet; when
    // there is none, an empty one stored under the name if create is set, else null.
    virtual AnimationPackage* GetPackage(InternedName name, bool create);

    // The reference pose of an animation. The pose file of each of the soldier animations is read once and
    // let go: no pose is kept, so this is always null and entries never carry one.
    const RefPose* GetReferencePose(InternedName animationName);

    bool Execute(int id, int argc, const char* const* argv) override;

    // The package the lines fill, or null.
    AnimationPackage* GetCurrentPackage() const { return m_current; }

protected:
    std::map<InternedName, std::unique_ptr<AnimationPackage>> m_packages;

private:
    void Add(int argc, const char* const* argv);
    // The first entry of the current package, in key order, that plays the animation; null when none does.
    AnimationPackageEntry* FirstEntryOf(const char* animationName) const;

    std::map<InternedName, const RefPose*> m_referencePoses;
    AnimationPackage* m_current = nullptr;
    std::unique_ptr<AsciiDatabase> m_list;
};
