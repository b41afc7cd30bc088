// The engine's camera, projection, screen-test, render-state, clear, flush, debug-flag and debug-drawing
// members: forwards to the renderer and its neighbours.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/RenderFlagSwitch.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/spatial/GammaControl.h"

namespace {

// The values a push member does not take from its caller.
constexpr uint32_t kTextureFactor = 0xFFFFFFFF;
// Stands in for the pushes that take no yon of their own, PushRenderState and
// PushRenderStateValue.
constexpr float kYon = 1024.0f;
constexpr int32_t kDepthBias = 0;
// The fog values are replaced in PushRenderStateEx alone; the other pushes send these.
constexpr float kFogStart = 0.1f;
constexpr float kFogEnd = 0.9f;
constexpr uint32_t kFogColor = 0xFFFFFFFF;
constexpr int32_t kAlphaReference = 0;
constexpr int32_t kSourceBlend = 5;      // source alpha
constexpr int32_t kDestinationBlend = 6; // inverse source alpha

// The world's bounds.
constexpr float kWorldMinimum = -2040.0f;
// X and Y share one range, -2040 to 10240, while Z runs from the same minimum up to 2048.
constexpr float kWorldMaximumXY = 10240.0f;
constexpr float kWorldMaximumZ = 2048.0f;

} // namespace

// The result is 0 with or without a renderer, so it says nothing about whether the camera was set.
int Engine3d::SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetCamera(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ);
    return 0;
}

// Without a renderer the output keeps what the caller put there, so it should hold a usable value
// beforehand. The target, projection and viewport getters follow the same rule.
void Engine3d::GetCameraPosition(Vector3d& out)
{
    if (RenderCore* core = RenderCore::Get())
        out = core->GetCameraOrigin();
}

void Engine3d::GetCameraTarget(Vector3d& out)
{
    if (RenderCore* core = RenderCore::Get())
        out = core->GetCameraTarget();
}

int Engine3d::SetProjection(float fieldOfView, float aspect, float nearValue, float farValue)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetProjection(fieldOfView, aspect, nearValue, farValue);
    return 0;
}

void Engine3d::GetProjection(float& fieldOfView, float& aspect, float& nearValue, float& farValue)
{
    if (RenderCore* core = RenderCore::Get())
        core->GetProjection(fieldOfView, aspect, nearValue, farValue);
}

void Engine3d::SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetViewport(x0, y0, x1, y1);
}

void Engine3d::GetViewport(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    if (RenderCore* core = RenderCore::Get())
        core->GetViewport(x0, y0, x1, y1);
}

// The pointer is handed on as it is, null included.
int Engine3d::SetWorldTransform(const Matrix* matrix)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetWorldTransform(matrix);
    return 0;
}

int Engine3d::FrustumTestBox(const Vector3d& minimum, const Vector3d& maximum)
{
    // The renderer takes the box as six floats, the whole minimum corner first and then the whole
    // maximum corner.
    const float box[6] = {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z};
    RenderCore* core = RenderCore::Get();
    // Without a renderer the answer is the fixed value 3, not the outcome of a test.
    return core ? core->FrustumTestBox(box) : 3;
}

// Without a renderer no point counts as on screen, whereas IsSegmentInView answers true in that
// case.
bool Engine3d::IsPointOnScreen(const Vector3d& point)
{
    const Vector3d copy = point;
    RenderCore* core = RenderCore::Get();
    return core && core->IsPointOnScreen(copy);
}

// Returns the reciprocal depth from the renderer, or -1 when the point, the output or the renderer
// is missing. In that failure case neither the output nor the flag is written, so check the result
// before reading them.
float Engine3d::ProjectToScreen(const Vector3d* point, ProjectedPoint* out, bool* onScreen)
{
    RenderCore* core = RenderCore::Get();
    if (!point || !out || !core)
        return -1.0f;
    const Vector3d copy = *point;
    // The renderer needs a real bool to write to, while the caller may pass null for the flag; the
    // local value serves both.
    bool visible = false;
    const float reciprocalDepth = core->ProjectToScreen(copy, *out, visible);
    if (onScreen)
        *onScreen = visible;
    return reciprocalDepth;
}

// The limits themselves count as inside: a height of 2048 passes and 2049 fails. A coordinate that
// is not a number fails its comparisons, so such a point is outside.
bool Engine3d::IsInsideWorld(const Vector3d& point)
{
    return point.x >= kWorldMinimum && point.x <= kWorldMaximumXY && point.y >= kWorldMinimum &&
           point.y <= kWorldMaximumXY && point.z >= kWorldMinimum && point.z <= kWorldMaximumZ;
}

// Pushes with the fixed values and exactly the caller's masks; no bit is added here. Each push of
// this family needs a matching PopRenderState.
void Engine3d::PushRenderState(uint32_t setMask, uint32_t clearMask)
{
    if (RenderCore* core = RenderCore::Get())
        core->PushRenderState(setMask, clearMask, kTextureFactor, kYon, kDepthBias, kFogStart, kFogEnd,
                              kFogColor, kAlphaReference, kSourceBlend, kDestinationBlend);
}

void Engine3d::PushRenderStateEx(uint32_t setMask, float yon, float fogStart, float fogEnd, uint32_t fogColor)
{
    // The bits for yon and fog are added here because their values come from the caller, who need
    // not name them in the set mask. The clear mask is 0, so this form asks for nothing to be
    // cleared.
    if (RenderCore* core = RenderCore::Get())
        core->PushRenderState(setMask | RS_YON | RS_FOG, 0, kTextureFactor, yon, kDepthBias, fogStart, fogEnd,
                              fogColor, kAlphaReference, kSourceBlend, kDestinationBlend);
}

void Engine3d::PushRenderStateValue(uint32_t setMask, uint32_t clearMask, uint32_t textureFactor)
{
    // The texture factor bit is added for the value supplied; the yon passed along is the fixed
    // one, and its bit is set just when the caller's mask has it.
    if (RenderCore* core = RenderCore::Get())
        core->PushRenderState(setMask | RS_TFACTOR, clearMask, textureFactor, kYon, kDepthBias, kFogStart,
                              kFogEnd, kFogColor, kAlphaReference, kSourceBlend, kDestinationBlend);
}

void Engine3d::PushRenderStateValues(uint32_t setMask, uint32_t clearMask, uint32_t textureFactor, float yon)
{
    // Both supplied values get their bits here, so a set mask of 0 still asks for the texture
    // factor and the yon.
    if (RenderCore* core = RenderCore::Get())
        core->PushRenderState(setMask | RS_TFACTOR | RS_YON, clearMask, textureFactor, yon, kDepthBias,
                              kFogStart, kFogEnd, kFogColor, kAlphaReference, kSourceBlend,
                              kDestinationBlend);
}

void Engine3d::PopRenderState()
{
    if (RenderCore* core = RenderCore::Get())
        core->PopRenderState();
}

// This neither pushes nor pops: it asks the renderer to restore its device resources.
// EndWorldRender uses it as its last step.
void Engine3d::ReapplyRenderState()
{
    if (RenderCore* core = RenderCore::Get())
        core->RestoreDeviceResources();
}

// Opens the mesh queue's overlay pass with the given alpha; EndTranslucentPass is its counterpart.
void Engine3d::BeginTranslucentPass(uint32_t alpha)
{
    if (MeshRender* queue = MeshRender::Get())
        queue->BeginOverlayPass(alpha);
}

bool Engine3d::EndTranslucentPass()
{
    if (MeshRender* queue = MeshRender::Get())
        queue->EndOverlayPass();
    // The result is false whether or not a queue was there to end the pass, so callers cannot use
    // it as a success test.
    return false;
}

// Pairs with EndSharpTextures, which resets the mipmap bias.
void Engine3d::BeginSharpTextures()
{
    if (RenderCore* core = RenderCore::Get())
        core->SetMipmapBiasSharp();
}

void Engine3d::EndSharpTextures()
{
    if (RenderCore* core = RenderCore::Get())
        core->ResetMipmapBias();
}

void Engine3d::ClearDepth()
{
    if (RenderCore* core = RenderCore::Get())
        core->ClearDepth();
}

// Takes no colour because the renderer clears to its fog; ClearTargetColor is the form for a
// colour chosen by the caller.
void Engine3d::ClearTarget()
{
    if (RenderCore* core = RenderCore::Get())
        core->ClearToFog();
}

// Hands the colour to the renderer without asking for a clear.
void Engine3d::SetClearColor(uint32_t colour)
{
    if (RenderCore* core = RenderCore::Get())
        core->SetClearColor(colour);
}

void Engine3d::ClearTargetColor(uint32_t colour)
{
    if (RenderCore* core = RenderCore::Get())
        core->ClearTarget(colour);
}

// Plain and sorted flushes are separate calls on the same queue. EndWorldRender makes this one
// first and the sorted one after it.
void Engine3d::FlushMeshRender()
{
    if (MeshRender* queue = MeshRender::Get())
        queue->Flush();
}

void Engine3d::FlushMeshRenderSorted()
{
    if (MeshRender* queue = MeshRender::Get())
        queue->FlushSorted();
}

void Engine3d::RenderPipelines()
{
    if (RenderCore* core = RenderCore::Get())
        core->RenderPipelines();
}

void Engine3d::ResetGamma()
{
    GammaControl* gamma = GammaControl::Get();
    if (gamma)
        gamma->Reset();
    // The renderer gets its ramp directly as well, independently of the gamma control, so the
    // reset reaches it even when no gamma control exists.
    if (RenderCore* core = RenderCore::Get())
        core->SetGammaRamp(1.0f, 0.0f, 255.0f, 255.0f, 255.0f);
}

void Engine3d::SetGamma(float value)
{
    if (GammaControl* gamma = GammaControl::Get())
        gamma->SetBrightness(value);
}

void Engine3d::SetGammaOffset(float offset)
{
    // The offset is scaled by 64 on its way to the contrast: 0.5 becomes 32.
    if (GammaControl* gamma = GammaControl::Get())
        gamma->SetContrast(offset * 64.0f);
}

void Engine3d::SetGammaColor(float red, float green, float blue)
{
    if (GammaControl* gamma = GammaControl::Get())
        gamma->SetColour(red, green, blue);
}

void Engine3d::UpdateGamma(float dt)
{
    if (GammaControl* gamma = GammaControl::Get())
        gamma->Update(dt);
}

// Changes the hardware class held by the mesh queue and has the materials choose their variants
// again. An unchanged class returns early, which spares the reselection. Without a queue there is
// nowhere to keep the class, so nothing happens.
void Engine3d::SetRenderDetail(uint32_t detailClass)
{
    MeshRender* queue = MeshRender::Get();
    if (!queue)
        return;
    const auto wanted = static_cast<int32_t>(detailClass);
    if (queue->hardwareClass == wanted)
        return;
    // Stored before the reselection, so that whatever reads the class during it sees the new
    // value.
    queue->hardwareClass = wanted;
    if (MaterialFactory* materials = MaterialFactory::Get())
        materials->ReselectVariants();
}

// The cast undoes the one in SetRenderDetail. A result of 0 can mean class 0 or that there is no
// mesh queue.
uint32_t Engine3d::GetRenderDetail()
{
    MeshRender* queue = MeshRender::Get();
    return queue ? static_cast<uint32_t>(queue->hardwareClass) : 0;
}

void Engine3d::SetWireframe(bool on)
{
    SwitchRenderFlags(RenderCore::kWireframeOverride, on);
}

// The two bits are switched separately, so one call can turn one on and the other off.
void Engine3d::SetDebugFlags32And32768(bool first, bool second)
{
    SwitchRenderFlags(0x20, first);
    SwitchRenderFlags(0x8000, second);
}

void Engine3d::SetDebugFlag64(bool on)
{
    SwitchRenderFlags(0x40, on);
}

void Engine3d::SetDebugFlag2048(bool on)
{
    SwitchRenderFlags(0x800, on);
}

void Engine3d::SetDebugFlag4096(bool on)
{
    SwitchRenderFlags(0x1000, on);
}

// Turning the override off clears the flag alone: the level argument is ignored and the stored
// level stays as it was. Turning it on sets both the flag and the level.
void Engine3d::SetForcedLOD(bool on, int32_t level)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    if (!on) {
        core->ClearRenderFlags(RenderCore::kForcedLod);
        return;
    }
    core->SetRenderFlags(RenderCore::kForcedLod);
    core->forcedLevel = level;
    // Forcing a level counts as a view change, even when the level equals the one already stored.
    ++RenderCounters::viewChanges;
}

// The executing flag is raised before the parser runs and lowered after it, so code reached from
// the script can tell that one is running. The result is true even when there is no parser, so it
// does not report how the script went.
bool Engine3d::ExecuteScript(const char* text)
{
    SwitchRenderFlags(RenderCore::kExecutingScript, true);
    if (EngineCommandParser* parser = EngineCommandParser::Get())
        parser->ExecuteScript(text);
    SwitchRenderFlags(RenderCore::kExecutingScript, false);
    return true;
}

void Engine3d::RenderDebugTris(float frameTime)
{
    RenderCore* core = RenderCore::Get();
    // The skip flag needs a renderer to be read from. Without one the test falls through and the
    // queue is still asked to render. When the flag is set, the queue is not called and so does
    // not receive this frame's time either.
    if (core && (core->renderFlags & RenderCore::kSkipDebugWires))
        return;
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->RenderDebugWire(frameTime);
}

// Like the other debug shapes here, the triangle goes to the wire queue that RenderDebugTris later
// renders from; nothing is drawn by this member itself. Without a queue the shape is dropped.
void Engine3d::AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                          float lifetime)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->AddWireTri(p0, p1, p2, colour, lifetime);
}

void Engine3d::DebugCross(const Vector3d& point, uint32_t colour, float lifetime)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->DebugCross(point, colour, lifetime);
}

void Engine3d::DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->DebugSphere(centre, radius, colour, lifetime);
}

// The unnamed integer is ignored, so this gives the same sphere as DebugSphere.
void Engine3d::DebugRenderSphere(const Vector3d& centre, int32_t, float radius, uint32_t colour,
                                 float lifetime)
{
    DebugSphere(centre, radius, colour, lifetime);
}

// The box stays aligned to the axes; DebugWireBox takes a matrix for its placement and
// DebugOrientedBox a position and a rotation.
void Engine3d::DebugBox(const Vector3d& minimum, const Vector3d& maximum, uint32_t colour, float lifetime)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->DebugWireAABB(minimum, maximum, colour, lifetime);
}

void Engine3d::DebugWireBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& matrix,
                            uint32_t colour, float lifetime)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->DebugWireBox(minimum, maximum, matrix, colour, lifetime);
}

void Engine3d::DebugOrientedBox(const Vector3d& minimum, const Vector3d& maximum, const Vector3d& position,
                                const Quaternion& rotation, uint32_t colour, float lifetime)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->DebugWireOBB(minimum, maximum, position, rotation, colour, lifetime);
}

void Engine3d::DrawScreenLineStrip(int count, const ScreenVertex* vertices)
{
    if (RenderCore* core = RenderCore::Get())
        core->DrawScreenLines(count, vertices);
}

// The key comes back unchanged whether or not a renderer received it, so the result does not show
// that it was handled.
int Engine3d::OnDebugKey(int key)
{
    if (RenderCore* core = RenderCore::Get())
        core->OnKey(key);
    return key;
}
