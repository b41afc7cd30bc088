// The UI controller's in-game views as its render step calls them: the world's frame, the first-person
// arms drawn while the world renders, and the scope overlay.
#include "vlclient/shell/VorlaneUI.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Weapon.h"
#include "platform/sys/Rand.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/objects/WeaponRole.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUIParts.h"
#include "vlclient/shell/WeaponMountAim.h"

#include <cmath>

namespace {

// The scope overlay's vertices: depth and reciprocal w, colour (ARGB), and the seconds a corner is kept.
constexpr float kScopeDepth = 0.1f;
// The top byte, 0xC8, is the alpha: 200 of 255, so the quad is about 78 percent opaque over an
// almost black tint.
constexpr uint32_t kScopeColour = 0xC8000A0A;
constexpr float kScopeCornerSeconds = 0.01f;
// The render state around the overlay and around the first-person view.
constexpr uint32_t kScopeStateSet = 0x80;
constexpr uint32_t kScopeStateClear = 0x300;
constexpr uint32_t kFirstPersonStateClear = 0x4;
// The avatar's state flags and armour type the first-person motion follows.
constexpr uint32_t kStateMoving = 0x100;
constexpr uint32_t kStateWalkSlowly = 0x80;
constexpr int32_t kHeavyArmor = 2;
// The share of its full speed at which a heavily armoured avatar counts as running.
constexpr float kHeavyRunFraction = 0.6f;
// Object kinds of the seat checks: a vehicle, and what may carry one.
constexpr int32_t kKindVehicle = 3;
constexpr int32_t kKindCarrier = 8;
// A mount whose weapon shows a crosshair.
constexpr uint32_t kMountShowsCrosshair = 0x8;
// How far ahead of the muzzle the aim point lies.
constexpr float kAimReach = 50.0f;

} // namespace

WorldEngine* VorlaneUI::GetWorldEngine()
{
    return m_parts.GetWorldEngine();
}

// Draws one frame of the world in a fixed order: the player's position is stored in the view, the
// view is copied to the camera, then the world and the game objects are drawn, the first-person
// motion is set, the world is updated and the nameplates come last. Game, world and first-person
// view may each be absent, and their steps are then skipped.
void VorlaneUI::UpdateWorldView(float seconds)
{
    ClientOptions& options = ClientOptions::Global();
    if (m_mapViewShown)
        options.SetEngineFeature(kFeatureMapView);
    else
        options.ClearEngineFeature(kFeatureMapView);

    ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr;
    // Stored before any drawing, so RenderObjects gets this frame's position in the view. Without
    // a controlled object the last position stays.
    if (controlled != nullptr)
        if (GameObject* object = controlled->GetGameObject())
            m_view.playerPosition = object->mPosition;
    if (m_world) {
        // The world is drawn from the frame's view.
        m_camera.position = m_view.position;
        m_camera.angles[0] = m_view.angles.x;
        m_camera.angles[1] = m_view.angles.y;
        m_camera.angles[2] = m_view.angles.z;
        m_camera.fieldOfView = m_view.fieldOfView;
        // The look-at data follows from the position and angles, so it is refreshed after they are
        // copied and before the world is drawn with them.
        m_camera.UpdateLookAt();
        m_world->Render(m_camera, seconds);
    }
    // The map view leaves the objects out, as does switching the dynamic objects feature off.
    if (!m_mapViewShown && m_game && options.IsEngineFeatureEnabled(kFeatureDynamicObjects))
        m_game->RenderObjects(m_view, seconds);
    // Set before the world's Update, which receives this controller, so the first-person view has
    // this frame's motion by then.
    if (controlled != nullptr && controlled->IsKindOf(1) && m_firstPerson)
        UpdateFirstPersonMotion(*controlled);
    if (m_world)
        m_world->Update(seconds, this);
    if (m_game)
        m_game->DrawNameplates();
}

void VorlaneUI::UpdateFirstPersonMotion(ClientGameObject& avatar)
{
    const uint32_t flags = avatar.GetStateFlags();
    const bool moving = (flags & kStateMoving) != 0;
    if (avatar.GetArmorType() == kHeavyArmor) {
        // Heavy armour runs by how fast its body moves over the ground.
        Vector3d velocity;
        avatar.GetVelocity(velocity);
        // The vertical speed is left out, so falling or rising alone does not count as running.
        const float ground = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
        // With an armour speed of 5 and a speed factor of 1 the limit is 0.6 * 6 = 3.6. A ground
        // velocity of (3, 4) has length 5 and runs; (2, 2) has about 2.83 and does not.
        if (ground > kHeavyRunFraction * (avatar.GetArmorSpeed() + avatar.GetSpeedFactor())) {
            m_firstPerson->SetRunning(true);
        } else {
            m_firstPerson->SetRunning(false);
            m_firstPerson->SetMoving(moving);
        }
        return;
    }
    // The moving flag alone (0x100) means running; together with the slow-walk flag (0x180) it
    // does not.
    m_firstPerson->SetRunning(moving && (flags & kStateWalkSlowly) == 0);
    m_firstPerson->SetChamberOpen(avatar.IsWeaponReady());
}

// Chooses the crosshairs for the frame by what the avatar is doing: seated in a vehicle, holding a
// weapon, or unarmed. All of them are hidden first and each branch shows only what it needs, so an
// early return leaves no weapon crosshair from the frame before.
void VorlaneUI::UpdateTargetInfo(ClientGameObject* avatar)
{
    if (m_hud == nullptr || avatar == nullptr)
        return;
    m_hud->HideAllCrosshairs();
    m_hud->HideUnarmedCrosshair();
    const bool freeCamera = IsFreeCamera();

    if (ClientGameObject* parent = avatar->GetParent()) {
        ClientGameObject* carrier = parent->GetParent();
        VehicleRole* vehicle = parent->AsVehicle();
        // A seat counts only in a vehicle that stands free or is itself carried by an object of
        // the carrier kind. Any other parent ends the update with the crosshairs hidden.
        if ((carrier != nullptr && !carrier->IsKindOf(kKindCarrier)) || !parent->IsKindOf(kKindVehicle) ||
            vehicle == nullptr)
            return;
        const int32_t mounts = vehicle->GetSeatMountCount(avatar);
        // A negative count ends the update; zero goes on, as a seat without weapons, and hides the
        // base crosshair below.
        if (mounts < 0)
            return;
        if (mounts > 0 && !freeCamera) {
            for (int32_t mount = 0; mount < mounts; ++mount) {
                // The flags are filled in for each mount, so they start at zero each time and
                // cannot carry over from the previous mount.
                uint32_t flags = 0;
                ClientGameObject* weapon = vehicle->GetSeatMountWeapon(avatar, mount, flags);
                // One seat may have several mounts, and each with the flag gets its own crosshair.
                // The vehicle is passed along so that the mount's deviation can be worked out.
                if (weapon != nullptr && (flags & kMountShowsCrosshair) != 0)
                    UpdateCrosshair(weapon, parent);
            }
            m_hud->ShowBaseCrosshair();
            return;
        }
        m_hud->HideBaseCrosshair();
        return;
    }

    if (ClientGameObject* weapon = avatar->GetHeldWeapon()) {
        // A held weapon has no vehicle, so its crosshair gets zero deviation. UpdateCrosshair
        // hides it by itself when the camera is free.
        UpdateCrosshair(weapon, nullptr);
        if (freeCamera)
            m_hud->HideBaseCrosshair();
        else
            m_hud->ShowBaseCrosshair();
        return;
    }
    if (freeCamera) {
        m_hud->HideUnarmedCrosshair();
        m_hud->HideBaseCrosshair();
    } else {
        m_hud->ShowUnarmedCrosshair();
        m_hud->ShowBaseCrosshair();
    }
}

// Finds the weapon's crosshair, then shows, positions and lays it out for the frame. A weapon
// without the weapon role or without a crosshair is left alone.
void VorlaneUI::UpdateCrosshair(ClientGameObject* weapon, ClientGameObject* vehicle)
{
    WeaponRole* role = weapon != nullptr ? weapon->AsWeapon() : nullptr;
    if (role == nullptr || m_hud == nullptr)
        return;
    Crosshair* crosshair = role->GetCachedCrosshair();
    // The HUD is searched by name only until a crosshair is found; after that the role's cached
    // pointer is used. A failed search stores null and is therefore tried again on the next call.
    if (crosshair == nullptr) {
        const char* name = role->GetCrosshairName();
        crosshair = name != nullptr ? m_hud->GetCrosshair(name) : nullptr;
        role->SetCachedCrosshair(crosshair);
    }
    if (crosshair == nullptr)
        return;
    if (IsFreeCamera()) {
        crosshair->Hide();
        return;
    }
    crosshair->Show();

    // These stay zero for a held weapon and for a mount whose aim cannot be read, which means no
    // deviation and no shift.
    float horizontal = 0.0f;
    float vertical = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    WeaponMountAim mount;
    // The inner role is the vehicle's and hides the weapon's role of the same name inside this
    // block.
    if (VehicleRole* role = vehicle != nullptr ? vehicle->AsVehicle() : nullptr;
        role != nullptr && role->GetMountAim(weapon, mount)) {
        GameObject* body = vehicle->GetGameObject();
        // Without a body the vehicle's angle counts as 0, so a turret whose pitch rides on the
        // vehicle is measured by its own angle alone.
        mount.Deviation(body != nullptr ? body->mOrientation.z : 0, horizontal, vertical);
        ProjectWeaponAim(weapon, x, y);
    }
    GameObject* generic = weapon->GetGameObject();
    crosshair->Update(generic, horizontal, vertical, x, y);
    // The crosshair marks a weapon whose current fire mode holds no rounds (its ammunition count is 0).
    crosshair->SetFireState(generic != nullptr ? static_cast<Weapon*>(generic)->GetAmmoCount(-1) : 0);
    // Layout comes last, once position, deviation and fire state are all set.
    crosshair->Layout();
}

// Finds where the weapon really points on the screen, as an offset in pixels from the middle of
// the view. The offset is zeroed first, so a missing muzzle, a missing engine or a point off the
// screen leaves it at the centre.
void VorlaneUI::ProjectWeaponAim(ClientGameObject* weapon, float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    Vector3d muzzle;
    Matrix rotation;
    Engine3d* engine = Engine3d::Get();
    WeaponRole* role = weapon != nullptr ? weapon->AsWeapon() : nullptr;
    if (role == nullptr || engine == nullptr || !role->GetMuzzle(muzzle, rotation))
        return;
    // The first row of the muzzle's rotation serves as the direction of fire, and the aim point
    // lies 50 units along it.
    const Vector3d aim =
        muzzle + Vector3d{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]}.Scaled(kAimReach);
    ProjectedPoint projected;
    bool onScreen = false;
    engine->ProjectToScreen(&aim, &projected, &onScreen);
    if (!onScreen)
        return;
    // The viewport's edges are inclusive, hence the + 1: 0 to 1023 is 1024 wide. A point projected
    // to x = 612 then lies 612 - 512 = 100 pixels right of the centre.
    const float width = static_cast<float>(m_view.viewport[2] - m_view.viewport[0] + 1);
    const float height = static_cast<float>(m_view.viewport[3] - m_view.viewport[1] + 1);
    x = projected.x - width * 0.5f;
    y = projected.y - height * 0.5f;
}

// Draws the first-person view for an avatar that is not inside another object. With a free camera
// or the map view it only advances the animations, so they have not stood still when the view
// returns.
void VorlaneUI::OnOwnerEvent(float seconds)
{
    if ((m_cameraManager && m_cameraManager->IsFreeCamera()) || m_mapViewShown) {
        if (m_firstPerson)
            m_firstPerson->ProcessAnims(seconds);
        return;
    }
    ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr;
    // An avatar with a parent, such as one seated in a vehicle, gets no first-person view.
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
        // Queued meshes must be drawn before the state is popped, or they would be drawn under the
        // caller's state.
        engine->FlushMeshRender();
        engine->FlushMeshRenderSorted();
        engine->PopRenderState();
    }
}

// Covers the whole screen with one textured quad whose texture jumps between quarter turns, so
// that the pattern seems to flicker.
void VorlaneUI::DrawScopeOverlay(float seconds)
{
    MyThunk* thunk = MyThunk::Get();
    Engine3d* engine = Engine3d::Get();
    if (m_scopeMaterial == nullptr || thunk == nullptr || engine == nullptr)
        return;
    // Everything queued so far is drawn first, so it comes out under its own render state and
    // beneath the overlay.
    engine->RenderPipelines();
    engine->FlushMeshRenderSorted();
    engine->FlushMeshRender();
    engine->PushRenderState(kScopeStateSet, kScopeStateClear);

    const float width = engine->GetScreenWidth();
    const float height = engine->GetScreenHeight();
    // The corners run around the screen in the same order as the texture coordinates, so shifting
    // the start index turns the picture without tearing it.
    const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    static constexpr float kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    m_scopeSeconds += seconds;
    // The turn is kept until more than 0.01 seconds have added up. At 60 frames a second each
    // frame adds about 0.017, so a new one is drawn every frame; at 200 it takes three frames.
    if (m_scopeSeconds > kScopeCornerSeconds) {
        m_scopeCorner = platform::Rand() % 4;
        m_scopeSeconds = 0.0f;
    }
    ScreenVertex vertices[4];
    for (int k = 0; k < 4; ++k) {
        // Positions shift while texture coordinates stay in order. With a start corner of 1,
        // vertex 0 lies at the top right but still takes the texture's (0, 0).
        const float* corner = corners[(m_scopeCorner + k) % 4];
        vertices[k] = {corner[0],    corner[1],        kScopeDepth,     kScopeDepth,
                       kScopeColour, kTexCoords[k][0], kTexCoords[k][1]};
    }
    thunk->DrawScreenQuad(m_scopeMaterial, vertices[0], vertices[1], vertices[2], vertices[3], false);
    // The quad is only queued until this call, so it has to be rendered before the pop takes the
    // overlay's state away.
    thunk->RenderScreenPipelines();
    engine->FlushMeshRender();
    engine->PopRenderState();
}
