// The game controller's frame: its steps in their fixed order, the 1/60 s sub-steps of game logic and the
// periodic state reports to the server.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "physics/PhysicsFactory.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/DeadlineTimer.h"
#include "vlclient/game/RaytraceQueries.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/VehicleRole.h"
#include "vlclient/objects/VehicleZoneTracker.h"
#include "vlclient/shell/MusicManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The timer in Update must pass this value, not just reach it, before the music is chosen again.
// It then restarts from zero, so the overshoot is dropped rather than carried on.
constexpr float kMusicJobSeconds = 2.0f;
// Time taken off each reported vehicle's countdown with one state report. The countdown starts at
// 4.5 s, so 18 reports of 0.25 s use it up unless the vehicle comes to rest first.
constexpr float kSubstateReportSeconds = 0.25f;

// The count is an unsigned 32-bit value that wraps, so two readings are compared by the sign of
// their difference and not with a plain less-than.
uint32_t NowMs()
{
    return Timer::Instance()->GetMilliseconds();
}

Vector3d ToVector(const MessageVector& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

// Runs one frame of the given length. The steps down to the mission script run on each call, as
// does the sleep at the end. Those between them, from the map sounds to the HUD, run only when no
// map load is queued or ProcessLoadMap lets the frame go on. Most parts are optional and are
// tested for null before use.
void VorlaneGame::Update(float seconds)
{
    // Timers and scheduled jobs come first, so the rest of the frame already sees what they
    // changed.
    DeadlineTimer::ProcessExpired();
    if (m_scheduler != nullptr)
        m_scheduler->RunUntil(NowMs());
    if (m_objectIndex != nullptr)
        m_objectIndex->Update(seconds);

    // Stays false without a controlled object and for one that is not an avatar, so the parts are
    // told "outdoors" in both cases instead of keeping the last value.
    bool indoors = false;
    if (m_current != nullptr) {
        GameObject* object = GameObjectOf(m_current);
        if (object != nullptr && object->IsKindOf(kGameObjectTypeAvatar))
            indoors = (m_current->GetClientFlags() & ClientGameObject::kClientIndoors) != 0;
        // The eye point is taken before the object manager moves anything this frame. It is
        // therefore carried ahead by the object's velocity over the frame: at 30 units a second
        // and a frame of 0.02 s it moves 0.6 units.
        m_current->GetEyePoint(m_eyePosition, m_eyeAngles);
        if (object != nullptr) {
            const Vector3d velocity = ToVector(object->GetVelocity());
            m_eyePosition =
                m_eyePosition + Vector3d{velocity.x * seconds, velocity.y * seconds, velocity.z * seconds};
        }
    }
    m_parts.SetPlayerIndoors(indoors);

    {
        // The braces end the life of the scope object right after the manager's update, so the
        // voice, squad and later steps are not counted in this time.
        const PerformanceScope timing(GetPerformancePane(), PerformancePane::kClientManager);
        if (m_objectManager != nullptr)
            m_objectManager->Update(seconds);
    }
    // The voice control's events reach the squad manager before its own frame.
    if (m_voice != nullptr)
        m_voice->PumpEvents();
    if (m_squads != nullptr)
        m_squads->Update(seconds);
    if (m_outfits != nullptr)
        m_outfits->Update(seconds);
    if (m_battlePlans != nullptr)
        m_battlePlans->Update(seconds);
    if (MusicManager* music = m_parts.GetMusic())
        music->Update(seconds);
    m_parts.UpdateMissionScript(seconds);

    // The queued map load, one step a frame.
    const bool loadLetsFrameRun = m_loadMapRequest == nullptr || ProcessLoadMap();
    // While a load step returns false the block is left out as a whole. The music timer and the
    // fixed-step accumulator do not grow either, so the game logic has no backlog of loading time
    // to catch up with afterwards.
    if (loadLetsFrameRun) {
        if (m_current != nullptr) {
            Vector3d position;
            m_current->GetPosition(position);
            const bool outside = m_current->IsOutside();
            UpdateMapSounds(seconds, position, outside);
        }
        m_musicTimer += seconds;
        if (m_musicTimer > kMusicJobSeconds) {
            if (m_inSanctuary)
                UpdateSanctuaryMusic();
            else
                UpdateSoiMusic();
            m_musicTimer = 0.0f;
        }
        ProcessRaytraces();
        // Set anew each frame from the flag, so the sound comes back as soon as the flag is gone.
        // Without a controlled object or a player the last setting stands.
        if (m_current != nullptr && m_player != nullptr)
            m_parts.Set3DSoundMuted((m_player->GetClientFlags() & ClientGameObject::kClientStationVehicle) !=
                                    0);
        {
            // Timed also when there is no step to take.
            const PerformanceScope timing(GetPerformancePane(), PerformancePane::kPhysics);
            if (m_physicsFactory != nullptr)
                m_physicsFactory->Process(seconds);
        }
        // Fetched once here and used again below for the use progress and the HUD's own frame.
        // Detection runs only when there is a radar to update.
        HUD* hud = m_parts.GetHud();
        if (hud != nullptr && hud->GetRadar() != nullptr) {
            hud->GetRadar()->Update(m_objectManager.get(), seconds);
            UpdateDetection(seconds);
        }

        // Splits uneven frames into equal logic steps and keeps the rest for the next frame. With
        // a step of 1/60 s, an empty accumulator and a frame of 0.04 s, two steps run and about
        // 0.0067 s is left over.
        m_fixedStepAccumulator += seconds;
        while (m_fixedStepAccumulator > kFixedStep) {
            FixedStep();
            m_fixedStepAccumulator -= kFixedStep;
        }

        // Removals wait 5000 ms; the ms clock wraps, so the times are compared in signed 32 bits.
        const uint32_t now = NowMs();
        // The index moves on only when an entry stays. After an erase the next entry has slid into
        // the same place and would be skipped by an increment.
        for (size_t i = 0; i < m_pendingRemovals.size();) {
            const PendingRemoval entry = m_pendingRemovals[i];
            // An entry made at 1000 gives 0 at a clock of 6000 and stays; at 6001 it gives -1 and
            // is removed.
            if (static_cast<int32_t>(entry.timeMs - now + kRemovalDelayMs) < 0) {
                // The entry is a copy, so it can still be used after the erase. It leaves the list
                // before the object is removed, so code reached from RemoveObject no longer finds
                // it there.
                m_pendingRemovals.erase(m_pendingRemovals.begin() + static_cast<std::ptrdiff_t>(i));
                StopObservingRemoval(entry.object);
                if (m_objectManager != nullptr)
                    m_objectManager->RemoveObject(entry.object, true);
            } else {
                ++i;
            }
        }

        // Comes after the fixed steps, so the server is told the state this frame ended up with.
        // The method checks for itself whether a report is due and whether there is a player.
        ReportState();
        // UpdateUseProgress uses m_player without a test of its own and depends on this check.
        if (m_player != nullptr) {
            UpdateInteractionCode();
            ShowInteractionPrompt();
            UpdateUseProgress(hud);
        }
        // The HUD's frame runs after the prompt and the progress bars were set, so it works with
        // this frame's values.
        if (hud != nullptr) {
            hud->UpdateFrame(seconds);
            if (HUDSquadList* squadList = hud->GetSquadList())
                squadList->UpdateVisibility();
        }
    }

    // A level in seconds given up at the end of each frame: 0.005 sleeps 5 ms. A negative level
    // counts as zero, and one that rounds to 0 ms, such as 0.0004, skips the sleep.
    const float niceLevel = std::max(m_parts.GetNiceLevel(), 0.0f);
    const auto sleepMs = static_cast<uint32_t>(std::nearbyint(niceLevel * 1000.0f));
    if (sleepMs != 0)
        m_parts.GetClock().Sleep(sleepMs);
}

// Gives null when there is no HUD. It is looked up anew for each timed scope, so no pointer to the
// pane is kept between frames.
PerformancePane* VorlaneGame::GetPerformancePane()
{
    HUD* hud = m_parts.GetHud();
    return hud != nullptr ? hud->GetPerformancePane() : nullptr;
}

// Keeps the progress bars in step with the use target. With a target it either ends a repair that
// belonged to another object or moves the bar. Without one it first clears a running repair, and
// otherwise winds up a use in progress. The player must not be null.
void VorlaneGame::UpdateUseProgress(HUD* hud)
{
    if (m_useTarget != nullptr) {
        // The player turned to another object during a repair. The repair is dropped in this
        // frame, and a use in progress gets its bar moved from the next one on.
        if (m_repairing && m_repairedObject != GameObjectOf(m_useTarget)) {
            if (hud != nullptr)
                hud->ShowProgressBar(false, 2);
            m_repairing = false;
            m_repairedObject = nullptr;
        } else if (m_useProgress != nullptr && hud != nullptr) {
            // From 1000 to 5000 ms, a clock of 2000 gives 25 percent. An empty or negative span
            // counts as done, which also avoids dividing by zero, and the clamp holds the bar at
            // 100 once the end time has passed.
            const float span = static_cast<float>(m_useProgress->endMs - m_useProgress->startMs);
            const float done = static_cast<float>(static_cast<int32_t>(NowMs()) - m_useProgress->startMs);
            const float percent = span > 0.0f ? done / span * 100.0f : 100.0f;
            hud->SetProgress(0, static_cast<int32_t>(std::clamp(percent, 0.0f, 100.0f)));
        }
        return;
    }
    // The return leaves a use in progress untouched for now. With m_repairing cleared, the next
    // frame without a target gets past this test and handles it.
    if (m_repairing) {
        if (hud != nullptr)
            hud->ShowProgressBar(false, 2);
        m_repairing = false;
        m_repairedObject = nullptr;
        return;
    }
    if (m_useProgress == nullptr)
        return;
    if (hud != nullptr)
        hud->ShowProgressBar(false, 0);
    // The use ends with its target gone: told to the server once, the progress kept until a handler ends it.
    GameObject* held = m_player->GetHeldObject();
    VlComm* comm = m_parts.GetComm();
    // Without a held object or a connection nothing is marked as sent, so the message is tried
    // again on the next frame.
    if (held != nullptr && comm != nullptr && !m_useProgress->useSent) {
        const uint32_t classCode =
            m_objectManager != nullptr
                ? static_cast<uint32_t>(m_objectManager->GetClassCode(InternedName(held->GetClassName())))
                : 0u;
        comm->SendUseItem(m_player->GetGuid(), held->GetGuid(), 0, classCode, -1, true, nullptr, nullptr,
                          nullptr);
        m_useProgress->useSent = true;
    }
}

// One step of game logic. The countdown spreads the costlier work over a cycle of three steps:
// after the reset to 3, the first step sees 2 and updates the deploy placement, the second sees 1
// and does neither job, and the third sees 0, probes the crosshair and updates proximity. The held
// weapon, the use target and its display are handled on each step.
void VorlaneGame::FixedStep()
{
    --m_fixedStepCountdown;
    if (m_player != nullptr) {
        if (GameObject* held = m_player->GetHeldObject();
            held != nullptr && held->IsKindOf(kGameObjectTypeWeapon))
            UpdateHeldWeapon(held);
    }
    if (m_fixedStepCountdown <= 0)
        ProbeCrosshairTarget();

    // A working copy: the checks below clear only this, and UpdateUseTarget is then told the
    // outcome. If the player or the target has no game object, the checks are skipped and the
    // candidate goes on unchanged.
    ClientGameObject* candidate = m_useTarget;
    GameObject* player = GameObjectOf(m_player);
    GameObject* target = GameObjectOf(candidate);
    if (player != nullptr && target != nullptr) {
        const bool hiddenEnemy = target->IsCloaking() && target->mEmpire != player->mEmpire;
        // Both low bits must be set: a value of 1 or 2 still lets the target be used, 3 does not.
        const bool unusable = (target->mFlags & 0x3) == 0x3;
        // A target of empire -1 passes for any player, and one flagged as shown friendly passes
        // whatever its empire is.
        const bool foreign = (candidate->GetClientFlags() & ClientGameObject::kClientShownFriendly) == 0 &&
                             target->mEmpire != player->mEmpire && target->mEmpire != -1;
        const bool otherRegion = candidate->GetRegion() != m_player->GetRegion();
        if (hiddenEnemy || unusable || foreign || otherRegion)
            candidate = nullptr;
    }
    if (m_fixedStepCountdown == 2)
        UpdateDeployPlacement();
    UpdateUseTarget(candidate);
    UpdateTargetDisplay(candidate);
    // The reset stands at the end because the probe and the deploy placement above read the same
    // countdown within this step.
    if (m_fixedStepCountdown <= 0) {
        UpdateProximity();
        m_fixedStepCountdown = 3;
    }
}

// Sends the periodic reports. A driver sends the vehicle and the weapons at the seat, while a
// player on foot sends the avatar's movement and is checked for a hard landing. Tracked
// projectiles follow when the method has not returned before.
void VorlaneGame::ReportState()
{
    const uint32_t now = NowMs();
    // The signed difference stays right across the clock's wrap. At exactly the due time it is 0,
    // and the report waits for a later frame.
    if (static_cast<int32_t>(now - m_nextReportMs) <= 0)
        return;
    VlComm* comm = m_parts.GetComm();
    GameObject* avatar = GameObjectOf(m_player);
    if (avatar != nullptr) {
        // Counted from now and not from the old due time, so a long frame is followed by one
        // report and not by a burst of late ones.
        m_nextReportMs = now + kReportPeriodMs;
        // Runs even without a connection, because it also counts down the vehicles' report times.
        ReportVehicleSubstates(kSubstateReportSeconds);
        GameObject* vehicle = avatar->mParent;
        if (vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle)) {
            // Only the driver speaks for the vehicle; passengers would otherwise send the same
            // state again.
            if (comm != nullptr && m_player->IsDriving()) {
                const auto* driven = static_cast<const Vehicle*>(vehicle);
                GOS_IsCloaking* cloak = GOS_IsCloaking::From(vehicle->mStates.GetState(kStateCloaking));
                // Held to 0..255 before the cast, since a level of 300 would wrap to 44 in a byte.
                // No cloaking state counts as 0.
                const auto cloakValue =
                    static_cast<uint8_t>(cloak != nullptr ? std::clamp(cloak->GetLevel(), 0, 255) : 0);
                const int32_t flightState = vehicle->IsKindOf(kGameObjectTypeFlightVehicle)
                                                ? static_cast<const FlightVehicle*>(vehicle)->GetFlightState()
                                                : 0;
                comm->SendVehicleState(vehicle->GetGuid(), 0, vehicle->GetPosition(), vehicle->GetAngles(),
                                       driven->mSteeringInput, driven->mBrake, vehicle->GetVelocity(),
                                       flightState, vehicle->IsCloaking(), cloakValue, driven->mAutoDrivePath,
                                       driven->GetHitMask());
                ClientGameObject* vehicleObject = ClientOf(vehicle);
                VehicleRole* vehicleClient = vehicleObject != nullptr ? vehicleObject->AsVehicle() : nullptr;
                // With no vehicle role on the client the count is -1 and the loop does not run.
                // Mounts without a weapon are passed over, and a weapon without aim angles is sent
                // with zeros.
                const int32_t mounts =
                    vehicleClient != nullptr ? vehicleClient->GetSeatMountCount(m_player) : -1;
                for (int32_t mount = 0; mount < mounts; ++mount) {
                    uint32_t flags = 0;
                    ClientGameObject* weapon = vehicleClient->GetSeatMountWeapon(m_player, mount, flags);
                    GameObject* weaponObject = GameObjectOf(weapon);
                    const EulerAngles16* aim =
                        weaponObject != nullptr ? weaponObject->GetAimAngles() : nullptr;
                    if (weaponObject != nullptr)
                        comm->SendChildObjectState(weaponObject->GetGuid(), aim != nullptr ? aim->z : 0,
                                                   aim != nullptr ? aim->x : 0);
                }
            }
            return;
        }
        // Read once, so the record, the landing check and the speed kept for the next report
        // agree.
        const MessageVector velocity = avatar->GetVelocity();
        if (comm != nullptr && !m_waitingRespawn &&
            (m_player->GetClientFlags() & ClientGameObject::kClientNoStateReport) == 0) {
            VlComm::PlayerStateRecord record;
            record.guid = avatar->GetGuid();
            record.position = avatar->GetPosition();
            record.velocity = velocity;
            // The first look angle is the pitch, the second the yaw, as the receiving avatars apply them.
            int32_t yaw = 0;
            int32_t pitch = 0;
            m_player->GetViewAngles(yaw, pitch);
            record.look1 = pitch;
            record.look2 = yaw;
            record.heading = avatar->GetAngles()[2];
            const ClientGameObject::MovementReport movement = m_player->GetMovementReport();
            record.crouched = movement.crouched;
            record.jumping = movement.jumping;
            record.jumpThrusting = movement.jumpThrusting;
            record.cloaking = movement.cloaking;
            record.cloakValue = movement.cloakValue;
            record.pathNumber = movement.pathNumber;
            comm->SendPlayerState(record);
        }
        // Compares the vertical speed of the last report with the present one. With a fall speed
        // of 10, a landing speed of 2 and a scale of 0.5, going from -13 to 0 gives 0.5 * 3 = 1.5
        // and triggers the feedback. Going from -11 to 0 gives 0.5 and does not. It needs no
        // connection.
        float fallSpeed = 0.0f, landingSpeed = 0.0f, landingScale = 0.0f;
        AvatarRole* soldier = m_player->AsAvatar();
        if (soldier != nullptr && soldier->GetFallValues(fallSpeed, landingSpeed, landingScale) &&
            -fallSpeed > m_prevVerticalSpeed && -landingSpeed < velocity.z &&
            landingScale * (-fallSpeed - m_prevVerticalSpeed) >= 1.0f) {
            if (HUD* hud = m_parts.GetHud())
                hud->OnDamageFeedback(0.0f);
        }
        m_prevVerticalSpeed = velocity.z;
    }
    if (comm == nullptr)
        return;
    // The map lookup creates a missing counter as 0, so a projectile's first report carries 0, the
    // next 1 and so on.
    for (GameObject* projectile : m_trackedProjectiles) {
        int32_t& counter = m_projectileReports[projectile];
        comm->SendProjectileState(projectile->GetGuid(), projectile->GetPosition(), projectile->GetAngles(),
                                  projectile->GetVelocity(), counter, false, 0);
        ++counter;
    }
}
