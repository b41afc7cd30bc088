// The texture animations by name, defined by the "anims" keyword list.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class Anim;
class AsciiDatabase;

// Made once at engine start-up, before the materials, and registered while it lives; without one, stages
// that name an animation get none and bind no texture. The keywords:
//   "anc_begin name"                                  makes the animation current, creating it when new;
//   "anc_anim frames columns rows fps true|other"     sets the current animation up ("true", in any case,
//                                                      plays back and forth).
// Lines with another token count, "anc_anim" without a current animation and a frame count of 0 are
// ignored; so, with a log line, are counts and rates below 1 and grids or frame counts beyond the limits.
class AnimFactory : public EngineCommandHandler, public EngineSingleton<AnimFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Animfactory;
    static constexpr const char* kListName = "anims";
    enum Keyword : int { kBegin = 0, kAnim = 1 };
    // Bounds on what a list may ask for: columns and rows each, and frames.
    static constexpr int32_t kMaxGrid = 1024;
    static constexpr int32_t kMaxFrames = 4096;

    // Registers the keywords, opens the list and replays all of it.
    AnimFactory();
    ~AnimFactory() override;

    bool Execute(int id, int argc, const char* const* argv) override;

    // The animation of that name; when unknown, its section of the list is replayed first. Null when the
    // list does not define it.
    Anim* GetAnim(InternedName name);
    // Replays the list's section of that name.
    void LoadSection(InternedName name);
    // Engine start-up's resource step, once the materials exist: every frame gets the material it is drawn
    // with.
    void CreateMaterials();
    size_t GetAnimCount() const { return m_anims.size(); }

private:
    AsciiDatabase& List();
    void SetUp(int argc, const char* const* argv);

    std::unique_ptr<AsciiDatabase> m_list;
    Anim* m_current = nullptr;
    std::map<InternedName, std::unique_ptr<Anim>> m_anims;
};
