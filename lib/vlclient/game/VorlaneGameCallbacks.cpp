// The game controller's callbacks: object events, its own scheduled events, finished ray queries, and the
// switch of the controlled object.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Weapon.h"
#include "physics/PhysicsFactory.h"
#include "utils/IdPool.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/SplashHitTester.h"
#include "vlclient/objects/WeaponRole.h"
#include "vlclient/shell/MusicManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Reacts to changes of game objects, to the controller's own timed events and to finished ray
// queries, and switches the object the player controls. NotifyObjectChanged hands object events to
// handlers, which also take vanishing objects out of the controller's raw pointers and tables. A
// local shot passes through OnShotFired and leaves at once or, after a charge, through
// ScheduleDelayedFire and OnEvent; OnDetonation reports how a projectile ended. SetPlayerObjectPtr
// keeps m_current, the controlled object, and m_player, set only while that object is an avatar,
// and moves the observations from the old object to the new one.
constexpr const char* kCategory = "VorlaneGame";

// Events observed on the controlled object, besides its deletion.
constexpr int32_t kControlledEvents[] = {kEventParentChanged, kEventHeldObjectChanged, kEventJumped, 27,
                                         kEventInsideDomeChanged};

} // namespace

// Accepts null, so callers can pass the result of GameObjectOf unchecked. A raw pointer kept in a
// member is usually paired with an observation of its deletion, which is what gets the pointer
// cleared in time.
void VorlaneGame::Observe(GameObject* object, int32_t eventId)
{
    if (object != nullptr && m_objectManager != nullptr)
        m_objectManager->StartObservingObject(this, object, eventId);
}

// Counterpart of Observe, equally tolerant of null. Call it before the pointer is overwritten, or
// the old object can no longer be named.
void VorlaneGame::StopObserving(GameObject* object, int32_t eventId)
{
    if (object != nullptr && m_objectManager != nullptr)
        m_objectManager->StopObservingObject(this, object, eventId);
}

// The object must not be null. It leaves its parent first and is then removed from the manager;
// callers drop their own references and observations beforehand.
void VorlaneGame::RemoveNow(GameObject* object)
{
    object->RemoveFromParent();
    if (m_objectManager != nullptr)
        m_objectManager->RemoveObject(object, true);
}

// Parks an object for later removal, stamped with the current time. It leaves the queue early when
// its slot or its guid is needed for another object, or when it is deleted by other means.
void VorlaneGame::QueuePendingRemoval(GameObject* object)
{
    if (object == nullptr)
        return;
    m_pendingRemovals.push_back({Timer::Instance()->GetMilliseconds(), object});
    Observe(object, kEventObjectDeleted);
}

// Empties both detection lists, taking back the client flag and the deletion observation that go
// with each entry. Called when the basis of detection changes: the player's empire, the controlled
// object or its parent.
void VorlaneGame::ClearDetection()
{
    // Each entry is dereferenced here, so no deleted object may remain in the map; OnObjectDeleted
    // sees to that.
    for (auto& [guid, object] : m_detected) {
        object->SetClientFlags(0x8000, false);
        StopObserving(GameObjectOf(object), kEventObjectDeleted);
    }
    m_detected.clear();
    for (ClientGameObject* object : m_sightCandidates) {
        object->SetClientFlags(0x10000, false);
        StopObserving(GameObjectOf(object), kEventObjectDeleted);
    }
    m_sightCandidates.clear();
}

void VorlaneGame::ClearTrackedTarget()
{
    m_trackedTarget = nullptr;
}

// Ignores null and projectiles already listed. Because an entry is unique, the single erase in
// OnDetonation or OnObjectDeleted removes it for good.
void VorlaneGame::TrackProjectile(GameObject* projectile)
{
    if (projectile != nullptr && std::find(m_trackedProjectiles.begin(), m_trackedProjectiles.end(),
                                           projectile) == m_trackedProjectiles.end())
        m_trackedProjectiles.push_back(projectile);
}

// Replaces any progress already running. A non-null m_useProgress is the sign that a timed use is
// under way, which OnWeaponFireStateChanged relies on.
void VorlaneGame::SetUseProgress(int32_t startMs, int32_t endMs)
{
    m_useProgress = std::make_unique<UseProgress>(UseProgress{startMs, endMs, false});
}

void VorlaneGame::ClearUseProgress()
{
    m_useProgress.reset();
}

// Keeps at most one delayed shot per weapon; a later call replaces the earlier one. True means
// that the shot is queued and that the weapon's destruction is observed until it leaves or is
// cancelled.
bool VorlaneGame::ScheduleDelayedFire(GameObject* weapon, uint32_t delayMs)
{
    if (weapon == nullptr || m_scheduler == nullptr)
        return false;
    // The older event is cancelled before its handle is erased, since the map holds the handle
    // needed to cancel it.
    auto older = m_delayedFires.find(weapon);
    if (older != m_delayedFires.end()) {
        m_scheduler->Cancel(older->second);
        m_delayedFires.erase(older);
        StopObserving(weapon, kEventObjectDestroyed);
    }
    // The weapon travels as the event's user data and comes back in OnEvent, which looks it up in
    // m_delayedFires.
    ScheduledEvent* event = m_scheduler->Schedule(kEventDelayedFire, delayMs, 0, 0, weapon, this);
    // Nothing has been stored or observed yet for the new shot, so a failed schedule leaves no
    // trace to undo.
    if (event == nullptr)
        return false;
    m_delayedFires[weapon] = event;
    Observe(weapon, kEventObjectDestroyed);
    return true;
}

// Object events.

void VorlaneGame::NotifyObjectChanged(const GameObjectEvent& event)
{
    // The id tells which derived event this is, so each downcast below is valid only under its own
    // case label.
    switch (event.id) {
    case kEventGuidInUse:
        OnGuidOccupied(static_cast<const GuidEvent&>(event).guid);
        return;
    case kEventObjectDestroyed:
        OnObjectDestroyed(event.object);
        return;
    case kEventObjectDeleted:
        OnObjectDeleted(event.object);
        return;
    case kEventEmpireChanged:
        // Only the player's own soldier matters here. What was detected for the old empire no
        // longer holds, so it is cleared before the music follows the new one.
        if (event.object != nullptr && event.object == GameObjectOf(m_player)) {
            ClearDetection();
            if (MusicManager* music = m_parts.GetMusic())
                music->SetOwnEmpire(event.object->mEmpire);
        }
        return;
    case kEventInsideDomeChanged: {
        // The warpgate flag of the controlled object.
        GameObject* player = GameObjectOf(m_player);
        HUD* hud = m_parts.GetHud();
        if (player == nullptr || hud == nullptr || m_objectManager == nullptr ||
            !m_objectManager->IsCombatAllowed())
            return;
        hud->PrintToChat((player->mFlags & 0x1000) != 0 ? u"@Enter_Warpgate" : u"@Exit_Warpgate");
        return;
    }
    case kEventParentChanged: {
        // Only the controlled object's own change of parent, such as entering or leaving a
        // vehicle, moves control.
        if (event.object == nullptr || event.object != GameObjectOf(m_current))
            return;
        const auto& change = static_cast<const ParentChangeEvent&>(event);
        ClearDetection();
        // The old parent gives up control before the new one can receive it, so the result is
        // right even if both are the same. A new parent gets it only if it is a vehicle and the
        // controlled object is driving; a passenger's vehicle stays uncontrolled.
        if (ClientGameObject* previous = ClientOf(change.oldParent))
            previous->SetControlled(false);
        ClientGameObject* next = ClientOf(change.newParent);
        if (next != nullptr && change.newParent->IsKindOf(kGameObjectTypeVehicle) && m_current->IsDriving())
            next->SetControlled(true);
        return;
    }
    case kEventSlotOccupied: {
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        // Looks for the object in the occupied slot among those awaiting removal. If it is there,
        // its removal cannot wait any longer; any other occupant is left alone.
        auto pending = std::find_if(m_pendingRemovals.begin(), m_pendingRemovals.end(),
                                    [child](const PendingRemoval& entry) { return entry.object == child; });
        if (child == nullptr || pending == m_pendingRemovals.end())
            return;
        // The entry and its observation go first, so that nothing in the queue points to the
        // object once it is removed.
        m_pendingRemovals.erase(pending);
        StopObserving(child, kEventObjectDeleted);
        RemoveNow(child);
        return;
    }
    case kEventWeaponFiringChanged:
        OnWeaponFireStateChanged(event.object);
        return;
    case kEventWeaponOutOfAmmo:
    case kEventWeaponJammed:
        // Dry fire and jams are reported only for weapons of the controlled object, not for those
        // of other players seen here.
        if (event.object != nullptr && IsWeaponOfControlledObject(event.object)) {
            if (VlComm* comm = m_parts.GetComm()) {
                if (event.id == kEventWeaponOutOfAmmo)
                    comm->SendWeaponDryFire(*event.object);
                else
                    comm->SendWeaponJammed(*event.object);
            }
        }
        return;
    case kEventJumped:
        if (VlComm* comm = m_parts.GetComm())
            comm->SendAvatarJumpSet();
        return;
    case kEventHeldObjectChanged:
        OnHeldObjectChanged(event);
        return;
    case kEventWeaponShotFired:
        OnShotFired(event.object);
        return;
    case kEventProjectileDetonated:
        OnDetonation(event);
        return;
    case kEventDoorOpened:
    case kEventDoorClosed:
        if (m_physicsFactory != nullptr)
            m_physicsFactory->InvalidateZones();
        return;
    case kEventMissionScriptStarted:
        // The flag lets the key maps be refreshed only on a real change, so a second start is
        // ignored.
        if (!m_missionRunning) {
            m_missionRunning = true;
            if (m_player != nullptr)
                m_player->RefreshKeyMaps();
        }
        return;
    case kEventMissionScriptReset:
    case kEventMissionScriptEnded:
        // Reset and end both stop the mission; whichever comes second finds the flag already false
        // and does nothing.
        if (m_missionRunning) {
            m_missionRunning = false;
            if (m_player != nullptr)
                m_player->RefreshKeyMaps();
        }
        return;
    default:
        return;
    }
}

// Reports the controlled avatar's newly held object to the server as a slot number. A change that
// the role claims through TakeServerHeldChange is not sent back.
void VorlaneGame::OnHeldObjectChanged(const GameObjectEvent& event)
{
    GameObject* avatar = GameObjectOf(m_current);
    AvatarRole* role = m_current->AsAvatar();
    if (avatar == nullptr || event.object != avatar || (role != nullptr && role->TakeServerHeldChange()))
        return;
    VlComm* comm = m_parts.GetComm();
    if (comm == nullptr)
        return;
    // The slot is -1 for empty hands, and also when the held object is not directly a child of the
    // avatar, since its slot index would then belong to another parent.
    GameObject* held = static_cast<const HeldObjectEvent&>(event).newObject;
    const int32_t slot =
        held != nullptr && held->mParent == avatar ? static_cast<int32_t>(held->mSlotIndex) : -1;
    comm->SendObjectHeld(avatar->GetGuid(), slot);
}

// Sends a shot one of three ways: as a remote projectile, as a charge that fires later through
// OnEvent, or at once through FireLocalWeapon.
void VorlaneGame::OnShotFired(GameObject* weapon)
{
    if (weapon == nullptr || !weapon->IsKindOf(kGameObjectTypeWeapon))
        return;
    GameObject* avatar = GameObjectOf(m_current);
    // IsWeaponOfControlledObject is false without a controlled object, so avatar is not null when
    // the second test is reached. Shots taking this branch skip the charge and the messages below.
    if (!IsWeaponOfControlledObject(weapon) || avatar->IsAutoTargeting()) {
        SpawnRemoteProjectile(weapon, static_cast<Weapon*>(weapon)->GetAmmunition());
        return;
    }
    ClientGameObject* client = ClientOf(weapon);
    WeaponRole* role = client != nullptr ? client->AsWeapon() : nullptr;
    // A shot due while the weapon's charged shot is still charging (a burst faster than the charge) is
    // part of that charge: it leaves when the charge ends, and no second charge replaces the first.
    if (role != nullptr && role->IsCharging())
        return;
    VlComm* comm = m_parts.GetComm();
    // A weapon without a role has no delay. A nonzero delay therefore implies that role is set,
    // which the block below depends on.
    const uint32_t delay = role != nullptr ? role->GetFireDelayMs() : 0;
    if (delay != 0) {
        if (comm != nullptr)
            comm->SendWeaponDelayFire(*weapon);
        // Milliseconds become seconds: a delay of 1500 plays as 1.5.
        m_current->PlayFireAnimation(static_cast<float>(delay) * 0.001f);
        // Charging is set only if the event was really queued. Otherwise no event would come to
        // end it, and the test above would hold back each later shot.
        role->SetCharging(ScheduleDelayedFire(weapon, delay));
        return;
    }
    // Grenades send their fire state here, at the shot, because OnWeaponFireStateChanged leaves
    // them out.
    if (weapon->IsKindOf(kGameObjectTypeHandGrenade) && comm != nullptr)
        comm->SendChangeFireState(*weapon);
    FireLocalWeapon(weapon, false);
}

// Works in three stages: whether this client has to report the detonation, whether the projectile
// was a dud, and then the final state and the hit. Nothing is done while a map load is pending.
void VorlaneGame::OnDetonation(const GameObjectEvent& event)
{
    if (IsMapLoadPending() || event.object == nullptr || !event.object->IsKindOf(kGameObjectTypeProjectile))
        return;
    auto* projectile = static_cast<Projectile*>(event.object);
    const auto& detonation = static_cast<const ProjectileImpactEvent&>(event);
    const ProjectileProperties& definition = projectile->GetProjectileProperties();
    GameObject* hit = detonation.hit;

    // A projectile with a guid is reported if its definition does not exist on remote clients, or
    // else if it is in m_trackedProjectiles. One with guid 0 is never reported.
    bool reported = false;
    if (projectile->GetGuid() != 0) {
        auto tracked = std::find(m_trackedProjectiles.begin(), m_trackedProjectiles.end(), projectile);
        if (!definition.HasProjectileFlag(ProjectileProperties::kFlagExistsOnRemoteClients)) {
            reported = true;
        } else if (tracked != m_trackedProjectiles.end()) {
            reported = true;
            // Taking the entry out means that a repeated detonation event for this projectile is
            // not reported again.
            m_trackedProjectiles.erase(tracked);
        }
    }

    // A detonation nearer to the launch point than the arming distance is a dud and hits nothing.
    ClientGameObject* client = ClientOf(projectile);
    // Without a known launch point the test is skipped. With a minimum of 10, a detonation 6 away
    // is a dud, while one exactly 10 away is not.
    Vector3d launch;
    if (client != nullptr && client->GetLaunchPoint(launch) &&
        definition.minimum_detonation_distance > std::sqrt(launch.DistanceSquared(detonation.point))) {
        // The mark is set before the return below, so projectiles that are not reported here carry
        // it too.
        projectile->mProjectileFlags |= Projectile::kDud;
        hit = nullptr;
    }
    if (!reported)
        return;

    // Objects flagged to ignore hits are dropped from the report; the detonation itself is still
    // sent, with guid 0 as its hit.
    if (hit != nullptr && ClientOf(hit) != nullptr &&
        (ClientOf(hit)->GetClientFlags() & ClientGameObject::kClientIgnoresHits) != 0)
        hit = nullptr;
    const MessageVector point{detonation.point.x, detonation.point.y, detonation.point.z};
    if (VlComm* comm = m_parts.GetComm()) {
        // Uses the projectile's running report counter, or 0 if no report was counted for it. The
        // entry is erased only after this last use.
        const auto counter = m_projectileReports.find(projectile);
        comm->SendProjectileState(projectile->GetGuid(), projectile->GetPosition(), projectile->GetAngles(),
                                  projectile->GetVelocity(),
                                  counter != m_projectileReports.end() ? counter->second : 0, true,
                                  hit != nullptr ? hit->GetGuid() : 0);
    }
    m_projectileReports.erase(projectile);
    const bool dud = (projectile->mProjectileFlags & Projectile::kDud) != 0;
    // Damage types 1 and 2 go to the registry's test with the detonation point; everything else is
    // sent directly as a hit. A dud takes the direct way whatever its type, with a null hit.
    if ((definition.damage_type == 1 || definition.damage_type == 2) && !dud) {
        if (m_objectRegistry != nullptr)
            m_objectRegistry->Test(projectile, detonation.point, hit);
    } else if (VlComm* comm = m_parts.GetComm()) {
        comm->SendHit(GameObjectOf(m_player), hit, *projectile, point);
    }
}

// Concerns only projectiles marked as local shots. The caller has already checked that the object
// is a projectile, which the cast needs.
void VorlaneGame::OnLocalProjectileDeleted(GameObject* object)
{
    auto* projectile = static_cast<Projectile*>(object);
    if ((projectile->mProjectileFlags & Projectile::kLocalShot) == 0)
        return;
    // A shot deleted before it detonated was never reported as ended, so the server is asked to
    // destroy it. This is skipped during a map load.
    if ((projectile->mProjectileFlags & Projectile::kDetonated) == 0 && !IsMapLoadPending()) {
        if (VlComm* comm = m_parts.GetComm())
            comm->SendRequestDestroy(*projectile);
    }
    // The guid returns to the pool last, after the message about its projectile has been sent,
    // because the pool may then give it to another shot. Guid 0 is not released.
    if (m_localProjectileIds != nullptr && projectile->GetGuid() != 0)
        m_localProjectileIds->Release(projectile->GetGuid());
}

// The weapon must not be null. It belongs to the controlled object if that is its controller or
// stands anywhere above it in the parent chain; without a controlled object the answer is false.
bool VorlaneGame::IsWeaponOfControlledObject(GameObject* weapon) const
{
    GameObject* controlled = GameObjectOf(m_current);
    if (controlled == nullptr || !weapon->IsKindOf(kGameObjectTypeWeapon))
        return false;
    return weapon->mController == controlled || weapon->IsInParentChain(controlled);
}

void VorlaneGame::OnWeaponFireStateChanged(GameObject* weapon)
{
    if (weapon == nullptr || !IsWeaponOfControlledObject(weapon))
        return;
    VlComm* comm = m_parts.GetComm();
    // Hand grenades are left out here, since OnShotFired sends their state when they are thrown.
    if (comm != nullptr && !weapon->IsKindOf(kGameObjectTypeHandGrenade))
        comm->SendChangeFireState(*weapon);
    // A tool with a timed use ends its use when its trigger changes.
    const bool timedTool = weapon->IsKindOf(kGameObjectTypeApplicator) ||
                           weapon->IsKindOf(kGameObjectTypeBank) ||
                           weapon->IsKindOf(kGameObjectTypeNanoDispenser);
    // Applies only while a timed use is running. The trigger is released and the progress dropped
    // even without a HUD, which only has its bar reset and hidden.
    if (timedTool && m_useProgress != nullptr) {
        weapon->SetTriggerPulled(false);
        HUD* hud = m_parts.GetHud();
        if (hud != nullptr)
            hud->SetProgress(0, 0);
        ClearUseProgress();
        if (hud != nullptr)
            hud->ShowProgressBar(false, 0);
    }
}

// Frees a guid needed for another object. An object awaiting removal is the expected holder and
// goes quietly; any other occupant is logged as an error and removed by force.
void VorlaneGame::OnGuidOccupied(uint16_t guid)
{
    for (auto entry = m_pendingRemovals.begin(); entry != m_pendingRemovals.end(); ++entry) {
        if (entry->object->GetGuid() != guid)
            continue;
        // The pointer is copied before the erase, which invalidates entry; returning right after
        // also keeps the loop from advancing it.
        GameObject* object = entry->object;
        m_pendingRemovals.erase(entry);
        StopObserving(object, kEventObjectDeleted);
        RemoveNow(object);
        return;
    }
    GameObject* occupant = m_objectManager != nullptr ? m_objectManager->GetObject(guid) : nullptr;
    if (occupant == nullptr)
        return;
    LogWrite(LOG_ERROR, kCategory, "NotifyObjectChanged",
             "Forcible deletion of game object %d of class %s due to duplicate GUID!!", guid,
             occupant->GetClassName());
    // The controller lets go of the occupant first, as it would on its deletion.
    if (ClientGameObject* client = ClientOf(occupant))
        DetachFromWorld(client);
    RemoveNow(occupant);
}

// A destroyed object may still exist for a while, so only what no longer makes sense is dropped:
// places in or on a vehicle, and a weapon's delayed shot. Avatars are left to other handling.
void VorlaneGame::OnObjectDestroyed(GameObject* object)
{
    if (object == nullptr || object->IsKindOf(kGameObjectTypeAvatar))
        return;
    if (object->IsKindOf(kGameObjectTypeVehicle)) {
        // Each of the three pointers is cleared if it names the vehicle or a direct child of it;
        // deeper descendants are not matched.
        for (GameObject** place : {&m_mountZone, &m_mountPoint, &m_seatCandidate}) {
            if (*place != nullptr && (*place == object || (*place)->mParent == object))
                *place = nullptr;
        }
        // The interaction target was observed for both deletion and destruction, so both
        // observations end with it.
        if (GameObjectOf(m_interactionTarget) == object) {
            StopObserving(object, kEventObjectDeleted);
            StopObserving(object, kEventObjectDestroyed);
            m_interactionTarget = nullptr;
        }
        return;
    }
    if (object->IsKindOf(kGameObjectTypeWeapon)) {
        auto delayed = m_delayedFires.find(object);
        if (delayed == m_delayedFires.end())
            return;
        // Cancelling needs the handle stored in the entry, so it comes before the erase.
        if (m_scheduler != nullptr)
            m_scheduler->Cancel(delayed->second);
        m_delayedFires.erase(delayed);
        StopObserving(object, kEventObjectDestroyed);
    }
}

// Takes the object out of the controller's members one after another. Several can hold it at once,
// so after the null test there is no early return. A new member that keeps object pointers needs
// its own step here.
void VorlaneGame::OnObjectDeleted(GameObject* object)
{
    if (object == nullptr)
        return;
    // Removes all matching entries, since QueuePendingRemoval does not check whether the object is
    // queued already.
    m_pendingRemovals.erase(
        std::remove_if(m_pendingRemovals.begin(), m_pendingRemovals.end(),
                       [object](const PendingRemoval& entry) { return entry.object == object; }),
        m_pendingRemovals.end());
    ClientGameObject* client = ClientOf(object);
    // Unset members are null and ClientOf can give null too; without the first test an object
    // lacking a client part would match them.
    if (client != nullptr && client == m_useTarget) {
        StopObserving(object, kEventObjectDeleted);
        LogWrite(LOG_DEBUG, kCategory, "NotifyObjectChanged", "Player's inspected object was destroyed");
        m_useTarget = nullptr;
    }
    // Done while the object can still be used, because the switch clears flags and observations on
    // the old object.
    if (client != nullptr && client == m_current)
        SetPlayerObjectPtr(nullptr);
    if (client != nullptr && client == m_trackedTarget)
        ClearTrackedTarget();
    // Unlike in OnObjectDestroyed, this runs for objects of each kind, so a deleted mount point or
    // seat is cleared as well as its vehicle.
    for (GameObject** place : {&m_mountZone, &m_mountPoint, &m_seatCandidate}) {
        if (*place != nullptr && (*place == object || (*place)->mParent == object))
            *place = nullptr;
    }
    if (client != nullptr && client == m_interactionTarget) {
        StopObserving(object, kEventObjectDeleted);
        StopObserving(object, kEventObjectDestroyed);
        m_interactionTarget = nullptr;
    }
    // A soldier may be detected and a sight candidate at once: a deleted object leaves both lists, whatever
    // its flags say, or clearing them later touches it.
    auto detected = m_detected.find(object->GetGuid());
    // The map is keyed by guid, which another object may have taken over, so the stored pointer
    // has to match too.
    if (detected != m_detected.end() && detected->second == client) {
        m_detected.erase(detected);
        StopObserving(object, kEventObjectDeleted);
    }
    if (client != nullptr) {
        auto candidate = std::find(m_sightCandidates.begin(), m_sightCandidates.end(), client);
        if (candidate != m_sightCandidates.end()) {
            m_sightCandidates.erase(candidate);
            StopObserving(object, kEventObjectDeleted);
        }
    }
    if (object->IsKindOf(kGameObjectTypeProjectile)) {
        OnLocalProjectileDeleted(object);
        auto tracked = std::find(m_trackedProjectiles.begin(), m_trackedProjectiles.end(), object);
        if (tracked != m_trackedProjectiles.end())
            m_trackedProjectiles.erase(tracked);
        // This table is keyed by address. A leftover entry could later be taken for a new
        // projectile created at the same place in memory.
        m_projectileReports.erase(object);
        StopObserving(object, kEventObjectDeleted);
        StopObserving(object, kEventProjectileDetonated);
    }
    if (client != nullptr) {
        auto reported = std::find(m_reportedVehicles.begin(), m_reportedVehicles.end(), client);
        if (reported != m_reportedVehicles.end()) {
            client->SetSubstateReportTime(-1.0f);
            StopObserving(object, kEventObjectDeleted);
            m_reportedVehicles.erase(reported);
        }
    }
    // The queued event carries this pointer as its user data, so it is cancelled before it can
    // fire for a deleted weapon.
    if (m_delayedFires.count(object) != 0) {
        if (m_scheduler != nullptr)
            m_scheduler->Cancel(m_delayedFires[object]);
        m_delayedFires.erase(object);
    }
}

// Releases the use target, the interaction target, the tracked target and control of an object
// about to be removed by force. The object must still exist, since observations on it are ended
// here.
void VorlaneGame::DetachFromWorld(ClientGameObject* object)
{
    if (object == nullptr)
        return;
    GameObject* generic = GameObjectOf(object);
    if (object == m_useTarget) {
        StopObserving(generic, kEventObjectDeleted);
        m_useTarget = nullptr;
    }
    if (object == m_interactionTarget) {
        StopObserving(generic, kEventObjectDeleted);
        StopObserving(generic, kEventObjectDestroyed);
        m_interactionTarget = nullptr;
    }
    if (object == m_trackedTarget)
        ClearTrackedTarget();
    if (object == m_current)
        SetPlayerObjectPtr(nullptr);
}

// Scheduled events.

bool VorlaneGame::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    switch (event->GetId()) {
    case kEventClearWarpgate:
        m_currentWarpgate = nullptr;
        break;
    case kEventClearWarpZone:
        m_currentWarpZone = nullptr;
        break;
    case kEventDelayedFire: {
        // Until the entry is found, the pointer serves only as a key. An event that is no longer
        // the weapon's current one is ignored, so a replaced shot cannot fire.
        auto* weapon = static_cast<GameObject*>(event->GetUserData());
        auto entry = m_delayedFires.find(weapon);
        if (entry == m_delayedFires.end() || entry->second != event)
            break;
        // The entry goes before the shot, so a new delayed shot scheduled while firing would keep
        // its own entry.
        m_delayedFires.erase(entry);
        StopObserving(weapon, kEventObjectDestroyed);
        // The charge is over: the shot leaves now.
        ClientGameObject* client = ClientOf(weapon);
        if (WeaponRole* role = client != nullptr ? client->AsWeapon() : nullptr)
            role->SetCharging(false);
        FireLocalWeapon(weapon, true);
        break;
    }
    case kEventGrenadeUsedUp: {
        // The user data holds a guid, not a pointer. The grenade may have gone since the event was
        // scheduled, and the lookup then gives null instead of a dangling pointer.
        const auto guid = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(event->GetUserData()));
        GameObject* grenade = m_objectManager != nullptr ? m_objectManager->GetObject(guid) : nullptr;
        GameObject* holder = GameObjectOf(m_player);
        // Acts only if the player still holds this grenade. His hand is emptied before the
        // removal, so that he does not keep a pointer to it.
        if (grenade != nullptr && holder != nullptr && m_player->GetHeldObject() == grenade) {
            static_cast<Avatar*>(holder)->SetHeldObject(nullptr);
            m_objectManager->RemoveObject(grenade, true);
        }
        break;
    }
    case kEventStartOfflineMission:
        m_parts.StartOfflineMission();
        break;
    case kEventDeployableThrown: {
        const auto guid = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(event->GetUserData()));
        GameObject* item = m_objectManager != nullptr ? m_objectManager->GetObject(guid) : nullptr;
        // If the player has switched to something else before the event comes, the item is left
        // alone.
        if (item != nullptr && m_player != nullptr && m_player->GetHeldObject() == item)
            m_objectManager->RemoveObject(item, true);
        break;
    }
    default:
        break;
    }
    return true;
}

// Ray queries.

void VorlaneGame::OnRaytraceDone(bool hit, RaytraceTask& task)
{
    // Two kinds of query end here. A nonzero userWord is the guid whose visibility is tested: for
    // 300, hitting 300 marks it visible, hitting 12 marks it blocked. A miss counts as guid 0 and
    // so is blocked too. A zero userWord is the probe for the object aimed at.
    const int32_t hitGuid = hit ? task.hitGuid : 0;
    if (task.userWord != 0) {
        (hitGuid == task.userWord ? m_visibleGuids : m_blockedGuids)
            .insert(static_cast<uint32_t>(task.userWord));
        return;
    }
    // The old target's observation ends before the pointer changes. If the ray finds the same
    // object again, the observation is simply started anew.
    StopObserving(GameObjectOf(m_useTarget), kEventObjectDeleted);
    m_useTarget = hitGuid != 0 ? GetObjectByGuid(static_cast<uint16_t>(hitGuid)) : nullptr;
    Observe(GameObjectOf(m_useTarget), kEventObjectDeleted);
    // Without a target the aim point goes back to its default instead of keeping an old position.
    m_aimPoint = m_useTarget != nullptr ? task.hitPoint : Vector3d{};
    m_probePending = false;
}

// Lets rays pass through projectiles; everything else stops them, including hits that belong to no
// known object.
bool VorlaneGame::AcceptHit(int32_t guid, const Vector3d& /*hitPoint*/, RaytraceTask& /*task*/)
{
    // The range is tested before the narrowing cast, which would otherwise turn 65537 into guid 1
    // and look up the wrong object.
    GameObject* object = m_objectManager != nullptr && guid > 0 && guid <= 0xffff
                             ? m_objectManager->GetObject(static_cast<uint16_t>(guid))
                             : nullptr;
    return object == nullptr || !object->IsKindOf(kGameObjectTypeProjectile);
}

// The controlled object.

void VorlaneGame::SetPlayerObject(uint16_t guid)
{
    ClientGameObject* object = GetObjectByGuid(guid);
    // An unknown guid leaves the present controlled object in place; to release control,
    // SetPlayerObjectPtr is called with null.
    if (object == nullptr) {
        LogWrite(LOG_ERROR, kCategory, "SetPlayerObject", "Guid %d not found", guid);
        return;
    }
    SetPlayerObjectPtr(object);
}

// Releases the old object completely, sets the members, prepares the new object and then tells the
// observers. Null releases control without a successor.
void VorlaneGame::SetPlayerObjectPtr(ClientGameObject* object)
{
    static bool s_previousFlag19 = false;
    ClearDetection();
    m_currentRegion = 0;
    m_parts.ResetViewOverride();
    m_parts.PrepareOfflineMission();

    // Kept for the whole method: the old object is undone through it, and the event at the end
    // names it.
    ClientGameObject* previous = m_current;
    GameObject* previousObject = GameObjectOf(previous);
    if (previous != nullptr) {
        previous->SetClientFlags(ClientGameObject::kClientControlled, false);
        if (previousObject != nullptr) {
            previousObject->mFlags &= ~GameObject::kFlagClientActive;
            // An object inside a parent, such as a soldier in a vehicle, does not have its tree
            // shown here.
            if (previousObject->mParent == nullptr)
                previous->ShowTree();
            if (previousObject->IsKindOf(kGameObjectTypeAvatar))
                s_previousFlag19 = (previous->GetMovementState() & (1u << 19)) != 0;
        }
        previous->SetControlled(false);
        StopObservingRemoval(previousObject);
        // Must cover the same list that is observed for the new object below, or events of the old
        // one would keep arriving.
        for (int32_t eventId : kControlledEvents)
            StopObserving(previousObject, eventId);
    }

    // Null if control is being released, hence the repeated tests of next further down.
    GameObject* next = GameObjectOf(object);
    if (next != nullptr)
        LogWrite(LOG_DEBUG, kCategory, "SetPlayerObject",
                 previous != nullptr ? "Player respawned as guid %d, type %s"
                                     : "Player spawned as guid %d, type %s",
                 next->GetGuid(), next->GetClassName());

    // Set only after the old object has been released, so the calls below that look at m_current
    // find the new one.
    m_current = object;
    if (object == nullptr) {
        if (m_player != nullptr) {
            StopObserving(GameObjectOf(m_player), kEventObjectDestroyed);
            m_player = nullptr;
        }
    } else {
        Observe(next, kEventObjectDeleted);
        object->SetRegion(0);
        object->SetClientFlags(ClientGameObject::kClientControlled, true);
        if (next != nullptr)
            next->mFlags |= GameObject::kFlagClientActive;
        // Ends the watch on the previous soldier while m_player still names him. If the same
        // soldier is taken again, the watch restarts just below.
        StopObserving(GameObjectOf(m_player), kEventObjectDestroyed);
        if (MusicManager* music = m_parts.GetMusic(); music != nullptr && next != nullptr)
            music->SetOwnEmpire(next->mEmpire);
        if (next != nullptr && next->IsKindOf(kGameObjectTypeAvatar)) {
            m_player = object;
            Observe(next, kEventObjectDestroyed);
            object->RefreshKeyMaps();
            // A new soldier sees the world untinted, whatever his last one's death left.
            if (auto* soldier = dynamic_cast<ClientAvatar*>(object))
                soldier->ResetDeathViewTint();
        } else {
            // While something other than an avatar is controlled directly there is no player
            // soldier, so code using m_player must expect null.
            m_player = nullptr;
        }
        object->EnsurePhysics();
        object->SetControlled(true);
        // The new object starts at rest: both the client's velocity and that of the game object
        // are set to zero.
        object->SetClientVelocity({});
        if (next != nullptr)
            next->SetVelocity({});
        for (int32_t eventId : kControlledEvents)
            Observe(next, eventId);
        m_tubeOfferBlocked = true;
        object->FinishFade();
        // The camera and the opacity are restored only for the first object taken after a wait for
        // respawn; the flag is cleared so that later switches leave them alone.
        if (m_waitingRespawn) {
            m_waitingRespawn = false;
            m_parts.FollowAvatarCamera();
            object->SetOpacity(255, 0, 0, 0, true);
        }
        m_respawnTubeUsable = false;
        m_respawnTube = nullptr;
        (void)s_previousFlag19;
    }
    if (m_objectManager != nullptr) {
        // Sent last, also when control was only released, so observers see the members already
        // switched. Either object in the event can be null.
        const ControlledObjectChangedEvent changed(next, previousObject);
        m_objectManager->NotifyObjectObservers(changed);
        m_objectManager->NotifyEventObservers(changed);
    }
}

// Only asks the server; the controlled object does not change here. Without a player object
// nothing is sent.
void VorlaneGame::RequestRelease()
{
    GameObject* player = GetPlayerObject();
    if (player == nullptr)
        return;
    if (VlComm* comm = m_parts.GetComm())
        comm->SendReleaseAvatarRequest(player->GetGuid());
}
