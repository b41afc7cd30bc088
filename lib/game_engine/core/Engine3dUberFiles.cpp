// The engine's uber-file members: uber meshes built from mesh systems, saved, loaded and reported, and the
// animation factory's uber animation set.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/UberMesh.h"

// Creates, fills, saves, loads and releases uber meshes by handle, and passes the uber animation
// calls to the animation factory. A mesh is created first, then given systems by name, and its
// handle serves the later calls until ReleaseUberMesh. The animation calls take no handle, since
// the set belongs to the factory.
EngineHandle* Engine3d::CreateUberMesh(InternedName name)
{
    MyMem* memory = MyMem::Get();
    UberMesh* uberMesh = memory ? memory->New<UberMesh>(name) : nullptr;
    return uberMesh ? uberMesh->GetHandle() : nullptr;
}

// Returns 1 or 0; a bad handle and a system that could not be added both give 0.
int32_t Engine3d::AddToUberMesh(EngineHandle* handle, InternedName systemName)
{
    UberMesh* uberMesh = CheckHandle<UberMesh>(handle, "AddToUberMesh");
    return uberMesh && uberMesh->Add(systemName) ? 1 : 0;
}

// The handle must not be used again after a successful release.
bool Engine3d::ReleaseUberMesh(EngineHandle* handle)
{
    UberMesh* uberMesh = CheckHandle<UberMesh>(handle, "ReleaseUberMesh");
    MyMem* memory = MyMem::Get();
    if (!uberMesh || !memory)
        return false;
    memory->Delete(uberMesh);
    return true;
}

int32_t Engine3d::LoadUberMesh(EngineHandle* handle, bool mapped)
{
    UberMesh* uberMesh = CheckHandle<UberMesh>(handle, "LoadUberMesh");
    return uberMesh && uberMesh->Load(mapped) ? 1 : 0;
}

// Takes no handle and works on the global uber mesh, returning false if there is none.
bool Engine3d::LoadUberMesh(bool mapped)
{
    UberMesh* uberMesh = UberMesh::GetGlobal();
    return uberMesh && uberMesh->Load(mapped);
}

int32_t Engine3d::SaveUberMesh(EngineHandle* handle)
{
    UberMesh* uberMesh = CheckHandle<UberMesh>(handle, "SaveUberMesh");
    return uberMesh && uberMesh->Save() ? 1 : 0;
}

bool Engine3d::ReportUberMesh(EngineHandle* handle)
{
    UberMesh* uberMesh = CheckHandle<UberMesh>(handle, "ReportUberMesh");
    if (!uberMesh)
        return false;
    uberMesh->Report();
    return true;
}

bool Engine3d::BeginUberAnimations(InternedName name)
{
    AnimationFactory* factory = AnimationFactory::Get();
    return factory && factory->BeginUberAnimations(name);
}

// Carries no set name: the animation goes to whatever set the factory is building, so
// BeginUberAnimations comes first.
bool Engine3d::AddToUberAnimations(InternedName animationName)
{
    AnimationFactory* factory = AnimationFactory::Get();
    return factory && factory->AddUberAnimation(animationName);
}

bool Engine3d::SaveUberAnimations()
{
    AnimationFactory* factory = AnimationFactory::Get();
    return factory && factory->SaveUberAnimations();
}

bool Engine3d::LoadUberAnimations(InternedName name, bool mapped)
{
    AnimationFactory* factory = AnimationFactory::Get();
    return factory && factory->LoadUberAnimations(name, mapped);
}
