// The avatar's seats: the seat animation set and its names, the mount and dismount sequences with their
// sounds, and where the soldier stands once out.
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The seat animation set: idle, turn, mount, dismount, bail, bump, pain.
enum SeatAnimation : int32_t {
    // These values are the indices under which the animations are registered in the seat animation
    // system, and SeatAnimationNames fills its array by the same values. A sequence triggers an
    // animation by its value, never by its name.
    kSeatIdle = 0,
    kSeatTurn,
    kSeatMount,
    kSeatDismount,
    kSeatBail,
    kSeatBump,
    kSeatPain,
    // Must stay last: it is the loop bound and the reserved size, and equals 7, the array length
    // written out in SeatAnimationNames. A new animation needs that length raised too, or the loop
    // in SetupSeatAnimations would read past the array.
    kSeatAnimationCount,
};
// The turn's index is also known to the class as a public constant, so putting a value before
// kSeatTurn stops the build here instead of turning the wrong animation.
static_assert(kSeatTurn == ClientAvatar::kSeatTurnAnimation);
// The special states of the seat sequences.
constexpr int32_t kSpecialMounting = 2;
constexpr int32_t kSpecialDismounting = 3;
constexpr int32_t kSpecialBailing = 4;
// The scheduled kinds that end the sequences.
constexpr int32_t kMountOverKind = 25;
// Handed to the scheduler with the animation's length, or straight to OnAvatarEvent when there is
// no length to wait for, so both ways end by the same kind.
constexpr int32_t kDismountOverKind = 26;
constexpr int32_t kBailOverKind = 31;
// Where the camera watches from during the sequences: above the soldier by these heights.
constexpr float kMountWatchHeight = 2.5f;
constexpr float kDismountWatchHeight = 3.5f;
// The soldier stands this far above the ground under its exit.
constexpr float kExitAboveGround = 0.05f;
// A skipped mount runs the body's animations this many seconds ahead, to the seated pose.
constexpr float kSkippedMountSeconds = 60.0f;
// The base stance's current and desired animations after getting out.
constexpr int32_t kBaseStanceCurrent = 116;
constexpr int32_t kBaseStanceDesired = 114;
// The mesh yaw offset of a soldier on foot: a quarter turn.
constexpr int32_t kOnFootYawOffset = 4096;
// The carrier's mount point that a carried vehicle's soldier gets out at.
constexpr int32_t kCarrierMountPoint = 10;

std::string Format(const char* format, const std::string& a, const std::string& b)
{
    // A longer name is cut at 255 characters and still terminated. The format must hold exactly as
    // many %s as there are strings passed.
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

std::string Format(const char* format, const std::string& a, const std::string& b, const std::string& c)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str(), c.c_str());
    return text;
}

// The animation prefix of the soldier: empty, "z_" for a woman, heavy armour its empire's letters.
std::string SeatPrefix(const Avatar& avatar)
{
    // Armour is asked before sex, so a woman in heavy armour gets her empire's letters and no
    // "z_". An empire other than TR or VS falls to "nc".
    if (avatar.GetArmorType() == Avatar::kArmorHeavy) {
        switch (avatar.mEmpire) {
        case GameObject::kEmpireTR:
            return "tr";
        case GameObject::kEmpireVS:
            return "vs";
        default:
            return "nc";
        }
    }
    return avatar.GetSex() == Avatar::kSexFemale ? "z_" : "";
}

// Null when the seat number has no record or its properties are of another class, so callers test
// the result before reading sounds or camera values.
const ClientVehicleSeatProperties* SeatLook(Vehicle& vehicle, int32_t seat)
{
    VehicleSeat* record = vehicle.GetSeat(seat);
    return record != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(record->GetProperties()) : nullptr;
}

} // namespace

// One vehicle class borrows another's animation package; other names pass through unchanged, and a
// null class gives an empty name.
std::string ClientAvatar::SeatPackageName(const char* vehicleClass)
{
    const std::string name = vehicleClass != nullptr ? vehicleClass : "";
    return name == "quadstealth" ? "quadassault" : name;
}

// A woman in seat "driverb" gets "z_Driver" to sit, but "z_driverb_turn" and "z_driverb_mount",
// because only idle, bump and pain use the replaced name. The comparison is case-sensitive.
std::array<std::string, 7> ClientAvatar::SeatAnimationNames(const std::string& prefix, const std::string& seat,
                                                            const std::string& heavyMount, bool heavy, bool dropPod)
{
    // The seat "driverb" sits, bumps and shows pain as the driver's seat does.
    const std::string sitting = seat == "driverb" ? "Driver" : seat;
    std::array<std::string, 7> names;
    names[kSeatIdle] = Format("%s%s", prefix, sitting);
    names[kSeatTurn] = Format("%s%s_turn", prefix, seat);
    // Heavy armour turns the order round: seat first, then empire and the vehicle's heavy string.
    // Seat "Driver", prefix "tr" and "hev" give "Driver_trhev_mount", where a man in lighter
    // armour has "Driver_mount".
    names[kSeatMount] = heavy ? Format("%s_%s%s_mount", seat, prefix, heavyMount) : Format("%s%s_mount", prefix, seat);
    // The drop pod is tested before the armour, so a heavy soldier leaves it with the prefix-first
    // "_deploy" name as well.
    if (dropPod)
        names[kSeatDismount] = Format("%s%s_deploy", prefix, seat);
    else if (heavy)
        names[kSeatDismount] = Format("%s_%s%s_dismount", seat, prefix, heavyMount);
    else
        names[kSeatDismount] = Format("%s%s_dismount", prefix, seat);
    names[kSeatBail] = Format("%s%s_bail_base", prefix, seat);
    names[kSeatBump] = Format("%s%s_bump", prefix, sitting);
    names[kSeatPain] = Format("%s%s_pain", prefix, sitting);
    return names;
}

// Has to run before MountSequence, which triggers the mount from the system built here and skips
// the sequence if there is none. It also records the mount point that OnLeaveVehicle later turns
// into the exit position.
void ClientAvatar::SetupSeatAnimations(GameObject* object, int32_t seat)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* vehicle = static_cast<Vehicle*>(object);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    ReleaseSecondaryAnimations();
    ReleaseBodyInfluences();
    EngineHandle* body = GetMeshSequence(0);
    if (body != nullptr)
        m_seatAnimationSystem =
            engine.CreateAnimationSystem(body, InternedName(SeatPackageName(vehicle->GetClassName()).c_str()));

    // The seat is named by the mount point nearest where the soldier stood, else by its own name.
    m_seatMountPoint = -1;
    VehicleSeat* record = vehicle->GetSeat(seat);
    m_seatName = record != nullptr ? record->GetName() : NullName();
    float distance = std::numeric_limits<float>::max();
    // Zone numbers count from 1 while m_seatMountPoint is an index from 0: zone 3 is kept as 2,
    // and -1 means no mount point. A zone without a name is passed over, leaving -1 and the seat's
    // own name.
    if (VehicleMountZone* zone = vehicle->FindNearestMountZone(m_seatSearchPoint, false, distance);
        zone != nullptr && zone->GetName() != NullName()) {
        m_seatMountPoint = zone->GetZoneNumber() - 1;
        m_seatName = zone->GetName();
    }
    // The return comes only after the mount point and seat name are set, so a soldier without an
    // animation system still has an exit to get out at.
    if (m_seatAnimationSystem == nullptr)
        return;
    const bool heavy = avatar->GetArmorType() == Avatar::kArmorHeavy;
    auto* clientVehicle = dynamic_cast<ClientVehicle*>(vehicle->mClientObject);
    const ClientVehicleProperties* look = clientVehicle != nullptr ? clientVehicle->GetVehicleDefinition() : nullptr;
    // "hev" stands in when the vehicle has no client object or no definition, the same fallback
    // that GetSeatAnimationName uses.
    const std::string heavyMount = look != nullptr ? look->heavymountstring.Text() : "hev";
    const auto names = SeatAnimationNames(SeatPrefix(*avatar), m_seatName.Text(), heavyMount, heavy,
                                          vehicle->GetVehicleKind() == kVehicleKindDropPod);
    engine.ReserveAnimIndex(m_seatAnimationSystem, kSeatAnimationCount, this);
    for (int32_t index = 0; index < kSeatAnimationCount; ++index)
        engine.AnimId(m_seatAnimationSystem, index, InternedName(names[static_cast<size_t>(index)].c_str()));
}

// Used when a soldier leaves a vehicle carried in a landed carrier. He is only getting out, so
// just the dismount is named, at its usual index, where DismountSequence looks for it.
void ClientAvatar::SetupMountAnimations(GameObject* carrier)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || carrier == nullptr || !carrier->IsKindOf(kGameObjectTypeVehicle))
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    ReleaseSecondaryAnimations();
    ReleaseBodyInfluences();
    EngineHandle* body = GetMeshSequence(0);
    if (body == nullptr)
        return;
    m_seatAnimationSystem =
        engine.CreateAnimationSystem(body, InternedName(SeatPackageName(carrier->GetClassName()).c_str()));
    VehicleMountZone* zone = static_cast<Vehicle*>(carrier)->FindMountZoneByNumber(kCarrierMountPoint);
    // Mount point 10 becomes index 9. A carrier without it gives -1, so OnLeaveVehicle stores no
    // exit and FinishDismount falls back to the body's root bone.
    m_seatMountPoint = zone != nullptr ? kCarrierMountPoint - 1 : -1;
    m_seatName = zone != nullptr ? zone->GetName() : NullName();
    if (m_seatAnimationSystem == nullptr)
        return;
    engine.ReserveAnimIndex(m_seatAnimationSystem, kSeatAnimationCount, this);
    engine.AnimId(m_seatAnimationSystem, kSeatDismount,
                  InternedName(Format("%s%s_dismount", SeatPrefix(*avatar), m_seatName.Text()).c_str()));
}

// Marks the soldier busy and mounting, then either runs the mount to its end at once and calls
// FinishMount, or plays it and leaves the finish to the event scheduled for its length. The
// behaviour is suspended either way, until DismountSequence resumes it.
void ClientAvatar::MountSequence(GameObject* object, int32_t seat, bool skip)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* vehicle = static_cast<Vehicle*>(object);
    // A soldier nobody sees drawn needs no sequence, but the local player keeps his even when not
    // drawn, as his camera follows it. Without an animation system there is nothing to play.
    if ((!IsDrawnNow() && !IsLocalPlayer()) || m_seatAnimationSystem == nullptr ||
        vehicle->GetVehicleKind() == kVehicleKindDropPod)
        skip = true;
    // Tested before any flag or state is changed, so a seat number without a record cannot leave
    // the soldier marked busy.
    if (vehicle->GetSeat(seat) == nullptr)
        return;
    SetControlFlag(AvatarFlags::kControlBusy, true);
    m_headingOffset = 0;
    const ClientVehicleSeatProperties* look = SeatLook(*vehicle, seat);
    // No mount sound is played for a vehicle whose state has not been received yet.
    if ((vehicle->mFlags & GameObject::kFlagStateReceived) != 0 && look != nullptr)
        PlaySeatSound(look->GetMountSound(avatar->GetArmorType() == Avatar::kArmorHeavy), look->sound_volume,
                      look->sound_range);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The vehicle's own part of the mount plays under the seat's name.
    auto* clientVehicle = dynamic_cast<ClientVehicle*>(vehicle->mClientObject);
    const InternedName seatName = vehicle->GetSeat(seat)->GetName();
    m_specialState = kSpecialMounting;
    if (skip) {
        if (m_seatAnimationSystem != nullptr)
            engine.TriggerAnimation(m_seatAnimationSystem, kSeatMount, 1.0f, nullptr);
        // The mount just triggered is run through within this call, so the body is past it before
        // FinishMount starts the idle animation.
        if (EngineHandle* body = GetMeshSequence(0))
            engine.ProcessAnims(body, kSkippedMountSeconds);
        FinishMount();
        if (clientVehicle != nullptr)
            clientVehicle->PlayMountAnimation(seatName.Text(), true);
    } else {
        m_seatExitPosition = avatar->mPosition + Vector3d{0.0f, 0.0f, kMountWatchHeight};
        SetStateFlag(AvatarFlags::kStateMountSequence, true);
        engine.TriggerAnimation(m_seatAnimationSystem, kSeatMount, 1.0f, nullptr);
        // A negative duration is treated as zero, and zero ends the mount now. Otherwise the
        // length in seconds is rounded to milliseconds: 1.25 s is scheduled as 1250.
        const float length = std::max(engine.GetAnimationDuration(m_seatAnimationSystem, kSeatMount), 0.0f);
        if (length <= 0.0f) {
            OnAvatarEvent(true, 0, kMountOverKind);
        } else {
            HoldEvents(length);
            if (m_scheduler != nullptr)
                m_scheduler->Schedule(kMountOverKind, static_cast<uint32_t>(std::lround(length * 1000.0f)), 0, 0,
                                      nullptr, this);
        }
        if (clientVehicle != nullptr)
            clientVehicle->PlayMountAnimation(seatName.Text(), false);
    }
    if (Behavior* behavior = GetBehavior())
        behavior->Suspend();
}

// Reached directly from a skipped mount. It undoes what MountSequence set, the busy flag and the
// special state (-1 is none), and moves the body from the mount to the seated idle.
void ClientAvatar::FinishMount()
{
    m_ridingObject = nullptr;
    m_specialState = -1;
    SetControlFlag(AvatarFlags::kControlBusy, false);
    if (m_seatAnimationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().TriggerAnimation(m_seatAnimationSystem, kSeatIdle, 1.0f, nullptr);
    UpdateHolsteredItems();
    // The player's vehicle learns that its driver is seated: a drive out of a building may start.
    Avatar* avatar = GetAvatar();
    GameObject* parent = avatar != nullptr ? avatar->mParent : nullptr;
    // Only the local player in the driver's seat reports this; passengers, gunners and other
    // soldiers do not.
    if (IsLocalPlayer() && parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle) &&
        static_cast<Vehicle*>(parent)->IsDriver(avatar))
        if (auto* vehicle = dynamic_cast<ClientVehicle*>(parent->mClientObject))
            vehicle->OnDriverMountFinished();
    UpdateKeymapList(false);
}

// The bail argument picks the animation, the special state and the ending kind together, so the
// three must stay matched. A skipped dismount goes straight to FinishDismount; a played one waits
// for its scheduled event.
void ClientAvatar::DismountSequence(GameObject* object, int32_t seat, bool bail)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* vehicle = static_cast<Vehicle*>(object);
    ClientGameObject* vehicleClient = vehicle->mClientObject;
    const bool vehicleDrawn =
        vehicleClient != nullptr &&
        (vehicleClient->GetClientFlags() & (ClientGameObject::kFlagDrawn | ClientGameObject::kFlagAlwaysDraw)) != 0;
    // Played only if the vehicle is drawn or the soldier is the local player, a seat animation
    // system exists and the vehicle has health left. A wreck therefore lets its soldiers out at
    // once.
    bool skip = !((vehicleDrawn || IsLocalPlayer()) && m_seatAnimationSystem != nullptr && vehicle->mHealth > 0.0f);
    if (!skip && IsFacingDown(vehicle))
        skip = true;
    const bool alive = !avatar->IsDestroyed();
    if (vehicle->GetSeat(seat) != nullptr) {
        const ClientVehicleSeatProperties* look = SeatLook(*vehicle, seat);
        if (alive && look != nullptr)
            PlaySeatSound(look->GetDismountSound(avatar->GetArmorType() == Avatar::kArmorHeavy), look->sound_volume,
                          look->sound_range);
        auto* clientVehicle = dynamic_cast<ClientVehicle*>(vehicleClient);
        const InternedName seatName = vehicle->GetSeat(seat)->GetName();
        // A vehicle without attached mount zones also finishes at once, even when nothing else
        // asks for a skip; in that case its own dismount animation is not touched.
        if (!vehicle->GetVehicleProperties()->hasattachedmountzones || skip) {
            FinishDismount();
            // Skipped: the vehicle's part ends at once too.
            if (skip && clientVehicle != nullptr)
                clientVehicle->PlayDismountAnimation(seatName.Text(), seat, false, true);
        } else {
            // Both flags stay set until FinishDismount clears them.
            SetControlFlag(AvatarFlags::kControlBusy | AvatarFlags::kControlSeatSequence, true);
            UpdateHolsteredItems();
            avatar->ClearViewAngles();
            m_specialState = bail ? kSpecialBailing : kSpecialDismounting;
            // Written with either value, so an ordinary dismount also clears a bailing flag left
            // from before.
            SetStateFlag(AvatarFlags::kStateBailing, bail);
            const int32_t kind = bail ? kBailOverKind : kDismountOverKind;
            m_seatExitPosition = avatar->mPosition + Vector3d{0.0f, 0.0f, kDismountWatchHeight};
            float length = 0.0f;
            if (alive) {
                ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
                engine.ReleaseAllInfluence(m_seatAnimationSystem, 0);
                const int32_t animation = bail ? kSeatBail : kSeatDismount;
                engine.TriggerAnimation(m_seatAnimationSystem, animation, 1.0f, nullptr);
                // A destroyed soldier plays nothing and keeps the length 0, so his sequence ends
                // immediately through OnAvatarEvent below.
                length = std::max(engine.GetAnimationDuration(m_seatAnimationSystem, animation), 0.0f);
            }
            if (length > 0.0f) {
                HoldEvents(length);
                if (m_scheduler != nullptr)
                    m_scheduler->Schedule(kind, static_cast<uint32_t>(std::lround(length * 1000.0f)), 0, 0, nullptr,
                                          this);
                if (clientVehicle != nullptr)
                    clientVehicle->PlayDismountAnimation(seatName.Text(), seat, false, false);
                if (IsLocalPlayer())
                    SetStateFlag(AvatarFlags::kStateDismountSequence, true);
            } else {
                OnAvatarEvent(true, 0, kind);
            }
        }
    }
    // A destroyed soldier is hidden if his flight vehicle is in any flight state but 0, so no body
    // is left standing in the air.
    if (vehicle->IsKindOf(kGameObjectTypeFlightVehicle) &&
        static_cast<FlightVehicle*>(vehicle)->GetFlightState() != 0 && !alive)
        HideTree();
    // Outside the seat check on purpose of balance: the suspension made by MountSequence is lifted
    // even if the seat number has no record.
    if (Behavior* behavior = GetBehavior())
        behavior->Resume();
}

// Chooses the exit in this order: the stored mount zone position, the root bone where the dismount
// animation carried the body, the avatar's own position. It then sets him there and returns the
// seat state to that of a soldier on foot.
void ClientAvatar::FinishDismount()
{
    m_ridingObject = nullptr;
    // The controls and keymap are given back before the avatar is looked up, so they return even
    // when there is none.
    SetControlFlag(AvatarFlags::kControlBusy | AvatarFlags::kControlSeatSequence, false);
    m_headingOffset = kOnFootYawOffset;
    UpdateKeymapList(false);
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    Vector3d exit = avatar->mPosition;
    // Read once and cleared, so a stored exit serves a single dismount and cannot send a later one
    // back to an old place.
    const bool stored = HasStateFlag(AvatarFlags::kStateUseStoredSeatPosition);
    SetStateFlag(AvatarFlags::kStateUseStoredSeatPosition, false);
    EngineHandle* body = GetMeshSequence(0);
    if (stored) {
        exit = m_storedSeatPosition;
    } else if (body != nullptr) {
        const int32_t bone = engine.GetBoneIndex(body, InternedName("Bip01"));
        // Setting the position again keeps the fallback independent of whatever a failed lookup
        // left in exit.
        if (bone < 0 || !engine.GetBonePos(body, bone, exit))
            exit = avatar->mPosition;
    }
    // A stored exit is taken with or without a body: a soldier drawn by no mesh leaves the seat there too.
    if (stored || body != nullptr) {
        // Raises the exit but never lowers it: with ground at 12.0, a height of 11.4 becomes
        // 12.05, while 15.0 stays and the soldier falls from there.
        exit.z = std::max(exit.z, GetGroundHeight(exit, false) + kExitAboveGround);
        SetPendingPosition(exit);
        SetPendingOrientation(avatar->mOrientation);
        avatar->ClearViewAngles();
        if (body != nullptr)
            SetOpacity(255, 0, 0, 1, 0);
    }
    // Comes after the bone has been read, since the exit depends on the pose the dismount
    // animation left.
    ReleaseBodyInfluences();
    CheckSeatExit(exit);
    // The body goes out with the soldier: the simulation takes up from the exit, not from the seat.
    if (stored || body != nullptr)
        PlaceAt(exit, avatar->mOrientation);
    m_specialState = -1;
    m_animationSelectTimer = 1.0f;
    m_currentAnimation = kBaseStanceCurrent;
    m_desiredAnimation = kBaseStanceDesired;
    // Forgotten only now, because OnLeaveVehicle needs the mount point to work out the exit before
    // the dismount starts.
    m_seatMountPoint = -1;
    m_seatName = NullName();
    StopUsingObject();
}

void ClientAvatar::PlaySeatSound(InternedName sound, float volume, float range)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    // A seat without a sound, whether its name is null or empty text, stays silent.
    if (audio == nullptr || sound == NullName() || sound.Text()[0] == '\0')
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    // Play3D takes the range before the volume, the reverse of this method's own parameters; both
    // are floats, so a swap would compile unnoticed.
    audio->Play3D(sound, 1, {centre.x, centre.y, centre.z}, range, volume, 0);
}

void ClientAvatar::AttachHeavyArmorWeapon(ClientGameObject* weapon)
{
    Avatar* avatar = GetAvatar();
    if (weapon == nullptr || avatar == nullptr || avatar->GetArmorType() != Avatar::kArmorHeavy)
        return;
    // The heavy weapon in hand decides the armour's loadout; an item of no heavy kind leaves it.
    const int32_t kind = GetHeavyWeaponKind(weapon->GetGameObject());
    // The armour is set again only for a recognised kind that differs from the present subtype,
    // and only once an armour object exists.
    if (avatar->GetAvatarArmor() != nullptr && kind != kHeavyWeaponNone && kind != avatar->GetArmorSubtype())
        avatar->SetArmorType(Avatar::kArmorHeavy, kind);
    // The TR weapon is held in both hands, one mesh in each; the others hang whole from one hand.
    if (avatar->mEmpire == GameObject::kEmpireTR) {
        // The last argument is the mesh index: 0 goes to the left hand and 1 to the right.
        weapon->SetAttachmentNames(InternedName("hp_hand_left"), InternedName("hp_handleft"), 0);
        weapon->SetAttachmentNames(InternedName("hp_hand_right"), InternedName("hp_handright"), 1);
    } else {
        weapon->SetAttachmentNames(InternedName("hp_hand"), InternedName("hp_hand"), 0);
    }
    weapon->SetClientFlags(kFlagNeverDraw, false);
    weapon->ShowTree();
    weapon->Refresh();
}
