// The client vehicle where it touches the world: contacts with the terrain and other objects, impact
// reports to the server, the bounce and head-on sounds, the side of a hit, the wheels' dirt, the drive in
// water and the underwater countdown, forbidden surfaces and the special contacts of gates and barriers.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageVector.h"
#include "platform/sys/Rand.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlclient/vehicles/ClientWarpgate.h"
#include "vlclient/vehicles/DamageEffectSet.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/vehicles/SafeDiv.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A contact record is judged once it is this old.
constexpr float kContactAge = 0.5f;
// An avatar is hit only by a vehicle moving at least this fast (about 10 miles an hour).
constexpr float kAvatarContactSpeed = 4.47f;
// A driverless vehicle struck is pushed for this long.
constexpr float kPushSeconds = 4.5f;
// Seconds after one bounce or head-on sound in which no other is played; the impact flash waits on
// the same countdown.
constexpr float kBounceCooldown = 1.5f;
// The countdown counts as over at this value or below, not just at 0.
constexpr float kBounceCooldownOpen = 0.01f;
// Reports start after this long behind the wheel, and a forbidden surface counts after this long.
constexpr float kSettleSeconds = 3.0f;
constexpr float kInvalidTerrainSeconds = 2.5f;
constexpr float kBounceRangeLow = 45.0f;
// Added to the low range in proportion to the strength: the faintest sound carries 45 and the
// loudest 45 + 45 = 90.
constexpr float kBounceRangeSpan = 45.0f;
// A full turn of 16384 units divided by 2 pi, so a quarter turn of 1.5708 radians becomes 4096.
constexpr double kRadiansToContactUnits = 2607.5945;
// Has to stay a power of two, because angles are wrapped with a mask of this value less one.
constexpr int32_t kContactFullTurn = 16384;
constexpr int32_t kSoundOnce = 1;
constexpr int32_t kImpactSoundPriority = 1000;
// Dirt effect kinds of the two rear emitters: dirt, grass and snow.
constexpr uint32_t kLeftDirtKinds[3] = {128, 256, 512};
// Same order as the left kinds: UpdateDirtEffects uses one index for both, 0 for dirt, 1 for grass
// and 2 for snow.
constexpr uint32_t kRightDirtKinds[3] = {2048, 4096, 8192};
constexpr float kDirtFade = 0.2f;
// A collision zone spans a few metres: a box wider than this many water cells is not one.
constexpr int32_t kMaxWaterCellsPerSide = 64;
constexpr float kDirtFastSpeed = 3000.0f;
// Stands in for the contact speed while the throttle is still changing. It has to lie above
// kDirtFastSpeed, or pulling away from rest would raise no dirt.
constexpr float kDirtHeldSpeed = 10000.0f;
constexpr float kDirtSlowForward = 1.5f;
// The warpgate kind of a special contact.
constexpr int32_t kPathKindWarpgate = 5;
// The look at what the vehicle stands on: every half second, a ray from 1 unit above it to a quarter below,
// then to 4 below, against the terrain and the objects; the surface types of the materials it tells apart.
constexpr float kProbeInterval = 0.5f;
constexpr float kProbeAbove = 1.0f;
constexpr float kProbeNear = 0.25f;
constexpr float kProbeFar = 4.0f;
constexpr uint32_t kProbeRayFlags = 0x3;
constexpr int32_t kProbeTerrainType = 1;
constexpr int32_t kProbeBuildingType = 2;
constexpr int32_t kProbeTreeType = 17;
constexpr int32_t kProbeWaterType = 20;
// Kept in lower case, because the comparison lowers the letters of the terrain's name and not of
// this one.
constexpr const char* kProbeArcticDirt = "arctic_dirt";

MessageVector ToMessage(const Vector3d& v)
{
    return MessageVector{v.x, v.y, v.z};
}

float LengthOf(const Vector3d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Taken part by part before summing, so that opposite impulses add up instead of cancelling: 5 and
// -5 along x count as 10.
Vector3d Absolute(const Vector3d& v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

bool Contains(const char* text, const char* word)
{
    return text != nullptr && std::strstr(text, word) != nullptr;
}

// Rounds halves away from zero: 0.5 is sent as 1, while 0.4 is sent as 0 although some health is
// left.
int32_t RoundedHealth(const GameObject& object)
{
    return static_cast<int32_t>(std::lround(object.mHealth));
}

} // namespace

// ---- Contacts ----

void ClientVehicle::ResetContacts()
{
    // 0 means that no material has been noted, so the next terrain contact sets it.
    ClientGameObject::ResetContacts();
    m_lastContactMaterial = 0;
}

// Takes a touch of the terrain. The impulse goes into the step's terrain total, which
// CheckTerrainImpacts weighs after the step, and the touching part may raise dirt. The impulse is
// scaled for parts with "dirt" in their name; other parts pass it on unchanged.
void ClientVehicle::OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity,
                              const Vector3d& scale, const Vector3d& point, uint32_t material)
{
    Vector3d scaled = impulse;
    if (Contains(modelName, "dirt"))
        scaled = {impulse.x * scale.x, impulse.y * scale.y, impulse.z * scale.z};
    ClientGameObject::OnContact(scaled, scale, point, true);
    m_terrainImpulse = m_terrainImpulse + Absolute(scaled);
    // The first material other than 0 since ResetContacts is kept, and later ones do not replace
    // it.
    if (m_lastContactMaterial == 0)
        m_lastContactMaterial = material;
    // Uses the speed of the contact itself, not the vehicle's forward speed.
    UpdateDirtEffects(LengthOf(velocity), modelName);
}

// Takes a touch of another object. Avatars and vehicles with a "Driver" seat go on to a contact
// record that is judged later; a vehicle without such a seat is dealt with here at once, and
// everything else is dropped.
void ClientVehicle::OnContactWith(PhysicsOwner* other, const Vector3d& impulse, const Vector3d& velocity,
                                  const Vector3d& point, int /*ownMaterial*/, int /*otherMaterial*/,
                                  const char*& /*ownPartName*/, const char*& /*otherPartName*/)
{
    auto* client = dynamic_cast<ClientGameObject*>(other);
    GameObject* object = client != nullptr ? client->GetGameObject() : nullptr;
    GameObject* generic = GetGameObject();
    if (object == nullptr || generic == nullptr)
        return;
    if (object->IsKindOf(kGameObjectTypeAvatar)) {
        if (m_forwardSpeed < kAvatarContactSpeed)
            return;
    } else if (auto* otherVehicle = dynamic_cast<Vehicle*>(object)) {
        // No record is kept for a vehicle without a driver's seat. One that is destroyed on
        // contact is reported at once with the current positions and velocities, so repeated
        // touches send repeated reports.
        if (otherVehicle->FindSeatByName("Driver") == nullptr) {
            const VehicleProperties* properties = otherVehicle->GetVehicleProperties();
            if (properties != nullptr && properties->destroy_on_contact) {
                if (VlComm* comm = ClientObjectHost::Get().GetComm()) {
                    const MessageVector velocity1 = ToMessage(generic->mVelocity);
                    const MessageVector position1 = ToMessage(generic->mPosition);
                    const MessageVector force = ToMessage(impulse);
                    const MessageVector velocity2 = ToMessage(object->mVelocity);
                    const MessageVector position2 = ToMessage(object->mPosition);
                    comm->SendGroundVehicleImpact(generic->GetGuid(), RoundedHealth(*generic), &velocity1,
                                                  &position1, &force, object->GetGuid(), RoundedHealth(*object),
                                                  &velocity2, &position2);
                }
            }
            return;
        }
        // An empty driver's seat starts the push, and the touch is still recorded below like any
        // other.
        if (otherVehicle->GetDriver() == nullptr) {
            if (auto* pushed = dynamic_cast<ClientVehicle*>(client))
                pushed->SetPushTimer(kPushSeconds);
        }
    } else {
        return;
    }
    OnObjectContact(object, impulse);
    ClientGameObject::OnContact(impulse, velocity, point, false);
    // Kept apart from the terrain total, so that striking an object is not weighed as a terrain
    // impact.
    m_objectImpulse = m_objectImpulse + Absolute(impulse);
}

// Gathers the touches of one object into one record, so that a collision lasting many steps is
// judged as a whole by AgeContacts. The first touch fixes the start values and later ones add
// their impulse.
void ClientVehicle::OnObjectContact(GameObject* other, const Vector3d& impulse)
{
    GameObject* generic = GetGameObject();
    if (other == nullptr || generic == nullptr)
        return;
    ContactRecord* record = nullptr;
    ContactRecord* spare = nullptr;
    // The whole list is searched even after a spare turns up, because the record of this object
    // may stand behind it; stopping early could give one object two records.
    for (const std::unique_ptr<ContactRecord>& existing : m_contacts) {
        if (existing == nullptr)
            continue;
        if (existing->other == other)
            record = existing.get();
        else if (existing->other == nullptr && spare == nullptr)
            spare = existing.get();
    }
    if (record == nullptr) {
        // A record judged earlier is used again: a steady stream of touches allocates nothing.
        if (spare == nullptr) {
            // Records are held by pointer, so growing the list does not move the ones already in
            // it.
            m_contacts.push_back(std::make_unique<ContactRecord>());
            spare = m_contacts.back().get();
        }
        record = spare;
        *record = ContactRecord{};
        // The record keeps a raw pointer, so the object's deletion is observed for as long as the
        // record is in use. ForgetContact ends the observation.
        record->other = other;
        if (GameObjectManager* manager = generic->mManager)
            manager->StartObservingObject(this, other, kEventObjectDeleted);
    }
    if (!record->started) {
        record->started = true;
        record->startPosition = generic->mPosition;
        // The previous velocities are taken, since the touch may already have altered the current
        // ones.
        record->startVelocity = generic->mPreviousVelocity;
        record->otherStartPosition = other->mPosition;
        record->otherStartVelocity = other->mPreviousVelocity;
        record->impulse = {};
        record->samples = 0;
        record->elapsed = 0.0f;
    }
    record->touched = true;
    // Summed with signs, unlike the totals of a step: opposite pushes within one contact cancel.
    record->impulse = record->impulse + impulse;
    ++record->samples;
}

// Decides whether an aged contact is worth a report. An avatar is enough by itself; otherwise the
// summed impulse has to reach a threshold of this vehicle or of the other one.
bool ClientVehicle::IsSignificant(const ContactRecord& record)
{
    if (record.other == nullptr)
        return false;
    if (record.other->IsKindOf(kGameObjectTypeAvatar))
        return true;
    // Compared as squares to spare a root. With a threshold of 10, an impulse of 6 and 8 gives 100
    // and just counts. The vertical part keeps its sign, so a downward push does not count.
    const float horizontal = record.impulse.x * record.impulse.x + record.impulse.y * record.impulse.y;
    auto exceeds = [&](const CollisionDamageTables& tables) {
        return horizontal >= tables.horizontalImpulse[2] * tables.horizontalImpulse[2] ||
               record.impulse.z >= tables.verticalImpulse[1];
    };
    if (exceeds(m_collisionTables))
        return true;
    // The other vehicle's own tables are asked too: a blow too slight for this vehicle may still
    // be a heavy one for the other.
    auto* other = record.other->mClientObject != nullptr ? dynamic_cast<ClientVehicle*>(record.other->mClientObject)
                                                          : nullptr;
    return other != nullptr && exceeds(other->GetCollisionDamageTables());
}

// Age runs from the first touch, not the last, so a long scrape is judged in pieces: after about
// half a second its record is closed, and the next touch opens a new one. The list itself is not
// shortened here.
void ClientVehicle::AgeContacts(float seconds)
{
    for (std::unique_ptr<ContactRecord>& record : m_contacts) {
        if (record == nullptr || record->other == nullptr)
            continue;
        record->elapsed += seconds;
        if (record->elapsed < kContactAge)
            continue;
        // The report reads the record, so it goes out before the record is cleared.
        if (IsSignificant(*record))
            SendImpact(record.get());
        ForgetContact(*record);
    }
}

// The observation is ended first, since the object's pointer is needed for it. The cleared pointer
// then marks the record as free for OnObjectContact to use again.
void ClientVehicle::ForgetContact(ContactRecord& record)
{
    GameObject* generic = GetGameObject();
    if (record.other != nullptr && generic != nullptr && generic->mManager != nullptr)
        generic->mManager->StopObservingObject(this, record.other, kEventObjectDeleted);
    record = ContactRecord{};
}

// A null record stands for the terrain impact gathered in m_terrainImpact; otherwise the record's
// object is reported as the other party. The flash and sound follow even without a connection to
// send on.
void ClientVehicle::SendImpact(const ContactRecord* record)
{
    GameObject* generic = GetGameObject();
    VlComm* comm = ClientObjectHost::Get().GetComm();
    const ContactRecord& impact = record != nullptr ? *record : m_terrainImpact;
    if (generic == nullptr)
        return;
    if (comm != nullptr) {
        const MessageVector velocity = ToMessage(impact.startVelocity);
        const MessageVector position = ToMessage(generic->mPosition);
        const MessageVector force = ToMessage(impact.impulse);
        if (record == nullptr) {
            // An impact without a sample has nothing to report. The terrain has no identity, so
            // the other side goes out as 0, 0 and two null pointers.
            if (impact.samples > 0)
                comm->SendGroundVehicleImpact(generic->GetGuid(), RoundedHealth(*generic), &velocity, &position,
                                              &force, 0, 0, nullptr, nullptr);
        } else if (impact.other != nullptr) {
            // The velocities date from the start of the contact, while the positions and health
            // are those of the moment of sending.
            const MessageVector otherVelocity = ToMessage(impact.otherStartVelocity);
            const MessageVector otherPosition = ToMessage(impact.other->mPosition);
            comm->SendGroundVehicleImpact(generic->GetGuid(), RoundedHealth(*generic), &velocity, &position,
                                          &force, impact.other->GetGuid(), RoundedHealth(*impact.other),
                                          &otherVelocity, &otherPosition);
        }
    }
    PlayImpactFeedback(impact.impulse, generic->mPosition);
}

// Records no longer in use stay in the list with a null object, so the size of the list would
// count too many.
size_t ClientVehicle::GetContactCount() const
{
    return static_cast<size_t>(std::count_if(m_contacts.begin(), m_contacts.end(),
                                             [](const std::unique_ptr<ContactRecord>& record) {
                                                 return record != nullptr && record->other != nullptr;
                                             }));
}

// The player has to ride in this vehicle and be its driver; a passenger does not pass. Reports,
// sounds and surface rays depend on this.
bool ClientVehicle::IsPlayersOwnVehicle()
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    return vehicle != nullptr && player != nullptr && player->mParent == vehicle && vehicle->IsDriver(player);
}

// Weighs the terrain impulse of the step just done. A hard blow is reported at once; weaker ones
// are summed over successive steps and judged when the series breaks off. It applies to the
// player's own vehicle, once the driver has been seated long enough.
void ClientVehicle::CheckTerrainImpacts(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr || !IsPlayersOwnVehicle() || m_driverTime < kSettleSeconds)
        return;
    // Brings an angle into -8192 to 8191, so that a slight lean either way is a small number:
    // 16000 becomes -384.
    auto wrapped = [](int32_t angle) {
        angle &= kContactFullTurn - 1;
        return angle >= kContactFullTurn / 2 ? angle - kContactFullTurn : angle;
    };
    // 5460 of 16384 units is about 120 degrees, so a vehicle lying on its side at 90 degrees does
    // not yet count as flipped.
    const bool flipped = std::abs(wrapped(vehicle->mOrientation.x)) > 5460 ||
                         std::abs(wrapped(vehicle->mOrientation.y)) > 5460;
    float weight = properties->mass * 9.81f;
    if (HasStateFlag(kStateExtraGravity) && !flipped)
        weight *= 1.0f + properties->additionalgravityforcepercentage;
    const ContactGroup& ground = GetContactGroup(true);
    // The share that merely carries the weight is taken off. On level ground the normal points
    // straight up and the whole weight comes off z, so a vehicle at rest leaves little or nothing.
    Vector3d impulse = m_terrainImpulse - Vector3d{ground.bestNormal.x * weight, ground.bestNormal.y * weight,
                                                   ground.bestNormal.z * weight};
    // A step that bears less than the weight would give a negative z and take away from the sum of
    // a running series.
    impulse.z = std::max(impulse.z, 0.0f);
    const float horizontal = impulse.x * impulse.x + impulse.y * impulse.y;
    const CollisionDamageTables& tables = m_collisionTables;
    // The same thresholds as in IsSignificant, horizontal entry 2 and vertical entry 1, with the
    // horizontal one squared to match.
    const float reportH = tables.horizontalImpulse[2] * tables.horizontalImpulse[2];
    const float reportZ = tables.verticalImpulse[1];
    bool report = false;
    bool endSampling = false;
    // An upright vehicle that is nearly still is not weighed, and falling below this speed ends a
    // running series. A flipped one is weighed at any speed.
    if (flipped || std::fabs(m_forwardSpeed) >= 2.2f) {
        // The lower bar for joining a series. The horizontal factor applies to squares, so 0.1
        // there means about 0.32 of the threshold impulse.
        const bool counts = horizontal >= 0.1f * tables.horizontalImpulse[0] * tables.horizontalImpulse[0] ||
                            impulse.z >= 0.3f * tables.verticalImpulse[0];
        if (counts && (horizontal >= reportH || impulse.z >= reportZ)) {
            // A hard blow replaces whatever series was running. The sample count of 1 is needed
            // for SendImpact to send it.
            m_terrainImpact = ContactRecord{};
            m_terrainImpact.startPosition = vehicle->mPosition;
            m_terrainImpact.impulse = impulse;
            m_terrainImpact.samples = 1;
            report = true;
        } else if (counts) {
            // The first step of a series notes where and how fast it began. Swapping the two flags
            // keeps later steps from overwriting that, so they just add their impulse.
            if (HasDriveFlag(kDriveImpactArmed)) {
                m_terrainImpact.startPosition = vehicle->mPosition;
                m_terrainImpact.startVelocity = vehicle->mPreviousVelocity;
                SetOwnDriveFlags(kDriveImpactArmed, false);
                SetOwnDriveFlags(kDriveImpactSampling, true);
            }
            m_terrainImpact.impulse = m_terrainImpact.impulse + impulse;
            ++m_terrainImpact.samples;
        } else {
            // The first step too weak to count ends the series, if one is running.
            endSampling = HasDriveFlag(kDriveImpactSampling);
        }
    } else {
        endSampling = HasDriveFlag(kDriveImpactSampling);
    }
    if (!report && !endSampling)
        return;
    // The total is tested again, since weak steps can add up: three of 4 along x make 12 and pass
    // a threshold of 10, though none did alone. A series that stays below is dropped unsent.
    const Vector3d& total = m_terrainImpact.impulse;
    if (total.x * total.x + total.y * total.y >= reportH || total.z >= reportZ)
        SendImpact(nullptr);
    // Cleared and armed again, so that the next series notes its own start.
    m_terrainImpact = ContactRecord{};
    SetOwnDriveFlags(kDriveImpactSampling, false);
    SetOwnDriveFlags(kDriveImpactArmed, true);
}

void ClientVehicle::PostPhysicsStep()
{
    // The check reads the totals, so it comes before the clearing. The clearing is also needed for
    // the vehicles the check turns away, whose totals would otherwise keep growing.
    CheckTerrainImpacts(0.0f);
    // The impulses are the step's own: one kept on would be weighed again at every later step (a vehicle
    // that once touched the ground would report an impact at every step of its flight).
    m_terrainImpulse = {};
    m_objectImpulse = {};
}

// ---- Impact feedback ----

int32_t ClientVehicle::ImpactSide(int32_t vehicleYaw, int32_t contactAngle)
{
    // The remainder of a negative number is negative, so a full turn is added and the remainder
    // taken again. Yaw 0 and contact angle 4096 give -4096, then 12288, which is side 2. A
    // boundary value belongs to the quarter that begins there.
    const int32_t facing = ((vehicleYaw - contactAngle) % kContactFullTurn + kContactFullTurn) % kContactFullTurn;
    if (facing < 4096)
        return 1;
    if (facing < 8192)
        return 0;
    if (facing < 12288)
        return 3;
    return 2;
}

ClientVehicle::BounceLevel ClientVehicle::BounceSoundLevel(float impulse, float low, float high, float minVolume,
                                                         float maxVolume)
{
    // The fraction of the way from the low threshold to the high one, held to the band: the quietest sound
    // and the shortest range below it, the loudest and the longest above.
    const float fraction = std::clamp(SafeDiv(low - impulse, low - high, impulse >= high ? 1.0f : 0.0f), 0.0f, 1.0f);
    // With thresholds of 10 and 30 an impulse of 20 gives one half: the volume lies midway between
    // the two and the range is 45 + 22.5 = 67.5.
    return BounceLevel{minVolume - (minVolume - maxVolume) * fraction, kBounceRangeLow + kBounceRangeSpan * fraction};
}

// Shows and sounds an impact to the driver alone. The flash has to come before the sound: both
// wait on the bounce cooldown, and PlayBounceSound starts it anew.
void ClientVehicle::PlayImpactFeedback(const Vector3d& impulse, const Vector3d& at)
{
    if (!IsPlayersOwnVehicle() || m_driverTime < kSettleSeconds)
        return;
    Vehicle* vehicle = GetVehicle();
    if (m_damageEffects != nullptr && m_bounceCooldown <= kBounceCooldownOpen) {
        // The direction to the strongest ground contact is taken in world axes; ImpactSide sets it
        // against the vehicle's yaw and also copes with the negative angles that atan2 gives.
        const Vector3d toContact = GetContactGroup(true).strongestPoint - vehicle->mPosition;
        const auto angle =
            static_cast<int32_t>(std::lround(std::atan2(toContact.y, toContact.x) * kRadiansToContactUnits));
        const int32_t side = ImpactSide(vehicle->mOrientation.z, angle);
        m_lastImpactSide = side;
        // One row for each damage level, with 0 as filler that is skipped. Levels 0 and 1 light
        // one member, level 2 two, and levels 3 and 4 four; the clamp below keeps other levels
        // inside the table.
        static constexpr uint32_t kLevelGroups[5][4] = {
            {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 4, 8}, {1, 2, 4, 8}};
        for (uint32_t code : kLevelGroups[std::clamp(m_damageLevel, 0, 4)])
            if (code != 0)
                m_damageEffects->LightMember(code, side, 1.0f);
    }
    PlayBounceSound(impulse, at);
}

// Picks one of two sets of sounds by the direction of the blow and scales volume and range by its
// strength.
void ClientVehicle::PlayBounceSound(const Vector3d& impulse, const Vector3d& at)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.IsSoundDisabled() || m_bounceCooldown > kBounceCooldownOpen || m_definition == nullptr)
        return;
    // Started before the sound's name is checked, so a vehicle class without such sounds still has
    // its impact flashes spaced out.
    m_bounceCooldown = kBounceCooldown;
    // Head-on means that the sideways parts together outweigh the vertical one: 3, 4 and 6 count
    // as head-on, since 6 is less than 7. A purely vertical or zero impulse is a bounce.
    const bool headOn = std::fabs(impulse.z) < std::fabs(impulse.x) + std::fabs(impulse.y);
    const ClientVehicleProperties& d = *m_definition;
    const InternedName name = headOn ? d.headonsoundname : d.bouncesoundname;
    const int32_t count = headOn ? d.numheadonsounds : d.numbouncesounds;
    if (name == InternedName("null") || name.Text()[0] == '\0' || count < 1)
        return;
    // Both kinds of sound are scaled between the same two horizontal thresholds, though the
    // strength is the length of the whole impulse.
    const BounceLevel level =
        BounceSoundLevel(LengthOf(impulse), m_collisionTables.horizontalImpulse[2], m_collisionTables.horizontalImpulse[4],
                         headOn ? d.headonsoundminvolume : d.bouncesoundminvolume,
                         headOn ? d.headonsoundmaxvolume : d.bouncesoundmaxvolume);
    // A single sound carries no number, while several are numbered from 01, as in name01.wav to
    // name03.wav for a count of 3. A name too long for the buffer is cut short but still
    // terminated.
    char file[192];
    if (count == 1)
        std::snprintf(file, sizeof file, "%s.wav", name.Text());
    else
        std::snprintf(file, sizeof file, "%s%02d.wav", name.Text(), 1 + platform::Rand() % count);
    m_lastBounceSound = file;
    if (Audio* audio = host.GetAudio())
        audio->Play3D(InternedName(file), kSoundOnce, AudioVector{at.x, at.y, at.z}, level.range, level.volume,
                      kImpactSoundPriority);
}

void ClientVehicle::JoltByDamage(float amount)
{
    OnLandingImpact(amount);
}

// Jolts the vehicle if the player rides in it, in any seat, and the value reaches the class's
// trigger.
void ClientVehicle::OnLandingImpact(float value)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || player == nullptr || player->mParent != vehicle || m_definition == nullptr)
        return;
    if (value < m_definition->jolt_damage_trigger_value)
        return;
    SetJoltCountdown(m_definition->jolt_damage_turbulence_duration);
    // The impulse is purely vertical, so the bounce set is chosen. The cooldown may swallow the
    // sound, but the jolt set above goes ahead regardless.
    PlayBounceSound({0.0f, 0.0f, m_definition->jolt_damage_turbulence}, vehicle->mPosition);
}

void ClientVehicle::CoolDownImpacts(float seconds)
{
    if (m_bounceCooldown > 0.0f)
        m_bounceCooldown = std::max(m_bounceCooldown - seconds, 0.0f);
}

// The clocks advance before the steps that read them: the bounce cooldown before AgeContacts,
// which may play an impact, and the terrain timer before UpdateSurfaceCheck, which may report a
// forbidden surface.
void ClientVehicle::UpdateContactTimers(float seconds)
{
    if (HasStateFlag(kStateHasDriver))
        m_driverTime += seconds;
    m_terrainTimer += seconds;
    CoolDownImpacts(seconds);
    AgeContacts(seconds);
    UpdateSurfaceCheck(seconds);
    UpdateZoneMarkers(seconds);
}

// ---- Surfaces ----

bool ClientVehicle::IsForbiddenMaterial(std::string_view name)
{
    auto has = [&](const char* word) { return name.find(word) != std::string_view::npos; };
    // Pavement by itself is allowed and is forbidden just in company: "pavement_wall" is refused,
    // "pavement_road" is not. The search minds upper and lower case.
    return has("landing_pad") || has("roof") || (has("pavement") && (has("dropship_pad") || has("wall")));
}

// Tells the server once when the driver stands on a forbidden material, and takes it back on any
// other material or none. The flag remembers that a report is open.
void ClientVehicle::OnSurfaceMaterial(const char* name)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || player == nullptr)
        return;
    if (name != nullptr && IsForbiddenMaterial(name)) {
        if (!HasDriveFlag(kDriveInvalidTerrainReported) && vehicle->IsDriver(player) &&
            m_terrainTimer >= kInvalidTerrainSeconds) {
            if (VlComm* comm = ClientObjectHost::Get().GetComm())
                comm->SendVehicleOnInvalidTerrain(player->GetGuid(), vehicle->GetGuid(), true);
            SetOwnDriveFlags(kDriveInvalidTerrainReported, true);
        }
        // Leaves without withdrawing even when nothing was sent. If the timer was still short, a
        // later probe of the same surface tries again.
        return;
    }
    WithdrawInvalidTerrain();
}

// Does nothing unless a report is open, so callers may call it freely. The player has to be in the
// vehicle but need no longer be its driver.
void ClientVehicle::WithdrawInvalidTerrain()
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || player == nullptr || !HasDriveFlag(kDriveInvalidTerrainReported) ||
        player->mParent != vehicle)
        return;
    if (VlComm* comm = ClientObjectHost::Get().GetComm())
        comm->SendVehicleOnInvalidTerrain(player->GetGuid(), vehicle->GetGuid(), false);
    SetOwnDriveFlags(kDriveInvalidTerrainReported, false);
}

void ClientVehicle::ProcessContacts(int count, int /*step*/)
{
    // A count of 0 means that the vehicle touches nothing, so it cannot be standing on the surface
    // it was reported for.
    ClientGameObject::ProcessContacts();
    if (count == 0)
        WithdrawInvalidTerrain();
}

// ---- Dirt ----

void ClientVehicle::UpdateDirtEffects(float speed, const char* emitter)
{
    // Runs on terrain contacts and acts for the two rear emitters by their exact names; other
    // parts and hover vehicles raise no dirt here.
    EffectHardpointSet* effects = m_hardpoints.get();
    if (effects == nullptr || emitter == nullptr || IsKindOf(kGameObjectTypeHoverVehicle))
        return;
    const uint32_t* kinds = nullptr;
    if (std::strcmp(emitter, "rearleftdirt") == 0)
        kinds = kLeftDirtKinds;
    else if (std::strcmp(emitter, "rearrightdirt") == 0)
        kinds = kRightDirtKinds;
    if (kinds == nullptr)
        return;
    Vehicle* vehicle = GetVehicle();
    const bool held = HasDriveFlag(kDriveForward) || HasDriveFlag(kDriveCruise);
    // While the throttle is still on its way to its target the wheels count as fast, so dirt flies
    // as the vehicle pulls away. Afterwards the contact speed decides.
    const float effective = held && m_currentThrottle != m_targetThrottle ? kDirtHeldSpeed : speed;
    // Braking at low forward speed counts as slow whatever the contact speed, so the brake test
    // stands apart from the other.
    const bool slow = (vehicle != nullptr && vehicle->mBrake && m_forwardSpeed < kDirtSlowForward) ||
                      effective <= kDirtFastSpeed;
    if (slow) {
        for (int i = 0; i < 3; ++i)
            effects->StopEffect(kinds[i], kDirtFade);
        return;
    }
    // Fast but without drive, the effects are left as they are: one already running goes on until
    // the vehicle is slow.
    if (!held)
        return;
    // -1 matches none of the kinds, so on water, man-made ground or nothing the loop below stops
    // all three.
    int started = -1;
    switch (GetSurfaceKind()) {
    case kSurfaceSnow:
        started = 2;
        break;
    case kSurfaceGrass:
        started = 1;
        break;
    case kSurfaceGround:
        started = 0;
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) {
        if (i == started)
            effects->StartEffect(kinds[i], kDirtFade);
        else
            effects->StopEffect(kinds[i], kDirtFade);
    }
}

// Being in water comes first, then a ray if one is armed, then the result of the last ray. Callers
// between two rays therefore get the stored kind and cost no trace.
int32_t ClientVehicle::GetSurfaceKind()
{
    int32_t kind = m_surfaceKind;
    if (HasStateFlag(kStateInWater)) {
        kind = kSurfaceWater;
    } else if (HasDriveFlag(kDriveTerrainRayArmed)) {
        // Disarmed as it is used, so one arming by UpdateSurfaceCheck pays for one probe.
        SetOwnDriveFlags(kDriveTerrainRayArmed, false);
        kind = m_surfaceKind = ProbeSurfaceBelow();
    } else if (!IsPlayersOwnVehicle()) {
        // Only the player's own vehicle traces rays; another raises its dust by the terrain under it.
        GameObject* generic = GetGameObject();
        kind = generic != nullptr ? TerrainSurfaceKind(TerrainSurfaceNameAt(generic->mPosition).Text())
                                  : kSurfaceNone;
    }
    // The forbidden mark dates from the last probe. Water overrides it, since a vehicle in water
    // is off the surface it was reported for.
    if (!m_surfaceForbidden || kind == kSurfaceWater)
        WithdrawInvalidTerrain();
    return kind;
}

int32_t ClientVehicle::TerrainSurfaceKind(std::string_view name)
{
    auto has = [&](const char* word) { return name.find(word) != std::string_view::npos; };
    // Grass is tested first, so a name with both "grass" and "snow" counts as grass. Names that
    // match nothing, "null" among them, end as plain ground.
    if (has("grass"))
        return kSurfaceGrass;
    // This name has to match as a whole with case ignored, while the other words may stand
    // anywhere in the name. The lengths are compared first, because std::equal is given no end for
    // the second text.
    const bool arcticDirt = name.size() == std::strlen(kProbeArcticDirt) &&
                            std::equal(name.begin(), name.end(), kProbeArcticDirt, [](char a, char b) {
                                return std::tolower(static_cast<unsigned char>(a)) == b;
                            });
    if (arcticDirt || has("ice") || has("snow"))
        return kSurfaceSnow;
    return kSurfaceGround;
}

InternedName ClientVehicle::TerrainSurfaceNameAt(const Vector3d& point)
{
    TerrainSurfaces& surfaces = TerrainSurfaces::Instance();
    int32_t kind = 0;
    // The map is asked at the nearest whole unit: 12.6 looks at 13.
    const auto x = static_cast<int32_t>(std::lround(point.x));
    const auto y = static_cast<int32_t>(std::lround(point.y));
    const uint8_t* cell = surfaces.SurfaceAt(x, y, kind);
    // The cell's first byte counts the map's surface names from 1; 0 is none.
    return cell != nullptr && cell[0] > 0 ? surfaces.GetName(cell[0] - 1) : InternedName("null");
}

int32_t ClientVehicle::ProbeSurfaceBelow()
{
    // Cleared before anything can fail, so a probe that hits nothing leaves no forbidden mark from
    // an earlier one.
    m_surfaceForbidden = false;
    GameObject* generic = GetGameObject();
    WorldEngine* world = ClientObjectHost::Get().GetWorldEngine();
    if (generic == nullptr || world == nullptr)
        return kSurfaceNone;
    const Vector3d at = generic->mPosition;
    const Vector3d from{at.x, at.y, at.z + kProbeAbove};
    WorldRayHit hit;
    // The second, longer ray is traced only when the short one misses; if both miss, the vehicle
    // stands on nothing near.
    if (!world->RaytraceHit(from, {at.x, at.y, at.z - kProbeNear}, generic->GetGuid(), kProbeRayFlags, hit) &&
        !world->RaytraceHit(from, {at.x, at.y, at.z - kProbeFar}, generic->GetGuid(), kProbeRayFlags, hit))
        return kSurfaceNone;
    switch (hit.surfaceType) {
    case kProbeTerrainType:
        // On terrain the kind comes from the surface map under the vehicle, not from the material
        // the ray hit.
        return TerrainSurfaceKind(TerrainSurfaceNameAt(at).Text());
    case kProbeBuildingType: {
        const InternedName name = hit.material != nullptr ? world->GetMaterialName(hit.material) : InternedName("null");
        // Forbidden materials are looked for on buildings alone. The mark is set here for
        // GetSurfaceKind, which would otherwise withdraw the report that OnSurfaceMaterial may
        // just have made.
        m_surfaceForbidden = IsForbiddenMaterial(name.Text());
        OnSurfaceMaterial(name.Text());
        return kSurfaceManMade;
    }
    case kProbeTreeType:
        return kSurfaceGround;
    case kProbeWaterType:
        return kSurfaceWater;
    default:
        return kSurfaceNone;
    }
}

void ClientVehicle::UpdateSurfaceCheck(float seconds)
{
    if (!IsPlayersOwnVehicle()) {
        // Held at 0, so the first update after the player takes the wheel traces at once instead
        // of waiting out an interval.
        m_surfaceRayTimer = 0.0f;
        return;
    }
    m_surfaceRayTimer -= seconds;
    if (m_surfaceRayTimer > 0.0f)
        return;
    m_surfaceRayTimer = kProbeInterval;
    SetOwnDriveFlags(kDriveTerrainRayArmed, true);
    // Called for its effect, with the result unused: it takes the armed ray and stores the kind.
    // In water the ray stays armed until the vehicle is out.
    GetSurfaceKind();
}

// Sets friction and slip for a contact of a "dirt" part and returns true when it has done so. On
// false the values stay as they were passed in.
bool ClientVehicle::GetSurfaceContact(InternedName cookie, const Vector3d& normal, float& primaryFriction,
                                      float& secondaryFriction, float& primarySlip, float& secondarySlip)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || GetBehavior() == nullptr || generic->mController == nullptr ||
        !Contains(cookie.Text(), "dirt"))
        return false;
    // A vehicle driven elsewhere gets high friction in both directions; its slip values are left
    // alone.
    if (!IsLocallyControlled()) {
        primaryFriction = 100.0f;
        secondaryFriction = 100.0f;
        return true;
    }
    const Vector3d axis = GetForwardAxis();
    const float along = normal.x * axis.x + normal.y * axis.y + normal.z * axis.z;
    // Passes just for a nearly upright surface alongside the vehicle: 0.17365 is the sine of 10
    // degrees, so the normal lies within 10 degrees of square to the forward axis. There friction
    // drops to 0 and the vehicle slides along.
    if (std::fabs(normal.z) > 0.05f || std::fabs(along) > 0.17365f)
        return false;
    primaryFriction = 0.0f;
    secondaryFriction = 0.0f;
    primarySlip = 100.0f;
    secondarySlip = 100.0f;
    int32_t roll = generic->mOrientation.x & (kContactFullTurn - 1);
    if (roll >= kContactFullTurn / 2)
        roll -= kContactFullTurn;
    // 2048 units are 45 degrees, so a vehicle leaning further than that gets some secondary
    // friction back.
    if (std::abs(roll) >= 2049)
        secondaryFriction = 10.0f;
    return true;
}

// ---- Water ----

bool ClientVehicle::GetZoneOptions(bool& first, bool& second)
{
    first = WantsWater();
    second = true;
    return true;
}

bool ClientVehicle::GetFloatingWaterOffset(float& offset)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    // Returning false leaves the offset untouched; the class has to ask for floating at its
    // greatest drag depth.
    if (m_definition == nullptr || properties == nullptr || !m_definition->water_floatsatmaxdragdepth)
        return false;
    offset = properties->water_maxdragdepth;
    return true;
}

// Adds a square patch for each wet cell under the box to the list, which is not emptied first.
void ClientVehicle::GetWaterPatches(const Vector3d& minimum, const Vector3d& maximum,
                                    std::vector<WaterPatch>& patches)
{
    const WaterHeightManager& water = WaterHeightManager::Instance();
    const auto cell = static_cast<float>(water.GetCellSize());
    // Written as negated comparisons so that values that are not numbers, which fail any
    // comparison, are turned away too.
    if (!(cell > 0.0f) || !(minimum.x <= maximum.x && minimum.y <= maximum.y))
        return;
    // Each wet cell that the box touches, asked at its centre.
    const auto first = [cell](float value) { return static_cast<int32_t>(std::floor(value / cell)); };
    const int32_t columns = std::min(first(maximum.x) - first(minimum.x) + 1, kMaxWaterCellsPerSide);
    const int32_t rows = std::min(first(maximum.y) - first(minimum.y) + 1, kMaxWaterCellsPerSide);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            const float x = static_cast<float>(first(minimum.x) + column) * cell;
            const float y = static_cast<float>(first(minimum.y) + row) * cell;
            float height = 0.0f;
            bool second = false;
            if (water.GetWaterInfoAt(x + 0.5f * cell, y + 0.5f * cell, height, second))
                patches.push_back({x, y, x + cell, y + cell, height});
        }
}

// Gives the share of speed left at a depth, falling evenly from 1 to the class's lowest share.
// With a drag depth of 2 and a share of 0.4, depth 1 leaves 1 - 0.5 * 0.6 = 0.7.
float ClientVehicle::WaterFactorAtDepth(float depth)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr || depth <= 0.0f)
        return 1.0f;
    const float keep = properties->water_maxspeedpercentage;
    const float factor = 1.0f - SafeDiv(depth, properties->water_maxdragdepth, 1.0f) * (1.0f - keep);
    if (factor > keep)
        return factor;
    // From here the vehicle is at or past its drag depth. It goes on at the lowest share, or stops
    // if its class says so, while underwater time is left; a negative lifespan means no limit.
    if (m_underwaterTimeLeft > 0.0f || properties->water_underwaterlifespan < 0.0f)
        return properties->water_disableatmaxdepth ? 0.0f : keep;
    // The state is set once and guards the chat line, which would otherwise be printed at each
    // call. It is set for any vehicle, but the line is for the player's own.
    if (!HasStateFlag(kStateDisabledByWater)) {
        SetStateFlag(kStateDisabledByWater, true);
        if (IsPlayersOwnVehicle())
            ClientObjectHost::Get().PrintToChat("@VehicleIsDisabledDueToWater");
    }
    return 0.0f;
}

float ClientVehicle::GetWaterFactor()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return 1.0f;
    float surface = -1.0f;
    bool second = false;
    if (!WaterHeightManager::Instance().GetWaterInfoAt(generic->mPosition.x, generic->mPosition.y, surface, second))
        return 1.0f;
    // Above the surface the depth is negative, which leaves full speed.
    return WaterFactorAtDepth(surface - generic->mPosition.z);
}

// Sets the underwater time to a share of the class's lifespan: 0.25 of 20 seconds leaves 5. The
// gauge is refreshed at once with no time passed.
void ClientVehicle::StartUnderwaterTimer(float fraction, bool countingDown)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr)
        return;
    float lifespan = properties->water_underwaterlifespan;
    // A class without a limit still gets 3 seconds when it has no power. With power the time left
    // stays negative for a positive fraction, which WaterFactorAtDepth allows for by testing the
    // lifespan.
    if (lifespan < 0.0f && !vehicle->IsPowered())
        lifespan = 3.0f;
    m_underwaterTimeLeft = lifespan * fraction;
    SetStateFlag(kStateUnderwaterTimer, countingDown);
    UpdateUnderwaterGauge(0.0f, lifespan, properties->water_underwaterlifespanrecovery, true);
}

// ---- Special contacts ----

bool ClientVehicle::StartPathTravel(const Vector3d& /*point*/, int32_t kind)
{
    // Returns true just for an open warpgate. A barrier instead leaves its place, angles and
    // effect in the transport members and returns false. An empty driver's seat is allowed,
    // another player's is not, and nothing starts while the vehicle drives itself out.
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || HasStateFlag(kStateAutoDriveOut))
        return false;
    GameObject* driver = vehicle->GetDriver();
    if (driver != nullptr && driver != ClientObjectHost::Get().GetPlayerObject())
        return false;
    GameObjectManager* manager = vehicle->mManager;
    if (manager == nullptr)
        return false;
    if (kind == kPathKindWarpgate) {
        GameObject* gate = manager->FindNearestObject(vehicle->mPosition, kGameObjectTypeWarpgate);
        auto* warpgate = gate != nullptr ? dynamic_cast<ClientWarpgate*>(gate->mClientObject) : nullptr;
        return warpgate != nullptr && !warpgate->IsBlocking();
    }
    // The cooldown has to be below 0; at exactly 0 it still blocks.
    if (m_transportCooldown >= 0.0f)
        return false;
    // The nearest building that has barriers, though a plainer one may stand nearer.
    std::vector<GameObject*> buildings;
    manager->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
    ClientBuilding* barriers = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (GameObject* building : buildings) {
        auto* client = building != nullptr ? dynamic_cast<ClientBuilding*>(building->mClientObject) : nullptr;
        if (client == nullptr || client->GetBarriers().empty())
            continue;
        const Vector3d d = building->mPosition - vehicle->mPosition;
        const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
        // Squares serve for comparing distances. At equal distance the building found first is
        // kept.
        if (distanceSquared < nearest) {
            nearest = distanceSquared;
            barriers = client;
        }
    }
    Vector3d position;
    EulerAngles16 angles;
    InternedName effect("");
    if (barriers != nullptr && barriers->FindNearestBarrier(vehicle->mPosition, position, angles, effect)) {
        m_transportPosition = position;
        m_transportAngles = angles;
        // A quarter turn on from the barrier's own heading.
        m_transportAngles.z += 4096;
        m_transportEffect = effect;
        // Set after the values it announces. The flag, not the return value, tells that a
        // transport is waiting.
        SetStateFlag(kStateTransportEffectPending, true);
    }
    return false;
}
