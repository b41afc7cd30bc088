// The decal packages and the decals placed on the world's surfaces; keyword family "decal_" of "decals.lst".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

class Decal;
class DecalPackage;
struct RaytraceTask;
struct Vector3d;

// Made once at engine start-up; its list is run when the engine's resources start. Until decals land the
// family registers no keywords, so the list's lines find no handler.
class DecalFactory : public EngineCommandHandler, public EngineSingleton<DecalFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Decalfactory;
    static constexpr const char* kListName = "decals.lst";

    bool Execute(int, int, const char* const*) override { return false; }

    // The package of that name, or null; the effect keyword ef_decal stores it in its definition.
    virtual DecalPackage* GetPackage(InternedName name)
    {
        (void)name;
        return nullptr;
    }
    // Places a mark of the package where the hit record's ray met a surface, with the effect's angles
    // (engine angle units); true when a mark was added.
    virtual bool PlaceDecal(DecalPackage* package, RaytraceTask* hit, const Vector3d& hitPoint,
                            const int32_t angles[3])
    {
        (void)package;
        (void)hit;
        (void)hitPoint;
        (void)angles;
        return false;
    }

    // Releases a decal placed on a mesh sequence.
    virtual void ReleaseDecal(Decal* decal) { (void)decal; }
    // Starts the fade of a decal placed on a mesh sequence.
    virtual void FadeOutDecal(Decal* decal, float value)
    {
        (void)decal;
        (void)value;
    }
    // Runs "decals.lst" with this factory as the only permitted handler; false when the list was not read.
    bool LoadList()
    {
        EngineCommandParser* parser = EngineCommandParser::Get();
        return parser && parser->ExecuteFileAs(this, kListName);
    }
};
