// The engine's start-up sequence, its device and frame members, its resource stage and its shutdown.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/AnimFactory.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/AttachmentRuleFactory.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineMonitoredRenderer.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/core/HostChunkFileSource.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/core/RenderAppAdapter.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/SpritePipeline.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TimedEventFactory.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/GammaControl.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/SpherePackSystem.h"
#include "game_engine/spatial/Universe.h"
#include "utils/InternedName.h"
#include "utils/NameTable.h"

namespace {

// What the engine made, in the order it made it; the engine's members reach the singletons through their own
// accessors, and this list only serves the release for tests.
struct EngineSingletons {
    Engine3d* engine = nullptr;
    NameTable* nameTable = nullptr;
    MyMem* memory = nullptr;
    EngineLog* log = nullptr;
    MyThunk* thunk = nullptr;
    MeshRender* meshRender = nullptr;
    ScreenPipeline* screenPipeline = nullptr;
    SpritePipeline* spritePipeline = nullptr;
    VertexBufferManager* vertexBuffers = nullptr;
    EngineCommandParser* parser = nullptr;
    TimedEventFactory* timedEvents = nullptr;
    RenderCore* renderCore = nullptr;
    AnimFactory* textureAnims = nullptr;
    MaterialFactory* materials = nullptr;
    EffectFactory* effects = nullptr;
    DynamicLightFactory* dynamicLights = nullptr;
    LightFactory* lights = nullptr;
    AttachmentRuleFactory* attachmentRules = nullptr;
    Universe* universe = nullptr;
    BoneTemplateFactory* boneTemplates = nullptr;
    RaytraceFactory* raytraces = nullptr;
    GammaControl* gamma = nullptr;
    ShadowFactory* shadows = nullptr;
    DecalFactory* decals = nullptr;
    MeshSequenceFactory* meshSequences = nullptr;
    WavePackageFactory* wavePackages = nullptr;
    AnimationFactory* animations = nullptr;
    FastPhysics* physics = nullptr;
    UberMesh* uberMesh = nullptr;
    PerformanceMonitor* monitor = nullptr;
    // Made by the resource stage.
    AddendumFactory* addendum = nullptr;
    EffectPackageFactory* effectPackages = nullptr;
    MeshFactory* meshes = nullptr;
    LodCurveFactory* lodCurves = nullptr;
    AnimationPackageFactory* animationPackages = nullptr;
};

EngineSingletons g_engine;
uint32_t g_generation = 0;
EngineMonitoredRenderer g_monitoredRenderer;

// Stages that the application may call once the device exists, or before, find the renderer absent only in
// tests that build parts of the engine alone.
RenderCore* Core()
{
    return RenderCore::Get();
}

// Releases a singleton made through the memory manager.
template <class T> void Release(T*& object)
{
    if (object)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(object);
    object = nullptr;
}

// Releases a registered interface made through the memory manager, and its registration when it is still
// the registered one.
template <class T> void ReleaseInstalled(T*& object)
{
    if (object && T::Get() == object)
        T::Install(nullptr);
    Release(object);
}

} // namespace

Engine3d::Engine3d(EngineInitParams params)
{
    // An earlier engine whose singletons were never released (its owner ended without DestroySingletons)
    // leaves them in its own memory manager: release them there before this engine makes its own.
    if (g_engine.memory)
        DestroySingletons();

    // 1. The instance, the host and the name table. Names are interned through the process-wide table, which
    // the program hands over as its own.
    g_engine.engine = this;
    ++g_generation;
    g_engine.nameTable = params.nameTable ? params.nameTable : &NameTable::Instance();
    SetEngineHost(params.host);
    // Chunk files (compiled keyword lists, meshes, animations) are read through the host as well.
    HostChunkFileSource::InstallIfNone();

    // 2. The memory manager, from the ordinary heap; every later singleton comes from it.
    g_engine.memory = params.poolCapacities ? new MyMem(params.arenaSize, *params.poolCapacities)
                                            : new MyMem(params.arenaSize);
    MyMem& memory = *g_engine.memory;

    // 3-8. The engine log (it opens no file), the thunk table, the mesh queue, the pipelines and the vertex
    // buffer manager.
    g_engine.log = memory.New<EngineLog>("engine3d.txt");
    g_engine.thunk = memory.New<MyThunk>();
    g_engine.meshRender = MeshRender::Create();
    g_engine.screenPipeline = ScreenPipeline::Create();
    g_engine.spritePipeline = SpritePipeline::Create();
    g_engine.vertexBuffers = VertexBufferManager::Create();

    // 9. The angle tables.
    EngineSinTable::Build();

    // 10-12. The command parser, before every keyword family (they register in their constructors); the
    // timed events; the renderer.
    g_engine.parser = memory.New<EngineCommandParser>();
    g_engine.timedEvents = memory.New<TimedEventFactory>(64);
    g_engine.renderCore = memory.New<RenderCore>();
    g_engine.renderCore->SetRenderApp(&RenderAppAdapter::Instance());

    // 13-26. The factories; the texture animations take their frame textures from the materials' texture
    // factory.
    g_engine.materials = MaterialFactory::Create();
    g_engine.textureAnims = memory.New<AnimFactory>();
    g_engine.effects = memory.New<EffectFactory>();
    g_engine.dynamicLights = memory.New<DynamicLightFactory>();
    g_engine.lights = LightFactory::Create();
    g_engine.attachmentRules = memory.New<AttachmentRuleFactory>();
    g_engine.universe = memory.New<Universe>();
    g_engine.boneTemplates = memory.New<BoneTemplateFactory>();
    const int32_t* limits = params.raytraceLimits;
    g_engine.raytraces =
        memory.New<RaytraceFactory>(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
    g_engine.gamma = memory.New<GammaControl>();
    g_engine.shadows = ShadowFactory::Create();
    g_engine.decals = memory.New<DecalFactory>();
    g_engine.meshSequences = MeshSequenceFactory::Create();
    g_engine.wavePackages = memory.New<WavePackageFactory>();
    g_engine.animations = memory.New<AnimationFactory>();

    // 27. The global physics world, unless one exists; a world whose set-up fails is released by Create and
    // the engine runs without one.
    if (!FastPhysics::GetGlobal()) {
        g_engine.physics = FastPhysics::Create(false, 5);
        FastPhysics::SetGlobal(g_engine.physics);
    }

    // 28. The uber mesh the program names.
    if (params.uberMeshName) {
        g_engine.uberMesh = memory.New<UberMesh>(InternedName(params.uberMeshName));
        UberMesh::SetGlobal(g_engine.uberMesh);
    }

    // 29. The performance monitor, last, with the renderer's side of its layer switches and figures.
    g_engine.monitor = memory.New<PerformanceMonitor>();
    if (g_engine.monitor)
        g_engine.monitor->SetRenderer(&g_monitoredRenderer);
}

Engine3d::~Engine3d()
{
    Release(g_engine.monitor);
    if (g_engine.engine == this) {
        g_engine.engine = nullptr;
        HostChunkFileSource::Uninstall();
    }
}

Engine3d* Engine3d::Get()
{
    return g_engine.engine;
}

uint32_t Engine3d::GetGeneration()
{
    return g_generation;
}

void Engine3d::SetRenderApp(RenderApp* application)
{
    RenderAppAdapter::Instance().SetApplication(application);
    if (RenderCore* core = Core())
        core->SetRenderApp(&RenderAppAdapter::Instance());
}

void Engine3d::SetAudioServices(AudioServices* services)
{
    AudioServices::Set(services);
}

void Engine3d::SetWindowHandle(void* window)
{
    if (RenderCore* core = Core())
        core->SetWindowHandle(window);
}

void* Engine3d::GetWindowHandle()
{
    RenderCore* core = Core();
    return core ? core->GetWindowHandle() : nullptr;
}

void Engine3d::SetScreenWidth(float width)
{
    if (RenderCore* core = Core())
        core->SetScreenWidth(width);
}

void Engine3d::SetScreenHeight(float height)
{
    if (RenderCore* core = Core())
        core->SetScreenHeight(height);
}

float Engine3d::GetScreenWidth()
{
    RenderCore* core = Core();
    return core ? core->GetScreenWidth() : 0.0f;
}

float Engine3d::GetScreenHeight()
{
    RenderCore* core = Core();
    return core ? core->GetScreenHeight() : 0.0f;
}

void Engine3d::SetDevice(platform::Device* device)
{
    if (RenderCore* core = Core())
        core->SetDevice(device);
}

int Engine3d::RestoreDevice(platform::Device* device)
{
    if (RenderCore* core = Core())
        core->SetDeviceAndResume(device);
    return 0;
}

int Engine3d::ReleaseDeviceResources()
{
    if (RenderCore* core = Core())
        core->ReleaseDeviceResources();
    return 0;
}

platform::Device* Engine3d::GetDevice()
{
    RenderCore* core = Core();
    return core ? core->GetDevice() : nullptr;
}

bool Engine3d::InitResources()
{
    MyMem& memory = *MyMem::Get();
    // Each list runs with its own factory as the only permitted handler.
    if (!g_engine.addendum)
        g_engine.addendum = memory.New<AddendumFactory>();
    if (g_engine.addendum)
        g_engine.addendum->Load();
    if (!g_engine.effectPackages)
        g_engine.effectPackages = memory.New<EffectPackageFactory>();
    if (!g_engine.meshes)
        g_engine.meshes = memory.New<MeshFactory>();
    if (!g_engine.lodCurves)
        g_engine.lodCurves = memory.New<LodCurveFactory>();
    if (!g_engine.animationPackages)
        g_engine.animationPackages = memory.New<AnimationPackageFactory>();
    if (MaterialFactory* materials = MaterialFactory::Get())
        materials->PrepareResources();
    if (ShadowFactory* shadows = ShadowFactory::Get())
        shadows->LoadList();
    if (DecalFactory* decals = DecalFactory::Get())
        decals->LoadList();
    RenderCore* core = Core();
    return core ? core->OnStartup(0) : false;
}

void Engine3d::SetFrameTime(float seconds)
{
    if (RenderCore* core = Core())
        core->SetFrameTime(seconds);
}

float Engine3d::GetFrameTime()
{
    RenderCore* core = Core();
    return core ? core->GetFrameTime() : 0.0f;
}

void Engine3d::SetFrameRate(float framesPerSecond)
{
    if (MeshRender* queue = MeshRender::Get())
        queue->frameRate = framesPerSecond;
}

float Engine3d::GetFrameRate()
{
    MeshRender* queue = MeshRender::Get();
    return queue ? queue->frameRate : 0.0f;
}

bool Engine3d::EndFrame()
{
    RenderCore* core = Core();
    return core ? core->EndFrame() : false;
}

bool Engine3d::BeginScene()
{
    if (RenderCore* core = Core())
        core->BeginScene();
    return true;
}

bool Engine3d::EndScene()
{
    if (RenderCore* core = Core())
        core->EndScene();
    if (MeshSequenceFactory* sequences = MeshSequenceFactory::Get())
        sequences->FlushReleased();
    if (TextureFactory* textures = TextureFactory::Get())
        textures->Update();
    return true;
}

void Engine3d::NotifyAppShutdown()
{
    // The registered application itself, not through the adapter the renderer calls.
    if (RenderApp* application = RenderAppAdapter::Instance().GetApplication())
        application->OnShutdown();
}

void Engine3d::CreateSpherePackSystem()
{
    if (!SpherePackSystem::Get())
        SpherePackSystem::Set(new SpherePackSystem());
}

void Engine3d::DestroySpherePackSystem()
{
    SpherePackSystem* system = SpherePackSystem::Get();
    SpherePackSystem::Set(nullptr);
    delete system;
}

bool Engine3d::ReturnFalse(EngineHandle*)
{
    return false;
}

void Engine3d::DestroySingletons()
{
    if (!g_engine.memory)
        return;
    Release(g_engine.animationPackages);
    Release(g_engine.lodCurves);
    Release(g_engine.meshes);
    Release(g_engine.effectPackages);
    Release(g_engine.addendum);

    Release(g_engine.monitor);
    if (g_engine.uberMesh && UberMesh::GetGlobal() == g_engine.uberMesh)
        UberMesh::SetGlobal(nullptr);
    Release(g_engine.uberMesh);
    if (g_engine.physics) {
        g_engine.physics->Release(); // clears the global world as well
        g_engine.physics = nullptr;
    }
    if (SpherePackSystem* system = SpherePackSystem::Get()) {
        SpherePackSystem::Set(nullptr);
        delete system;
    }
    Release(g_engine.animations);
    Release(g_engine.wavePackages);
    ReleaseInstalled(g_engine.meshSequences);
    Release(g_engine.decals);
    ReleaseInstalled(g_engine.shadows);
    Release(g_engine.gamma);
    Release(g_engine.raytraces);
    Release(g_engine.boneTemplates);
    Release(g_engine.universe);
    Release(g_engine.attachmentRules);
    Release(g_engine.lights);
    Release(g_engine.dynamicLights);
    Release(g_engine.effects);
    Release(g_engine.textureAnims);
    ReleaseInstalled(g_engine.materials);
    Release(g_engine.renderCore);
    Release(g_engine.timedEvents);
    Release(g_engine.parser);
    ReleaseInstalled(g_engine.vertexBuffers);
    ReleaseInstalled(g_engine.spritePipeline);
    ReleaseInstalled(g_engine.screenPipeline);
    ReleaseInstalled(g_engine.meshRender);
    Release(g_engine.thunk);
    Release(g_engine.log);
    RenderAppAdapter::Instance().SetApplication(nullptr);
    AudioServices::Set(nullptr);
    // The domes the engine drew end with it.
    ForceFieldSpheres::Get().Clear();

    delete g_engine.memory;
    g_engine = EngineSingletons{};
}
