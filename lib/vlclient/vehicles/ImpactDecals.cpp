// The decal fade of a client object.
#include "vlclient/vehicles/ImpactDecals.h"

#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

// The decals that hits leave on placed objects belong to the world, not to the object's meshes.
constexpr const char* kBulletDecal = "decal_terminalbullet";
constexpr const char* kGlassDecal = "decal_glassbreaka";

} // namespace

void ImpactDecals::Fade(ClientGameObject& object, float amount)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* sequence = object.GetMeshSequence(0);
    if (sequence != nullptr && !object.HasEngineMeshState()) {
        engine.FadeOutDecals(sequence, amount);
        return;
    }
    EngineHandle* spherePack = object.GetSpherePack();
    if (spherePack == nullptr)
        return;
    Vector3d centre;
    const float radius = engine.GetSpherePackPosition(spherePack, centre);
    engine.FadeDecalsNear(kBulletDecal, kGlassDecal, centre, radius, amount);
}
