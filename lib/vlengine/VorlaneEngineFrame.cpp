// The world controller's frame: the sky, portal interiors and outdoor quadtrees drawn from the camera, then
// the queued meshes, the deferred pass, the frame object and the world effects; and the frame's single steps.
#include "vlengine/VorlaneEngine.h"

#include "utils/DebugTrace.h"
#include "vlengine/CameraView.h"
#include "vlengine/DetailObjects.h"
#include "vlengine/MapQuery.h"
#include "vlengine/MapScript.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/TriangleWeb.h"
#include "vlengine/WarpgateDecals.h"
#include "vlengine/WaypointCommands.h"
#include "vlengine/WeatherManager.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cmath>

namespace {

// The render flag word's bit that drives engine render flag 4096, and the debug word's surface debugging.
constexpr uint32_t kRenderFlagBit = 1u << 6;
constexpr uint32_t kDebugSurfaces = 1u << 2;
// Render-state flags of the frame's fog state.
constexpr uint32_t kFogStateFlags = 0x20953;
// Passed when the camera stands in a portal leaf of a virtual space; on an outdoor map the same
// call gets 0.
constexpr uint32_t kVirtualSpacePortalColour = 0xd0d0ff;

} // namespace

// First half of a frame, to be called before Update, which takes over the camera position and
// drawOutdoors left here. Nothing is touched until a map has reached kLoaded.
void VorlaneEngine::Render(CameraView& camera, float dt)
{
    if (loadPhase != kLoaded || m_engine == nullptr)
        return;
    const auto feature = [this](uint32_t bit) {
        return m_host != nullptr && m_host->IsEngineFeatureEnabled(bit);
    };

    const std::string exception = m_engine->TakeExceptionText();
    if (!exception.empty()) {
        DebugMessage("E3D: %s", exception.c_str());
        DebugMessage("Engine3d Exception: %s\n", exception.c_str());
    }
    m_engine->SetRenderFlag(m_host != nullptr && (m_host->GetRenderFlags() & kRenderFlagBit) != 0);
    camera.UpdateJolt(dt, true);
    // Cleared before any drawing, so a frame with the world off or in a virtual space hands false
    // on to Update.
    drawOutdoors = false;
    if (m_host != nullptr)
        m_host->UpdateAudio(dt);
    m_engine->AdvanceTimeOfDay(dt, feature(kFeatureTimeOfDay));
    // Update is given no camera, so it works from this copy, taken after the jolt step.
    cameraPosition = camera.position;
    for (int i = 0; i < 3; ++i)
        cameraAngles[i] = camera.angles[i];
    if (m_host != nullptr && (m_host->GetDebugFlags() & kDebugSurfaces))
        ReportSurfaceUnderCamera();
    if (m_host != nullptr)
        m_host->SetAudioListener(cameraPosition, cameraAngles, m_engine->GetGroundCode(cameraPosition));

    const bool worldOff = feature(kFeatureWorldOff);
    if (!worldOff) {
        // The weather manager gets these values between the read and the push, so whatever it
        // writes to them reaches the fog state, the fog colour and the far plane alike.
        uint32_t fogColour = 0;
        float fogEnd = 0.0f;
        float fogStart = 0.0f;
        float fogDensity = 0.0f;
        m_engine->GetFogParameters(fogColour, fogEnd, fogStart, fogDensity);
        if (weather != nullptr)
            weather->UpdateLiquidFog(cameraPosition, fogEnd, fogStart, fogDensity, fogColour, seaLevel);
        // Update calls PopRenderState on its own path for a world that is on, so the two stay in
        // step while the feature bit holds its value between the calls.
        m_engine->PushFogState(kFogStateFlags, fogColour, fogEnd, fogStart, fogDensity);
        m_engine->SetFogColor(fogColour);
        camera.farPlane = fogEnd;
        camera.Apply();

        DrawSky(cameraPosition, dt);
        m_engine->UpdateLights(dt);
        insidePortal = false;
        leafValue = 0;
        // Null means that the camera is in no portal interior. The frame hook is given the null
        // too, so it does not keep last frame's leaf.
        EngineHandle* leaf = m_query->LocatePortal(cameraPosition);
        if (frameHook != nullptr)
            frameHook->leaf = leaf;
        // A virtual space has no outdoors: both branches leave drawOutdoors false, and the end of
        // the method then switches the sky effects off.
        if (virtualSpaceTree != nullptr) {
            if (leaf != nullptr) {
                insidePortal = true;
                UpdateLeafValue(leaf);
                m_engine->RenderFromPortalLocation(leaf, cameraPosition, kVirtualSpacePortalColour);
            } else {
                m_engine->RenderQuadTree(virtualSpaceTree, cameraPosition);
                m_engine->FlushMeshRender();
            }
        } else if (leaf != nullptr) {
            insidePortal = true;
            UpdateLeafValue(leaf);
            // From inside a portal the engine's answer decides whether the outdoor trees are drawn
            // as well this frame.
            drawOutdoors = m_engine->RenderFromPortalLocation(leaf, cameraPosition, 0);
        } else {
            drawOutdoors = true;
        }
    }

    // The order is terrain, web, water, objects. DrawWater does not flush by itself; the next
    // flush comes in DrawObjects or at the start of Update.
    if (drawOutdoors && !worldOff) {
        if (warpgateDecals)
            warpgateDecals->Update(dt);
        if (feature(kFeatureTerrain) && terrainTree != nullptr)
            DrawTerrain(cameraPosition);
        if (!feature(kFeatureNoFlora) && feature(kFeatureTriangleWeb) && !feature(kFeatureNoWebOrFlora)) {
            if (triangleWeb)
                triangleWeb->Draw(cameraPosition);
            m_engine->FlushMeshRender();
        }
        if (feature(kFeatureWater) && waterTree != nullptr)
            DrawWater(cameraPosition);
        if (feature(kFeatureObjects) && objectsTree != nullptr)
            DrawObjects(cameraPosition);
    } else if (weather != nullptr) {
        weather->DisableSkyEffects();
    }
}

// Second half of the frame: it flushes what Render queued, then runs the deferred pass, the hook,
// the owner's event and the world effects.
void VorlaneEngine::Update(float dt, WorldRenderOwner* frame)
{
    if (loadPhase != kLoaded || m_engine == nullptr)
        return;
    const auto feature = [this](uint32_t bit) {
        return m_host != nullptr && m_host->IsEngineFeatureEnabled(bit);
    };
    const bool worldOff = feature(kFeatureWorldOff);

    if (mapLoader && editorEnabled)
        CopyEditorStatus();
    if (waypoints)
        waypoints->UpdateAll(dt);
    m_engine->FlushMeshRender();
    m_engine->FlushMeshRenderSorted();
    // The deferred pass runs before the frame hook outdoors and after it otherwise, so once per
    // frame either way. With the world off neither call is reached.
    const bool deferredFirst = drawOutdoors && !worldOff;
    if (deferredFirst)
        m_engine->RenderDeferredObjects();
    if (frameHook != nullptr)
        frameHook->OnFrame(cameraPosition, dt);
    if (worldOff) {
        m_engine->RenderPipelines();
        return;
    }
    if (!deferredFirst)
        m_engine->RenderDeferredObjects();
    // Detail flora needs its own switch, an outdoor frame and its feature bit, and either of the
    // two "No" bits vetoes it.
    if (detailFloraEnabled && drawOutdoors && detailFlora && feature(kFeatureDetailFlora) &&
        !feature(kFeatureNoFlora) && !feature(kFeatureNoWebOrFlora))
        detailFlora->Update(cameraPosition, dt, m_host != nullptr ? m_host->GetDetailFloraLevel() : 0,
                            seaLevel);
    if (frame != nullptr)
        frame->OnOwnerEvent(dt);
    // World effects get a second pair of flushes of their own, made before the render state is
    // popped; precipitation is drawn after the pop.
    m_engine->UpdateWorldEffects(cameraPosition, dt);
    m_engine->FlushMeshRender();
    m_engine->FlushMeshRenderSorted();
    m_engine->PopRenderState();
    if (weather != nullptr)
        weather->SetOutdoorsVisible(drawOutdoors);
    if (feature(kFeatureSky))
        DrawPrecipitation(cameraPosition, dt);
    m_engine->RenderPipelines();
    m_engine->EndWorldRender(dt);
}

// Logs the surface pair under the camera only when it changes, so standing still does not repeat
// the line every frame.
void VorlaneEngine::ReportSurfaceUnderCamera()
{
    TerrainSurfaces& surfaces = TerrainSurfaces::Instance();
    int32_t kind = 0;
    // Coordinates go to the nearest whole number, 100.5 to 101. Where there is no cell, the last
    // reported pair is kept.
    const uint8_t* cell = surfaces.SurfaceAt(int32_t(std::lround(cameraPosition.x)),
                                             int32_t(std::lround(cameraPosition.y)), kind);
    if (cell == nullptr)
        return;
    const int32_t primary = cell[0];
    // The second byte is read only from version 2 data; otherwise 0 stands in and prints as
    // "null".
    const int32_t secondary = surfaces.Version() == 2 ? cell[1] : 0;
    if (primary == reportedSurfaces[0] && secondary == reportedSurfaces[1])
        return;
    reportedSurfaces[0] = primary;
    reportedSurfaces[1] = secondary;
    // Surface indexes count from 1; an index past the list names "null".
    const auto name = [&surfaces](int32_t index) {
        return index == 0 ? "null" : surfaces.GetName(index - 1).Text();
    };
    DebugMessage("Surface: %s Sound: %s", name(primary), name(secondary));
}

// The tree is passed on unchecked: Render tests terrainTree first, and another caller must do the
// same.
void VorlaneEngine::DrawTerrain(const Vector3d& position)
{
    if (m_engine == nullptr)
        return;
    m_engine->RenderQuadTree(terrainTree, position);
    m_engine->FlushMeshRender();
}

void VorlaneEngine::DrawObjects(const Vector3d& position)
{
    if (m_engine == nullptr)
        return;
    m_engine->RenderQuadTree(objectsTree, position);
    m_engine->FlushMeshRender();
}

void VorlaneEngine::DrawWater(const Vector3d& position)
{
    if (m_engine != nullptr)
        m_engine->RenderQuadTree(waterTree, position);
}

// The web as a single step. It tests the web bit and kFeatureNoWebOrFlora, but not
// kFeatureNoFlora, which Render also tests.
void VorlaneEngine::DrawTriangleWeb(const Vector3d& position)
{
    if (m_engine == nullptr || m_host == nullptr || !m_host->IsEngineFeatureEnabled(kFeatureTriangleWeb) ||
        m_host->IsEngineFeatureEnabled(kFeatureNoWebOrFlora))
        return;
    if (triangleWeb)
        triangleWeb->Draw(position);
    m_engine->FlushMeshRender();
}

void VorlaneEngine::DrawSky(const Vector3d& position, float dt)
{
    if (weather == nullptr)
        return;
    if (m_host != nullptr && m_host->IsEngineFeatureEnabled(kFeatureSky)) {
        weather->DrawSky(position, dt);
        if (m_engine != nullptr)
            m_engine->ResetRenderState();
    } else {
        // With the feature off the effects are switched off, not merely left undrawn.
        weather->DisableSkyEffects();
    }
}

void VorlaneEngine::DrawPrecipitation(const Vector3d& position, float dt)
{
    if (weather == nullptr || m_host == nullptr || !m_host->IsEngineFeatureEnabled(kFeatureSky))
        return;
    weather->DrawPrecipitation(position, dt);
    if (m_engine != nullptr)
        m_engine->ResetRenderState();
}

void VorlaneEngine::CreateSkyDome(InternedName name)
{
    if (WeatherManager* manager = EnsureWeather())
        manager->CreateSkyDome(name);
}

bool VorlaneEngine::IsSkyLayer(InternedName name) const
{
    return weather != nullptr && weather->HasSkyEffect(name);
}

// The query holds the same tree pointer, so it is cleared along with the member and cannot go on
// using a released tree.
void VorlaneEngine::ReleaseVirtualSpace()
{
    if (virtualSpaceTree != nullptr && m_engine != nullptr)
        m_engine->ReleaseQuadTree(virtualSpaceTree);
    virtualSpaceTree = nullptr;
    m_query->SetVirtualSpaceTree(nullptr);
}

// False has two outcomes: without a virtual space the outputs stay untouched, while an unknown
// part yields a fallback place with zero orientation.
bool VorlaneEngine::GetVirtualSpacePart(InternedName part, Vector3d& position, int32_t orientation[3])
{
    if (virtualSpaceTree == nullptr || virtualSpaceMesh == nullptr || m_engine == nullptr)
        return false;
    Vector3d local;
    if (m_engine->LocateMeshSystemPosition(virtualSpaceMesh, part, local, orientation)) {
        // Part positions are relative to the mesh: a local (10, 0, 2) with the origin (1024, 1024,
        // 100) gives (1034, 1024, 102).
        position = local + virtualSpaceOrigin;
        return true;
    }
    position = {1016.0f, 1021.0f, 104.0f};
    orientation[0] = orientation[1] = orientation[2] = 0;
    return false;
}

// Casts a ray from 75 above the point to 20 below it: z 50 searches from 125 down to 30. On false
// the height is the sea level, and materialName changes only for a hit that has a material.
bool VorlaneEngine::ProbeSurfaceBelow(const Vector3d& point, float& height, InternedName& materialName)
{
    height = seaLevel;
    if (virtualSpaceTree != nullptr || point.z <= seaLevel || m_engine == nullptr)
        return false;
    WorldRayHit hit;
    if (!m_engine->RaytraceHit({point.x, point.y, point.z + 75.0f}, {point.x, point.y, point.z - 20.0f}, 0, 8,
                               hit))
        return false;
    height = hit.point.z;
    if (hit.material != nullptr)
        materialName = m_engine->GetMaterialName(hit.material);
    return true;
}

void VorlaneEngine::UpdateLeafValue(EngineHandle* leaf)
{
    QuadTreeLeafInfo info;
    // No engine or no leaf information gives 0, the same value Render sets for a camera outside
    // any leaf.
    leafValue = m_engine != nullptr && m_engine->GetLeafNodeInfo(leaf, info) ? int32_t(info.id) : 0;
}
