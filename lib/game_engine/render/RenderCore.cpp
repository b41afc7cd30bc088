// The renderer's construction, device set-up and release, scene and frame bracketing, clears and switches.
#include "game_engine/render/RenderCore.h"

#include "game_engine/anim/JoltCamera.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/core/RenderApp.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "platform/gfx/Device.h"

#include <cmath>

// Sets up and tears down the renderer and carries it through device changes, scenes and frames.
// SetDevice makes the dynamic buffers and sends the current state block, while
// ReleaseDeviceResources and RestoreDeviceResources bracket a reset of the same device. Within a
// frame BeginScene clears and opens the scene, EndScene flushes the queued meshes before closing
// it, and EndFrame turns the counters over and hands on to the application. The m_inScene flag
// links these paths: it tells the destructor, the release and the resume whether there is a scene
// to close or reopen.
int32_t RenderCounters::viewChanges = 0;
int32_t RenderCounters::frame = 0;
int32_t RenderCounters::primitives = 0;
int32_t RenderCounters::previousPrimitives = 0;
int32_t RenderCounters::uploads = 0;

namespace {

RenderCore* g_renderCore = nullptr;

// The vertex format code of the dynamic buffers: unlit vertices.
constexpr int kDynamicVertexFormat = 2;

// Records an empty frustum: every plane (0, 0, 1, 0) with a fifth value of 1.
void ResetPlane(Plane& plane)
{
    plane.nx = 0.0f;
    plane.ny = 0.0f;
    plane.nz = 1.0f;
    plane.d = 0.0f;
    plane.w = 1.0f;
}

uint16_t GammaEntry(float value)
{
    // Written as a negated test so that a NaN, which fails every comparison, also gives 0.
    // Converting a NaN or an out-of-range float to uint16_t would be undefined.
    if (!(value > 0.0f))
        return 0;
    if (value > 65535.0f)
        return 65535;
    return static_cast<uint16_t>(value);
}

} // namespace

RenderCore::RenderCore() : m_world(&IdentityMatrix), m_globalLightName("global_light")
{
    for (Matrix* matrix :
         {&m_view, &m_projection, &m_frustumView, &m_viewProjection, &m_worldView, &m_worldViewProjection})
        matrix->SetIdentity();
    m_frustum.combined.SetIdentity();
    for (Plane& plane : m_frustum.planes)
        ResetPlane(plane);
    for (Occluder& occluder : m_frustum.occluders) {
        ResetPlane(occluder.plane);
        for (Plane& side : occluder.sides)
            ResetPlane(side);
    }
    m_frustum.Clear();
    g_renderCore = this;
    // The queue that was installed before is kept so that the destructor can put it back.
    m_previousWireQueue = DebugWireQueue::Install(this);
}

RenderCore::~RenderCore()
{
    if (m_device && m_inScene)
        m_device->EndScene();
    if (MaterialFactory* materials = MaterialFactory::Get())
        materials->ResetDeviceCache();
    // The dynamic buffers are released through the two maps, so they go before the maps are
    // emptied.
    ReleaseDynamicBuffers();
    m_vertexBufferMap.ReleaseAll();
    m_indexBufferMap.ReleaseAll();
    // A renderer constructed later has taken over the pointer, and its registration must survive
    // the end of this one.
    if (g_renderCore == this)
        g_renderCore = nullptr;
    delete m_jolt;
    // The former queue comes back only if this renderer is still the installed one; a queue
    // installed since then stays.
    if (DebugWireQueue::Get() == this)
        DebugWireQueue::Install(m_previousWireQueue);
    // The wire pool's memory comes from the memory manager, so Destroy is called only when the
    // pool was made and the manager still exists.
    if (m_wiresReady && MyMem::Get())
        m_wires.Destroy();
    else
        m_wires.Clear();
}

RenderCore* RenderCore::Get()
{
    return g_renderCore;
}

void RenderCore::CreateDeviceBuffers()
{
    m_indexBufferMap.SetDevice(m_device);
    m_vertexBufferMap.SetDevice(m_device);
    m_dynamicVertexRing = 0;
    m_dynamicIndexRing = 0;

    // The immediate-draw buffers, which the deformed batches fill as well.
    for (VertexBuffer*& buffer : m_dynamicVertices)
        if (!buffer)
            buffer = m_vertexBufferMap.Create(kDynamicVertexFormat, nullptr, kDynamicVertices, 1);
    // Slot 0 stands for the whole array: the loop runs only when it is empty, as
    // ReleaseDynamicBuffers leaves it.
    if (!m_dynamicIndices[0])
        for (IndexBuffer*& buffer : m_dynamicIndices)
            if (!buffer)
                buffer = m_indexBufferMap.Create(nullptr, kDynamicIndices, nullptr, false);
}

void RenderCore::SetDevice(platform::Device* device)
{
    // Null is accepted: the buffer maps are still told of it, the sending below is skipped and
    // m_deviceAbsent becomes true.
    m_device = device;
    m_lastLight = nullptr;
    CreateDeviceBuffers();

    if (m_device) {
        // What was cached describes the former device, so it is invalidated before the current
        // block is sent to the new one.
        InvalidateMaterialCaches();
        if (MaterialFactory* materials = MaterialFactory::Get())
            materials->InvalidateDeviceCache();
        ApplyRenderState(m_current);
        SendRenderState(platform::RenderStateId::Ambient, 0);
        SendRenderState(platform::RenderStateId::AlphaFunc, platform::kCmpGreater);
        m_sentFogStart = 0.0f;
        m_sentFogEnd = 0.1f;
        // The next block with RS_YON rebuilds the projection.
        m_far = 1.0f;

        // Compressed textures the device cannot take are decoded by the texture loader instead.
        const struct {
            platform::Format format;
            uint32_t refusedBit;
        } probes[] = {{platform::Format::Dxt5, kNoDxt5}, {platform::Format::Dxt1, kNoDxt1}};
        // Each probe makes a 256 x 256 texture only to see whether the device takes the format,
        // and releases it at once. The bit is cleared on success and set on failure, so the answer
        // of an earlier device never lingers.
        for (const auto& probe : probes) {
            platform::Texture* texture = nullptr;
            if (platform::GfxSucceeded(m_device->CreateTexture(256, 256, 1, 0, probe.format,
                                                               platform::Pool::Managed, &texture)) &&
                texture) {
                passFlags &= ~probe.refusedBit;
                texture->Release();
            } else {
                passFlags |= probe.refusedBit;
            }
        }
    }
    m_deviceAbsent = m_device == nullptr;
}

void RenderCore::SetDeviceAndResume(platform::Device* device)
{
    SetDevice(device);
    // SetDevice leaves m_inScene alone, so a scene that was open on the former device carries on
    // here.
    if (m_device && m_inScene)
        m_device->BeginScene();
}

void RenderCore::ReleaseDeviceResources()
{
    // The scene flag stays set, so that SetDeviceAndResume reopens the scene.
    if (m_device && m_inScene)
        m_device->EndScene();
    ForgetMaterialCaches();
    m_lastOverride = nullptr;
    if (MaterialFactory* materials = MaterialFactory::Get())
        materials->ResetDeviceCache();
    // The buffers' records stay (game code holds handles of its buffers); only their device buffers go.
    ReleaseDynamicBuffers();
    m_vertexBufferMap.ReleaseDeviceObjects();
    m_indexBufferMap.ReleaseDeviceObjects();
}

void RenderCore::RestoreDeviceResources()
{
    // Uses the device already held, unlike SetDevice. The dynamic buffers come first, since
    // ReleaseDeviceResources emptied their slots; the caches are then invalidated before the block
    // is sent again.
    CreateDeviceBuffers();
    InvalidateMaterialCaches();
    if (MaterialFactory* materials = MaterialFactory::Get())
        materials->InvalidateDeviceCache();
    ApplyRenderState(m_current);
}

void RenderCore::ReleaseDynamicBuffers()
{
    for (VertexBuffer*& buffer : m_dynamicVertices) {
        m_vertexBufferMap.Release(buffer);
        // CreateDeviceBuffers fills only empty slots, so a pointer left here would keep the buffer
        // from being made again.
        buffer = nullptr;
    }
    for (IndexBuffer*& buffer : m_dynamicIndices) {
        m_indexBufferMap.Release(buffer);
        buffer = nullptr;
    }
}

bool RenderCore::BeginScene()
{
    if (m_device) {
        // Looked up in each scene until found, then kept. The draw light is set along with it that
        // one time, so later scenes leave a light chosen through SetDrawLight in place.
        if (!m_defaultDrawLight)
            if (LightFactory* lights = LightFactory::Get())
                if (Light* interior = lights->GetLight(InternedName("global_interior"), false))
                    m_drawLight = m_defaultDrawLight = interior;
        m_device->Clear(platform::kClearTarget | platform::kClearZBuffer, m_clearColor, 1.0f, 0);
        // SetWorldTransform skips a pointer equal to the last one, even if the matrix behind it
        // has changed. Forgetting the pointer makes the first matrix of the scene go out.
        m_world = nullptr;
        m_device->BeginScene();
        m_inScene = true;
    }
    // Runs without a device too, and is tried again in each scene until the material is found.
    if (!m_debugTexture)
        if (MaterialFactory* materials = MaterialFactory::Get())
            m_debugTexture = materials->GetMaterial(InternedName("debug_texture"));
    return true;
}

bool RenderCore::EndScene()
{
    // Both flushes come before the device's EndScene, so that the queued draws still fall inside
    // the scene.
    if (MeshRender* queue = MeshRender::Get()) {
        queue->Flush();
        queue->FlushSorted();
    }
    if (m_device) {
        m_device->EndScene();
        m_inScene = false;
        if (ShadowFactory* shadows = ShadowFactory::Get())
            shadows->OnEndScene();
    }
    return true;
}

bool RenderCore::EndFrame()
{
    MeshRender* queue = MeshRender::Get();
    if (queue)
        queue->ResetBatchCounter();
    m_lastLight = nullptr;
    RenderCounters::uploads = 0;
    // Copied before the reset, so the monitor below can read the finished frame: after 1200
    // primitives it finds 1200 here and 0 in the running count.
    RenderCounters::previousPrimitives = RenderCounters::primitives;
    RenderCounters::primitives = 0;
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get()) {
        // Monitoring is started on the first frame that finds it off, which also restarts it, with
        // these settings, after it has been stopped.
        if (!(monitor->GetFlags() & PerformanceMonitor::kMonitoring)) {
            monitor->SetLogThreshold(15);
            monitor->SetLogDelay(1000);
            monitor->StartMonitoring();
        }
        monitor->Frame();
    }
    if (VertexBufferManager* vertexData = VertexBufferManager::Get())
        vertexData->Sweep();
    if (queue)
        queue->ResetMatrixRing();
    // Advanced after the sweep and the queue's resets, which therefore still see the number of the
    // frame just drawn, and before the application's frame, which sees the new one.
    ++RenderCounters::frame;
    // The application's answer is the result; without an application it is false.
    return m_application ? m_application->OnFrame() : false;
}

bool RenderCore::OnStartup(int argument)
{
    return m_application ? m_application->OnStartup(argument) : false;
}

void RenderCore::ClearTarget(uint32_t colour)
{
    if (m_device)
        m_device->Clear(platform::kClearTarget, colour, 1.0f, 0);
}

void RenderCore::ClearTextureStage(uint32_t stage)
{
    if (m_device)
        m_device->SetTexture(stage, nullptr);
}

void RenderCore::ClearDepth()
{
    if (m_device)
        m_device->Clear(platform::kClearZBuffer, 0, 1.0f, 0);
}

void RenderCore::ClearToFog()
{
    // This is the colour BeginScene clears with, not the fog colour of the state block in force.
    // Depth is left as it is.
    ClearTarget(m_clearColor);
}

uint32_t RenderCore::GetAvailableTextureMemory()
{
    const uint32_t bytes = m_device ? m_device->GetAvailableTextureMem() : 0;
    // The log shows decimal megabytes, rounded down, while the caller gets bytes: 268,435,456
    // bytes are logged as 268. Without a device both are 0.
    EngineLogPrintf(GetEngineLog(), "Available Texture Memory: %d MB\n", static_cast<int>(bytes / 1000000));
    return bytes;
}

void RenderCore::SetGammaRamp(float gamma, float offset, float red, float green, float blue)
{
    if (!m_device)
        return;
    platform::GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        // The root of i * i * gamma is i times the root of gamma, so the ramp is a straight line
        // until it clamps. With gamma 4, offset 10 and red 256, entry 100 is (10 + 200) * 256 =
        // 53,760, while entry 255 comes to 133,120 and is held at 65,535.
        const float v = offset + std::round(std::sqrt(static_cast<float>(i * i) * gamma));
        ramp.red[i] = GammaEntry(red * v);
        ramp.green[i] = GammaEntry(green * v);
        ramp.blue[i] = GammaEntry(blue * v);
    }
    // The ramp is sent on every call; the flag only keeps the report from being repeated.
    if (m_device->SetGammaRamp(platform::kGammaNoCalibration, ramp) == platform::kGfxNotAvailable &&
        !m_gammaMissingReported) {
        m_gammaMissingReported = true;
        EngineLogPrintf(GetEngineLog(),
                        "The display has no gamma ramp: brightness and contrast stay as they are\n");
    }
}

void RenderCore::SetMipmapBiasSharp()
{
    if (!m_device)
        return;
    for (uint32_t stage = 0; stage < 2; ++stage) {
        // Stage states take 32-bit integers, so the float's bit pattern is passed instead of its
        // converted value. A negative bias favours the larger, more detailed mip levels.
        m_device->SetTextureStageState(stage, platform::StageStateId::MipMapLodBias,
                                       platform::FloatBits(-10.0f));
        m_device->SetTextureStageState(stage, platform::StageStateId::MagFilter, platform::kFilterLinear);
        m_device->SetTextureStageState(stage, platform::StageStateId::MaxMipLevel, 0);
    }
}

void RenderCore::ResetMipmapBias()
{
    if (!m_device)
        return;
    // Only the bias is put back; the magnification filter and the top mip level stay as
    // SetMipmapBiasSharp set them.
    for (uint32_t stage = 0; stage < 2; ++stage)
        m_device->SetTextureStageState(stage, platform::StageStateId::MipMapLodBias,
                                       platform::FloatBits(0.0f));
}

void RenderCore::OnKey(int character)
{
    if (character != '|')
        return;
    if (PerformanceMonitor* monitor = PerformanceMonitor::Get())
        monitor->ToggleLogging();
}

void RenderCore::ClearRenderFlags(uint32_t bits)
{
    renderFlags &= ~bits;
    if (bits == kWireframeOverride)
        SendRenderState(platform::RenderStateId::FillMode, platform::kFillSolid);
}

void RenderCore::SetFrameTime(float seconds)
{
    m_frameTime = seconds;
    m_engineTime += seconds;
    // Rounded from the running sum and not added up from rounded frames, so rounding errors do not
    // pile up: three frames of 0.0166 s give 50 ms, where adding 17 three times would give 51.
    m_engineTimeMs = static_cast<int32_t>(std::lround(m_engineTime * 1000.0f));
}
