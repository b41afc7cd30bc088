// The deploy placement check's world over the running engine.
#include "vlclient/game/DeployPlacementWorld.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/spatial/SpherePackContext.h"

namespace {

// Answers the placement check by forwarding each question to the engine, fetched anew on every
// call, so the object keeps no state. Without an engine the answers are surface type 0, the
// outside space and no objects. EnginePlacementWorld hands out one shared instance.
class EngineWorld final : public DeployPlacementWorld {
public:
    int32_t GetSurfaceType(EngineHandle* material) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && material != nullptr
                   ? static_cast<int32_t>(engine->GetSurfaceType(material))
                   : 0;
    }
    int32_t GetPortalSpace(const Vector3d& point) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetGroundCode(point) : kOutsideSpace;
    }
    void QueryObjects(const Vector3d& centre, float radius, uint32_t mask,
                      std::vector<ClientGameObject*>& out) override
    {
        Engine3d* engine = Engine3d::Get();
        if (engine == nullptr)
            return;
        int32_t count = 0;
        const SpherePackContext* found = engine->QuerySpherePacks(centre, radius, mask, count, 0);
        // The null test on the result comes before the first access, and entries without user data
        // are skipped. The cast relies on the mask choosing only packs whose user data is a
        // ClientGameObject.
        for (int32_t i = 0; found != nullptr && i < count; ++i)
            if (found[i].userData != nullptr)
                out.push_back(static_cast<ClientGameObject*>(found[i].userData));
    }
};

} // namespace

DeployPlacementWorld& EnginePlacementWorld()
{
    static EngineWorld world;
    return world;
}
