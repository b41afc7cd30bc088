// The UI controller's in-game views as its render step calls them: the world's frame, the first-person
// arms drawn while the world renders, and the scope overlay.
#include "vlclient/shell/VorlaneUI.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_objects/model/GameObject.h"
#include "platform/sys/Rand.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/shell/CameraManager.h"

namespace {

// The scope overlay's vertices: depth and reciprocal w, colour (ARGB), and the seconds a corner is kept.
constexpr float kScopeDepth = 0.1f;
constexpr uint32_t kScopeColour = 0xC8000A0A;
constexpr float kScopeCornerSeconds = 0.01f;
// The render state around the overlay and around the first-person view.
constexpr uint32_t kScopeStateSet = 0x80;
constexpr uint32_t kScopeStateClear = 0x300;
constexpr uint32_t kFirstPersonStateClear = 0x4;

} // namespace

void VorlaneUI::UpdateWorldView(float seconds)
{
    ClientOptions& options = ClientOptions::Global();
    if (m_mapViewShown)
        options.SetEngineFeature(kFeatureMapView);
    else
        options.ClearEngineFeature(kFeatureMapView);

    ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr;
    if (controlled != nullptr)
        if (GameObject* object = controlled->GetGameObject())
            m_view.playerPosition = object->mPosition;
    if (m_world)
        m_world->ReportEngineExceptions(m_view, seconds);
    if (!m_mapViewShown && m_game && options.IsEngineFeatureEnabled(kFeatureDynamicObjects))
        m_game->RenderObjects(m_view, seconds);
    if (m_world)
        m_world->Update(m_view, seconds, *this);
    if (m_game)
        m_game->DrawNameplates();
}

void VorlaneUI::UpdateTargetInfo(ClientGameObject*)
{
    // The weapon crosshairs are driven from here once the HUD keeps its crosshair registry.
}

void VorlaneUI::OnOwnerEvent(float seconds)
{
    if ((m_cameraManager && m_cameraManager->IsFreeCamera()) || m_mapViewShown) {
        if (m_firstPerson)
            m_firstPerson->Advance(seconds);
        return;
    }
    ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr;
    if (controlled == nullptr || controlled->GetParent() != nullptr || !m_cameraManager || !m_firstPerson)
        return;
    const Vector3d kept = m_cameraManager->GetPlayerPosition();
    Vector3d camera;
    EulerAngles16 angles;
    m_cameraManager->GetCamera(camera, angles);
    Engine3d* engine = Engine3d::Get();
    if (engine != nullptr)
        engine->PushRenderState(0, kFirstPersonStateClear);
    m_firstPerson->Render(kept, camera, angles, seconds);
    if (engine != nullptr) {
        engine->FlushMeshRender();
        engine->FlushMeshRenderSorted();
        engine->PopRenderState();
    }
}

void VorlaneUI::DrawScopeOverlay(float seconds)
{
    MyThunk* thunk = MyThunk::Get();
    Engine3d* engine = Engine3d::Get();
    if (m_scopeMaterial == nullptr || thunk == nullptr || engine == nullptr)
        return;
    engine->RenderPipelines();
    engine->FlushMeshRenderSorted();
    engine->FlushMeshRender();
    engine->PushRenderState(kScopeStateSet, kScopeStateClear);

    const float width = engine->GetScreenWidth();
    const float height = engine->GetScreenHeight();
    const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    static constexpr float kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    m_scopeSeconds += seconds;
    if (m_scopeSeconds > kScopeCornerSeconds) {
        m_scopeCorner = platform::Rand() % 4;
        m_scopeSeconds = 0.0f;
    }
    ScreenVertex vertices[4];
    for (int k = 0; k < 4; ++k) {
        const float* corner = corners[(m_scopeCorner + k) % 4];
        vertices[k] = {corner[0],    corner[1],        kScopeDepth,     kScopeDepth,
                       kScopeColour, kTexCoords[k][0], kTexCoords[k][1]};
    }
    thunk->DrawScreenQuad(m_scopeMaterial, vertices[0], vertices[1], vertices[2], vertices[3], false);
    thunk->RenderScreenPipelines();
    engine->FlushMeshRender();
    engine->PopRenderState();
}
