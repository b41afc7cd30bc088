// The projected-shadow manager and keyword family "shadow_" of "shadows.lst", as the renderer's scene end and
// engine start-up reach it.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "utils/InternedName.h"

class MeshSequence;
class Shadow;

// The one shadow manager registers itself here while it lives.
class ShadowFactory : public EngineCommandHandler {
public:
    static constexpr const char* kListName = "shadows.lst";

    // The manager's step after the scene has ended on the device: it renders its shadow textures.
    virtual void OnEndScene() = 0;

    // The list's coarse tables, keyed by mesh-system name. The companion drawn or tested in the system's
    // place in coarse queries: from the "coarse" table, else from the "all_coarse" table (all set then);
    // false when neither names one.
    virtual bool FindCoarseCompanion(InternedName system, InternedName& companion, bool& all) const
    {
        (void)system, (void)companion, (void)all;
        return false;
    }
    // True when the "no_coarse" table names the system.
    virtual bool IsNoCoarse(InternedName system) const
    {
        (void)system;
        return false;
    }

    // A shadow for the sequence when the list defines one for its mesh system, else null.
    virtual Shadow* CreateShadow(MeshSequence* sequence)
    {
        (void)sequence;
        return nullptr;
    }
    // Forgets and frees a shadow CreateShadow gave.
    virtual void ReleaseShadow(Shadow* shadow) { (void)shadow; }

    // Runs "shadows.lst" with this manager as the only permitted handler; false when the list was not read.
    bool LoadList();

    // The registered manager, or null.
    static ShadowFactory* Get();
    // Registers a manager (null removes it); returns the previous one.
    static ShadowFactory* Install(ShadowFactory* factory);
    // Builds the engine's manager through the memory manager and registers it; engine start-up calls it once.
    static ShadowFactory* Create();
};
