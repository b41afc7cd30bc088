// The decal packages of "decals.lst" and the decals placed on the world's surfaces and on mesh sequences.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/ObjectPool.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Decal;
class DecalMaterial;
class DecalPackage;
class MeshSequence;
class SurfaceTypeProvider;
struct RaytraceTask;
struct Vector3d;

// One live decal of the pool.
struct DecalReference {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Decalreference;
    Decal* decal = nullptr;
};

// Made once at engine start-up; its list is run when the engine's resources start. Decals live in a pool of
// 256 and are drawn once a frame. The placement and release operations are virtual so that tests can stand in
// for the factory.
class DecalFactory : public EngineCommandHandler, public EngineSingleton<DecalFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Decalfactory;
    static constexpr const char* kListName = "decals.lst";
    static constexpr int32_t kPoolSize = 256;
    static constexpr int32_t kSoldier = 15;
    static constexpr int32_t kVehicle = 16;
    static constexpr int32_t kTerrain = 1;

    enum Keyword : int {
        kBegin,
        kExclude,
        kInclude,
        kMaterial,
        kCell,
        kSize,
        kWidthHeight,
        kRandomOrientation,
        kHitBehind,
        kRange,
        kSpacing,
        kEffect,
        kFade,
        kColour,
        kKeep,
        kFrameRate,
        kFreeze,
        kNormalOnly,
        kInfinite,
        kEnd,
    };

    DecalFactory();
    ~DecalFactory() override;

    bool Execute(int id, int argc, const char* const* argv) override;
    // Runs "decals.lst" with this factory as the only permitted handler; false when the list was not read.
    bool LoadList();

    // The package of that name, or null; the effect keyword ef_decal stores it in its definition.
    virtual DecalPackage* GetPackage(InternedName name);
    // Places a mark of the package where the hit record's ray met a surface, with the effect's angles
    // (engine angle units); true when a mark was added.
    virtual bool PlaceDecal(DecalPackage* package, RaytraceTask* hit, const Vector3d& hitPoint,
                            const int32_t angles[3]);
    // By package name, at the hit record's hit point with no angles; false for an unknown name.
    bool PlaceDecalByName(InternedName package, RaytraceTask* hit);

    // Releases a decal placed on a mesh sequence (the sequence is going).
    virtual void ReleaseDecal(Decal* decal);
    // Weakens a decal placed on a mesh sequence.
    virtual void FadeOutDecal(Decal* decal, float value);

    // Deletes every live decal, attached ones taken out of their sequences first, and starts a fresh pool.
    void ClearAllDecals();
    // Draws every live decal, removing those whose draw says so.
    void RenderDecals(float frameTime);
    // Every package name in map order and a terminating empty name; count excludes the terminator.
    const InternedName* GetPackageNames(int32_t& count);
    // The registered provider's surface type at the point, else 1 ("terrain").
    int32_t GetSurfaceType(const Vector3d& point);
    void SetSurfaceTypeProvider(SurfaceTypeProvider* provider) { m_surfaceTypes = provider; }
    // Weakens every decal whose texture bears either name and whose centre lies within the radius; true.
    bool FadeDecalsNear(InternedName texture, InternedName otherTexture, const Vector3d& point, float radius,
                        float amount);
    // Marks the package's decals within 1 unit of the point for removal; true when any was marked.
    bool RemoveDecalsNear(InternedName package, const Vector3d& point);

    void SetDecalMode(int32_t mode) { m_mode = mode; }
    int32_t GetDecalMode() const { return m_mode; }
    int32_t GetLiveCount() const { return m_pool.GetInUse(); }
    // Calls the function for every live decal in pool order.
    template <class F> void ForEachDecal(F&& f)
    {
        const int32_t count = m_pool.GetInUse();
        m_pool.BeginWalk();
        for (int32_t i = 0; i < count; ++i)
            if (DecalReference* reference = m_pool.GetNext())
                f(*reference->decal);
    }

private:
    void RegisterKeywords();
    DecalReference* FindReference(Decal* decal);
    // Deletes the decal of a pool reference and gives the reference back.
    void Free(DecalReference* reference);
    void DeleteAll();

    DecalPackage* m_current = nullptr;
    std::map<InternedName, std::unique_ptr<DecalPackage>> m_packages;
    ObjectPool<DecalReference> m_pool;
    std::vector<InternedName> m_names;
    int32_t m_mode = 2;
    SurfaceTypeProvider* m_surfaceTypes = nullptr;
    bool m_setShaderColour = true;
    bool m_keywordsRegistered = false;
};
