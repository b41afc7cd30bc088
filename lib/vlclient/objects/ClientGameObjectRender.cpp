// The client object drawn in one view: its meshes with the training look, the dark-light shimmer or a running
// deconstruction, its children, its debug shapes, and the viewer's checks of the circle effect near deployed
// friendly objects and of the experience-hint popup and icon.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "physics/Physics.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/shell/Audio.h"
#include "vlengine/DeconstructionEffects.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kLongestStep = 60.0f;
// How many frame steps must pass between two draws before the gap counts as missed time. At a step
// of 0.02 s the limit is 0.1 s, so a gap of 0.08 s is ignored and one of 0.5 s is caught up.
constexpr float kStaleSteps = 5.0f;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kVrFactor = 0x80ffffff;
// Squared, to match DistanceSquared: the circle shows within 20 units, and at exactly 20 it does
// not, because the test is a strict less-than.
constexpr float kCircleDistanceSquared = 400.0f;
constexpr float kCircleLift = 0.05f;
constexpr int32_t kEffectFlags = 3;
constexpr uint32_t kDebugPhysics = 0x8;
constexpr uint32_t kDebugSkeletons = 0x40000;
constexpr uint32_t kFeatureHints = 4096;
constexpr int32_t kHintRayFlags = 2051;
// The vehicle states in which a vehicle still teaches, and the one in which its contents do.
constexpr int32_t kVehicleStateTeachingA = 8;
constexpr int32_t kVehicleStateTeachingB = 15;
constexpr int32_t kVehicleStateOpen = 21;

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Accepts null because WantsVrEffect passes the parent, which an object need not have.
bool Cloaks(const GameObject* generic)
{
    return generic != nullptr && generic->IsCloaking();
}

// The object model keeps no vehicle state code: every vehicle is in state 0 (usable).
int32_t VehicleState(const GameObject&)
{
    return 0;
}

} // namespace

// Draws the object's own meshes, then its children by recursion, then runs the viewer checks. The
// render offset is applied by really moving the game object, so the old position and the physics
// pointer must be put back before the checks run.
void ClientGameObject::Render(const RenderContext& context)
{
    // Set before anything else because DrawMeshes and CheckCircleEffect both refuse an object
    // without this flag.
    SetClientFlags(kFlagDrawn, true);
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    Vector3d offset;
    const bool moved = context.applyOffset && GetRenderOffset(offset);
    const Vector3d kept = generic->mPosition;
    Physics* keptPhysics = m_physics;
    if (moved) {
        // With the pointer cleared, code that reaches the body through m_physics finds none while
        // the object stands at its temporary place.
        m_physics = nullptr;
        generic->SetPosition(kept + offset);
    }
    // An object with an engine mesh state skips its own mesh drawing here, but its children and
    // the viewer checks still follow.
    if (m_meshes != nullptr && !m_meshes->empty() && !HasEngineMeshState()) {
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        ClientGameObject* viewer = context.viewer;
        // The viewer is tested for null before its range is read, so the order of these terms
        // matters. The range is squared to match the distance: a range of 10 accepts squared
        // distances up to and including 100.
        const bool shimmer = (Cloaks(generic) || (m_clientFlags & kFlagCloakLook) != 0) && IsInPlayerZone() &&
                             context.darkLightVision && viewer != nullptr &&
                             DistanceSquared(viewer->GetGenericPosition(), generic->mPosition) <=
                                 viewer->GetDarkLightRange() * viewer->GetDarkLightRange();
        if (shimmer) {
            // While the training look is on, SetVrEffect has already given the meshes a
            // second-pass material, so the cloak material is not laid over it.
            if ((m_clientFlags & kFlagVrEffect) == 0) {
                const InternedName material =
                    generic->mProperties != nullptr ? generic->mProperties->cloak_effect : InternedName();
                for (EngineHandle* sequence : *m_meshes)
                    engine.SurfaceEffectSecondPassChange(sequence, material, kWhite, 0.0f, 0.5f, 0.0005f, 1);
            }
            SetOpacity(100, 0, 2, 1, false);
        }
        DrawMeshes(context, shimmer);
    }
    // The children are drawn while the offset is still in force, since the object is moved back
    // only after this loop.
    GameObject* children = GetGameObject();
    const int32_t count = GetVisibleChildCount();
    for (int32_t i = 0; i < count && children != nullptr; ++i) {
        GameObject* child = children->GetChildAt(static_cast<uint32_t>(i));
        ClientGameObject* client = child != nullptr ? child->mClientObject : nullptr;
        if (client != nullptr && (client->GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) != 0)
            client->Render(context);
    }
    if (moved) {
        // The position goes back first, while m_physics is still null; the pointer returns last,
        // so both moves run without a body attached.
        generic->SetPosition(kept);
        m_physics = keptPhysics;
    }
    // Runs after the move back, so this object's distances to the viewer are measured from its
    // real position and not from the offset one.
    if (context.viewer != nullptr) {
        CheckExperienceHint(*context.viewer);
        CheckCircleEffect(*context.viewer);
    }
}

// Expects a non-empty m_meshes and a game object, both of which Render has checked. A running
// deconstruction takes over the whole draw: neither the shimmer nor the training look is
// considered until it is gone.
void ClientGameObject::DrawMeshes(const RenderContext& context, bool shimmer)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // An object not drawn for a while catches up on the time it missed, up to a minute.
    float step = context.seconds;
    const uint32_t now = Timer::Instance()->GetMilliseconds();
    // Unsigned subtraction keeps the gap right when the millisecond counter wraps: a stamp of
    // 0xFFFFFFF0 and a time of 0x10 give 32 ms. The test below also needs a positive step, so a
    // frame with zero seconds does not catch up.
    const float elapsed = static_cast<float>(now - m_timeStamp) * 0.001f;
    if (step > 0.0f && elapsed > kStaleSteps * step)
        step = elapsed;
    // Also turns a negative step into zero. A gap of 90 s is cut to 60 s, and the rest is dropped
    // because the stamp moves to the present.
    step = std::clamp(step, 0.0f, kLongestStep);
    m_timeStamp = now;

    // A deconstruction moves the meshes as it sinks them; at its end they are put back and it goes.
    if (DeconstructionEffects* action = GetDeconstruction()) {
        Vector3d at;
        // Sink advances the action by the corrected step and fills in the position shared by every
        // mesh. Its false result marks the last frame, which is still rendered before the action
        // is finished.
        const bool running = action->Sink(step, at);
        for (EngineHandle* sequence : *m_meshes) {
            engine.SetPos(sequence, 0, at);
            engine.RenderMeshSequence(sequence, step, context.eye);
        }
        if (!running) {
            for (EngineHandle* sequence : *m_meshes)
                engine.SetPos(sequence, 0, at);
            FinishDeconstruction();
        }
        return;
    }
    // The training look is switched only on draws without the shimmer, so a shimmering object
    // keeps whatever look it had.
    if (!shimmer) {
        GameObject* generic = GetGameObject();
        // Three outcomes: not wanted but on switches it off, wanted and not barred applies it
        // again on each draw, and wanted but barred by kFlagNoVrEffect leaves the look as it
        // stands.
        const bool wanted = WantsVrEffect(*generic);
        if (!wanted && (m_clientFlags & kFlagVrEffect) != 0)
            SetVrEffect(false);
        else if (wanted && (m_clientFlags & kFlagNoVrEffect) == 0)
            SetVrEffect(true);
    }
    // The shimmer pass ignores kFlagNeverDraw. An ordinary draw needs kFlagDrawn set and
    // kFlagNeverDraw clear, which the single masked comparison tests together.
    for (EngineHandle* sequence : *m_meshes) {
        if (shimmer) {
            // Fog is off only around this mesh's own draw and is turned on again at once, so the
            // setting does not carry over to later draws.
            engine.SetFogState(sequence, false);
            engine.RenderMeshSequence(sequence, step, context.eye);
            engine.SetFogState(sequence, true);
        } else if ((m_clientFlags & (kFlagDrawn | kFlagNeverDraw)) == kFlagDrawn) {
            engine.RenderMeshSequence(sequence, step, context.eye);
        }
    }
}

// Any sign of cloaking rules the look out, on the object itself or on its parent, so a part
// carried by a cloaked parent does not show up through its training material.
bool ClientGameObject::WantsVrEffect(GameObject& generic)
{
    return ClientObjectHost::Get().IsTrainingMode() && IsInPlayerZone() && !generic.IsCloaking() &&
           (m_clientFlags & kFlagCloakLook) == 0 && !Cloaks(generic.mParent);
}

// Walks m_meshes without a null check, so callers must know that the list exists. The flag is set
// along with the materials because Render and DrawMeshes read it to learn which look the meshes
// carry.
void ClientGameObject::SetVrEffect(bool on)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    SetClientFlags(kFlagVrEffect, on);
    for (EngineHandle* sequence : *m_meshes) {
        if (!on) {
            engine.SetFirstPassState(sequence, false, true);
            continue;
        }
        engine.SetFirstPassState(sequence, true, true);
        engine.SetTfactor(sequence, kVrFactor, true);
        engine.SetSecondPassMaterial(sequence, InternedName("vr_effect"), true);
    }
}

// Follows the same child filter as Render, but applies no render offset, so shapes appear at the
// real positions.
void ClientGameObject::RenderDebug(const RenderContext& context)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const uint32_t flags = engine.GetDebugFlags();
    if ((flags & kDebugPhysics) != 0 && m_physics != nullptr)
        m_physics->DebugDraw();
    if ((flags & kDebugSkeletons) != 0)
        if (EngineHandle* first = GetMeshSequence(0))
            engine.RenderSkeleton(first, InternedName());
    GameObject* generic = GetGameObject();
    const int32_t count = GetVisibleChildCount();
    for (int32_t i = 0; i < count && generic != nullptr; ++i) {
        GameObject* child = generic->GetChildAt(static_cast<uint32_t>(i));
        ClientGameObject* client = child != nullptr ? child->mClientObject : nullptr;
        if (client != nullptr && (client->GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) != 0)
            client->RenderDebug(context);
    }
}

// Takes the handle by reference and clears it, so the checks can call this on every draw and only
// the first call terminates anything.
void ClientGameObject::EndEffect(EffectHandle& effect)
{
    if (effect == nullptr)
        return;
    ClientObjectHost::Get().GetEngine().TerminateEffect(effect);
    effect = nullptr;
}

// Called on each draw with a viewer. It ends the circle as soon as one condition fails, and
// otherwise creates one only if none is alive. The position is given at creation, so a living
// circle is not moved here.
void ClientGameObject::CheckCircleEffect(ClientGameObject& viewer)
{
    GameObject* generic = GetGameObject();
    GameObject* seer = viewer.GetGameObject();
    const bool shown = generic != nullptr && seer != nullptr && seer->mEmpire == generic->mEmpire &&
                       GetMeshSequence(0) != nullptr && !generic->IsDestroyed() &&
                       (m_clientFlags & kFlagDrawn) != 0 && m_record != nullptr &&
                       m_record->HasClientFlag(ClientGameObjectProperties::kClientFlagDeployable) &&
                       m_zoneId == viewer.m_zoneId && (m_clientFlags & kFlagNeverDraw) == 0 &&
                       DistanceSquared(generic->mPosition, seer->mPosition) < kCircleDistanceSquared;
    if (!shown) {
        EndEffect(m_circleEffect);
        return;
    }
    if (ClientObjectHost::Get().GetEngine().IsEffectAlive(m_circleEffect))
        return;
    Vector3d up;
    generic->LocalToWorld({0.0f, 0.0f, kCircleLift}, up);
    // Shifts the lifted point by the vector from the sphere centre to the object's position. With
    // heights of 5.05 for the point, 6 for the centre and 5 for the position, the result is 4.05.
    const Vector3d at = up - generic->GetSphereCenter() + generic->mPosition;
    const EulerAngles16& o = generic->mOrientation;
    const EngineAngles angles{o.x, o.y, o.z};
    m_circleEffect = ClientObjectHost::Get().GetEngine().CreateEffect(InternedName("ef_circle"), &at, &angles,
                                                                      nullptr, 0, kEffectFlags);
}

void ClientGameObject::CheckExperienceHint(ClientGameObject& viewer)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    ClientObjectEngine& engine = host.GetEngine();
    if (!host.IsEngineFeatureEnabled(kFeatureHints))
        EndEffect(m_hintEffect);
    GameObject* generic = GetGameObject();
    GameObject* seer = viewer.GetGameObject();
    if (generic == nullptr)
        return;
    // An implant fitted in a vehicle teaches through its vehicle.
    GameObject* teacher = generic;
    // Only the hint's definition and the teacher's identity come from the vehicle. Distance,
    // orientation and the icon's point are still taken from the implant itself.
    bool implantInVehicle = false;
    if (std::strstr(generic->GetClassName(), "implant") != nullptr && generic->mParent != nullptr &&
        generic->mParent->IsKindOf(kGameObjectTypeVehicle) && !generic->IsKindOf(kGameObjectTypeVehicle)) {
        teacher = generic->mParent;
        implantInVehicle = true;
    }
    const GameObjectProperties* properties = teacher->mProperties;
    if (properties == nullptr || (properties->flags & GameObjectProperties::kFlagXpActive) == 0 ||
        (properties->flags & GameObjectProperties::kFlagXpActivateOnUse) != 0 ||
        generic->IsKindOf(kGameObjectTypeInventoryObject))
        return;

    // The seer test must stay first, because later tests dereference the seer. Code after the
    // withdrawn check relies on it too and does not test the seer again.
    const auto withdrawn = [&]() {
        if (seer == nullptr)
            return true;
        // An object of no empire teaches everybody; otherwise the empires must match.
        if (generic->mEmpire != GameObject::kEmpireNone && generic->mEmpire != seer->mEmpire)
            return true;
        if (HasEngineMeshState() && !engine.IsVisible(GetEngineMeshState()))
            return true;
        if (teacher->IsDestroyed() || m_zoneId != viewer.m_zoneId)
            return true;
        // The vehicle the seer is linked to is exempt from the state test.
        if (teacher->IsKindOf(kGameObjectTypeVehicle) && teacher != seer->GetLinkedObject()) {
            const int32_t state = VehicleState(*teacher);
            if (state != kVehicleStateTeachingA && state != kVehicleStateTeachingB &&
                state != kVehicleStateOpen)
                return true;
        }
        return !seer->IsInfoSearching() || host.IsHintSuppressed() || !viewer.IsAwaitingHelpMarker(teacher) ||
               !viewer.HasPendingXpHint(teacher->mClientObject) || host.HudBlocksHints();
    };
    if (withdrawn()) {
        EndEffect(m_hintEffect);
        return;
    }
    GameObject* container = generic->mParent;
    if (container != nullptr && container->IsKindOf(kGameObjectTypeVehicle) &&
        VehicleState(*container) != kVehicleStateOpen)
        return;

    // Holds back only the popup. The icon further down depends on distance and its name, not on
    // this value.
    bool mayShow = true;
    if ((properties->flags & GameObjectProperties::kFlagXpLineOfSight) != 0) {
        if (implantInVehicle) {
            if (host.WantsHintRaytrace())
                engine.QueueRaytrace(seer->mPosition, generic->mPosition, seer->GetGuid(), kHintRayFlags);
        } else {
            // For anything but a fitted implant, the popup needs the host's current hint object to
            // be this teacher, compared by GUID.
            GameObject* held = host.GetHintObject();
            mayShow = held != nullptr && held->GetGuid() == teacher->GetGuid();
        }
    }
    // Serves two separate radii: xp_help_distance for the popup and xp_distance for the icon. With
    // radii of 5 and 20, a seer 10 away gives 100, which is over 25 but under 400, so only the
    // icon can show.
    const float distanceSquared = DistanceSquared(seer->mPosition, generic->mPosition);
    HUDExclamation* popup = host.GetExclamation();
    if (mayShow && popup != nullptr &&
        distanceSquared <= properties->xp_help_distance * properties->xp_help_distance) {
        popup->Credit(teacher->GetGuid(), seer->GetGuid());
        popup->SetHelpText(properties->xp_message.Text());
        // The definition holds seconds and the popup takes whole milliseconds: 2.5 becomes 2500,
        // and any remaining fraction is cut off.
        popup->SetHoldMs(static_cast<int32_t>(properties->xp_decay * 1000.0f));
        popup->SetVisible(true);
        if (Audio* audio = host.GetAudio())
            audio->Play2D(properties->xp_sound, properties->xp_repeat);
        host.PrintToChat(properties->xp_description.Text());
    }
    if (distanceSquared > properties->xp_distance * properties->xp_distance) {
        EndEffect(m_hintEffect);
        return;
    }
    // A living icon is left alone, and the names "null" and "none" both stand for a definition
    // without an icon.
    if (engine.IsEffectAlive(m_hintEffect) || properties->xp_icon_name == InternedName("null") ||
        properties->xp_icon_name == InternedName("none"))
        return;
    const Vector3d at = HintPoint(*generic);
    const EulerAngles16& o = generic->mOrientation;
    const EngineAngles angles{o.x, o.y, o.z};
    m_hintEffect = engine.CreateEffect(properties->xp_icon_name, &at, &angles, nullptr, 0, kEffectFlags);
}
