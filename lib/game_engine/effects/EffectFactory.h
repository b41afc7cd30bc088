// The effect definitions and the running effect instances, as the engine's other families reach them.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

class Effect;
class Effector;

// Made once at engine start-up; it holds no definitions and runs no effects until effects are loaded: the
// lookups below then find nothing. The effect system derives from it.
class EffectFactory : public EngineSingleton<EffectFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Effectfactory;

    EffectFactory() = default;
    virtual ~EffectFactory() = default;

    // The effect instances alive, over all instance lists (the performance log's effect count).
    virtual int GetLiveEffectCount() const { return 0; }

    // The definition of that name, of any kind, replaying its section of the effect list on a miss; null
    // when there is none.
    virtual Effector* FindEffector(InternedName) { return nullptr; }
    // The definition's version, which changes whenever the definition is rebuilt.
    virtual int32_t GetEffectorVersion(const Effector*) { return 0; }
    // Starts the definition at the position with three rotation values (engine angles), without a mesh
    // sequence; the running effect, or null.
    virtual Effect* ExecuteEffector(Effector*, const Vector3d&, const int32_t[3]) { return nullptr; }
    // Asks a running effect to end; it goes on its next update.
    virtual void TerminateEffect(Effect*) {}

    // What the frame statistics show: the running effects in each of the three lists (0 to 2), and the bytes
    // the effects take.
    static constexpr int kRunningLists = 3;
    virtual int32_t GetRunningEffectCount(int) const { return 0; }
    virtual int32_t GetEffectBytes() const { return 0; }
};
