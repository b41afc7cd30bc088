// The animations by name: found through their ".anm" files on first use, or taken from the uber animation
// file at start-up; and the tool path that builds that file.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <vector>

class Animation;
class UberAnim;

// Made once at engine start-up. Its name table only grows: a name once asked for keeps its answer, an
// animation or null (no such file), until the animation is released. Animations, and the uber files they
// point into, live as long as the factory unless released.
class AnimationFactory : public EngineSingleton<AnimationFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::AnimationFactory;

    AnimationFactory() = default;
    virtual ~AnimationFactory();

    // The animation of that name: the table's answer, or, on the first question, a new unloaded animation
    // when the engine host's file database holds "<name>.anm" (null otherwise, remembered). Never reads the
    // file itself.
    virtual Animation* GetAnimation(InternedName name);
    // The engine's per-frame call; nothing to do.
    void Update(int32_t value);

    // An empty animation for building (tracks added, then saved), marked loaded so that it never reads a
    // file over what is added; outside the name table.
    Animation* CreateAnimation(InternedName name);
    // Destroys the animation and removes it from the name table, so that it is never handed out again (a
    // later question asks the host anew). True.
    bool ReleaseAnimation(Animation* animation);

    // Makes a new writer of that name the factory's uber file, releasing a writer it had. True.
    bool BeginUberAnimations(InternedName name);
    // Reads "<name>.anm" into the writer (a missing or bad file takes the fatal path of Animation::Load); the
    // animation is released again, it never joins the name table. False without a writer.
    bool AddUberAnimation(InternedName name);
    // Writes the writer's file, releases the writer and forgets it. False without a writer; true otherwise,
    // also when the file could not be written (logged).
    bool SaveUberAnimations();
    // Reads "<name>.ubr" (mapped when asked) and enters each of its animations, loaded, in the name table
    // under its name; an animation there before stays alive but is no longer handed out. A damaged file
    // stops at the damaged animation with a log line. A writer the factory had is released; earlier readers
    // live on, since their animations point into them. True.
    bool LoadUberAnimations(InternedName name, bool mapped);

    // The current uber file: the last one read, or the writer being filled; null before either.
    UberAnim* GetUberAnim() const { return m_uber; }
    // The name table: an animation or null by name.
    const std::map<InternedName, Animation*>& GetAnimations() const { return m_animations; }

private:
    // Releases a writer; forgets a reader (it stays in m_readers).
    void DropUberFile();

    std::map<InternedName, Animation*> m_animations;
    // Animations the uber file displaced from the table; someone may still play them.
    std::vector<Animation*> m_displaced;
    UberAnim* m_uber = nullptr;
    std::vector<UberAnim*> m_readers;
};
