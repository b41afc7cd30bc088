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
};

} // namespace

ClientObjectEngine& ClientObjectEngine::Live()
{
    static LiveClientObjectEngine live;
    return live;
}
