// The client objects' engine members on the live engine.
#include "vlclient/objects/ClientObjectEngine.h"

#include "game_engine/core/Engine3d.h"

namespace {

// Each member forwards to Engine3d::Get(), or gives the neutral answer while there is no engine.
class LiveClientObjectEngine final : public ClientObjectEngine {
public:
    bool SetSpherePackPos(EngineHandle* spherePack, const Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackPos(spherePack, position);
    }
    bool SetSpherePackRaytrace(EngineHandle* spherePack, bool traceable) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackRaytrace(spherePack, traceable);
    }
    bool SetSpherePackPortalState(EngineHandle* spherePack, bool on) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackPortalState(spherePack, on);
    }
    bool SetSpherePackMeshSequence(EngineHandle* spherePack, EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackMeshSequence(spherePack, sequence);
    }
    bool IsOutside(EngineHandle* membershipOrSpherePack) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->IsOutside(membershipOrSpherePack);
    }
    bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetPos(sequence, bone, position);
    }
    bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetRot(sequence, bone, rotation);
    }
    bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->GetBonePos(sequence, bone, out);
    }
    bool ProcessAnims(EngineHandle* sequence, float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ProcessAnims(sequence, seconds);
    }
    bool DetachSequence(EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->DetachSequence(sequence);
    }
    bool ReleaseMeshSequence(EngineHandle* sequence) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseMeshSequence(sequence);
    }
    EngineHandle* CreateEffect(InternedName name, const Vector3d* position, const EngineAngles* orientation,
                               EngineHandle* sequence, int32_t bone, int32_t mode) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateEffect(name, position, orientation, sequence, bone, mode)
                                 : nullptr;
    }
    bool SetEffectPosition(EngineHandle* effect, const Vector3d& point) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetEffectPosition(effect, point);
    }
    bool TerminateEffect(EngineHandle* effect) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->TerminateEffect(effect);
    }
    bool ReleaseEffectPackage(EngineHandle* package) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseEffectPackage(package);
    }
    uint32_t GetDebugFlags() override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetDebugFlags() : 0;
    }

    // The manager's members (v1mgr).
    EngineHandle* CreateSpherePackFactory() override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateSpherePackFactory() : nullptr;
    }
    bool ReleaseSpherePackFactory(EngineHandle* factory) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseSpherePackFactory(factory);
    }
    EngineHandle* CreateSpherePack(EngineHandle* factory, const Vector3d& position, float radius,
                                   void* userData, int32_t guid, const char* name) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->CreateSpherePack(factory, position, radius, userData, guid, name)
                                 : nullptr;
    }
    bool ReleaseSpherePack(EngineHandle* factory, EngineHandle* spherePack) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->ReleaseSpherePack(factory, spherePack);
    }
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, const Vector3d& offset) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackCollisionCylinder(spherePack, offset);
    }
    bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, float radius) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackCollisionCylinder(spherePack, radius);
    }
    bool SetSpherePackRadius(EngineHandle* spherePack, float radius) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr && engine->SetSpherePackRadius(spherePack, radius);
    }
    const SpherePackContext* QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                              int32_t& count, uint32_t flags) override
    {
        count = 0;
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->QuerySpherePacks(centre, radius, typeMask, count, flags) : nullptr;
    }
    const SpherePackContext* GetVisibilityChange(int32_t& count) override
    {
        count = 0;
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetVisibilityChange(count) : nullptr;
    }
    int32_t UpdateSpherePacks(float seconds) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->UpdateSpherePacks(seconds) : 0;
    }
    void FlushMeshRender() override
    {
        if (Engine3d* engine = Engine3d::Get())
            engine->FlushMeshRender();
    }
};

} // namespace

ClientObjectEngine& ClientObjectEngine::Live()
{
    static LiveClientObjectEngine live;
    return live;
}
