// Proximity registration, the proximity manager and its probes.
#include "game_objects/model/Proximity.h"

#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackMessage.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ProximityServices.h"
#include "utils/RandomFloat01.h"

namespace {

// Finds avatars and vehicles near and in sight of turrets and motion sensors. RegisterProximity
// gives a sphere pack its type flags; the manager hears of packs with turret or sensor flags and
// keeps a probe for each, by id. A probe searches the range around its pack, takes up one
// candidate at a time in Consider, and turns the ray answers into contact messages to its own
// pack. The services pointer must be set before a manager is built, because the constructor
// registers once and does not try again.
ProximityServices* g_services = nullptr;

// The registration of the manager: global messages about turret and sensor packs.
constexpr int32_t kManagerMode = 6;
// The probe's constructor picks its radius by these same three flags; a flag added here alone
// would yield probes that stay unregistered.
constexpr uint32_t kManagerFilter =
    kProximityMotionSensor | kProximitySpitfireTurret | kProximityMannedTurret;
constexpr int32_t kManagerGroup = 512;
// The registration of a probe: messages about avatars and vehicles around its own pack.
constexpr int32_t kProbeMode = 9;
// Turrets that are vehicles carry kProximityVehicle too, so they pass this filter and Consider has
// to turn them away.
constexpr uint32_t kProbeFilter = kProximityAvatar | kProximityVehicle;
constexpr int32_t kProbeGroup = 256;
constexpr int32_t kRangeSearchKind = 3;
constexpr int32_t kRangeSearchMode = 2;
constexpr float kTurretRange = 110.0f;
constexpr float kSensorRange = 50.0f;
// The ray from 4 units above the turret to 0.3 above the candidate.
const Vector3d kRayStart{0.0f, 0.0f, 4.0f};
const Vector3d kRayEnd{0.0f, 0.0f, 0.3f};
constexpr int32_t kRayPriority = 1;
constexpr int32_t kRayFlags = 7;
// Ray answers after a success before a run of failures ends the contact.
constexpr int32_t kRayFailuresAllowed = 3;

} // namespace

ProximityServices* ProximityServices::Get()
{
    return g_services;
}

// Takes no ownership. Listeners fetch the pointer anew at each use, so a release goes to the
// services installed at that moment.
void ProximityServices::Set(ProximityServices* services)
{
    g_services = services;
}

// The type code picks the base flags, and the class name refines only kGameObjectTypeVehicle. A
// manned turret of empire 1 gets 0x2 | 0x8 | 0x8000 | 0x20 = 0x802A.
uint32_t ProximityFlags(int32_t typeCode, int32_t empire, InternedName className, bool extra)
{
    static const InternedName kMannedTurret("manned_turret");
    static const InternedName kSpitfireTurret("spitfire_turret");
    static const InternedName kAms("ams");
    uint32_t flags = 0;
    switch (typeCode) {
    case kGameObjectTypeAvatar:
    case kGameObjectTypeAvatarBot:
        flags = kProximityAvatar;
        break;
    case kGameObjectTypeVehicle:
        flags = kProximityVehicle;
        if (className == kMannedTurret)
            flags |= kProximityTurret | kProximityMannedTurret;
        else if (className == kSpitfireTurret)
            flags |= kProximityTurret | kProximitySpitfireTurret;
        else if (className == kAms)
            flags |= kProximityAms;
        break;
    case kGameObjectTypeFlightVehicle:
    case kGameObjectTypeHoverVehicle:
        flags = kProximityVehicle | kProximityFlying;
        break;
    case kGameObjectTypeMapObject:
    case kGameObjectTypeTerminal:
    case kGameObjectTypeCaptureTerminal:
    case kGameObjectTypeVehicleTerminal:
    case kGameObjectTypeVehicleCreationPad:
    case kGameObjectTypeOrderTerminal:
    case kGameObjectTypeGeneratorBase:
    case kGameObjectTypeDoorLock:
    case kGameObjectTypeMainTerminal:
    case kGameObjectTypeOrbitalShuttlePad:
    case kGameObjectTypeAnimatedBarrier:
    case kGameObjectTypeSpawnPoint:
    case kGameObjectTypeCertificationTerminal:
        flags = kProximityPlaced;
        break;
    case kGameObjectTypeSpawnTube:
        flags = 0x300010;
        break;
    case kGameObjectTypeDoor:
        flags = kProximityDoor | kProximityPlaced;
        break;
    case kGameObjectTypeProjectile:
        flags = kProximityProjectile;
        break;
    case kGameObjectTypeMedicalTerminal:
        flags = 0x340010;
        break;
    case kGameObjectTypeWarpgate:
        flags = kProximityWarpgate | kProximityPlaced;
        break;
    case kGameObjectTypeBoomer:
    case kGameObjectTypeHeMine:
        flags = kProximityMine;
        break;
    case kGameObjectTypeMotionAlarmSensor:
        flags = kProximityMotionSensor;
        break;
    case kGameObjectTypeWarpZone:
        flags = kProximityWarpZone | kProximityPlaced;
        break;
    case kGameObjectTypeResourceSilo:
        flags = 0x200010;
        break;
    default:
        break;
    }
    if (extra)
        flags |= kProximityExtra;
    // Tested before the empire is added, so that an empire alone never makes an unlisted type
    // register; the extra flag alone does.
    if (flags == 0)
        return 0;
    // Indexed by empire, and not in numeric order: 0 gives 0x40, 1 gives 0x20 and 2 gives 0x80.
    // Any other empire adds no bit.
    static const uint32_t kEmpireBits[] = {kProximityEmpire0, kProximityEmpire1, kProximityEmpire2};
    if (empire >= 0 && empire <= 2)
        flags |= kEmpireBits[empire];
    return flags;
}

bool RegisterProximity(EngineHandle* spherePack, int32_t typeCode, int32_t empire, InternedName className,
                       bool extra, SpherePackListener* listener)
{
    const uint32_t flags = ProximityFlags(typeCode, empire, className, extra);
    ProximityServices* services = ProximityServices::Get();
    if (flags == 0 || services == nullptr)
        return false;
    return services->SetSpherePackListener(spherePack, listener, 0, 0, flags);
}

ProximityProbe::ProximityProbe(const SpherePackContext& record) : mId(record.guid), mSpherePack(record.handle)
{
    const uint32_t flags = record.listenerTypeFlags;
    float radius = 0.0f;
    if ((flags & (kProximityMannedTurret | kProximitySpitfireTurret)) != 0)
        radius = kTurretRange;
    else if ((flags & kProximityMotionSensor) != 0)
        radius = kSensorRange;
    ProximityServices* services = ProximityServices::Get();
    // The radius is 0 or one of the two constants, so an exact comparison is enough. Returning
    // here leaves mRegistered false, and the destructor then releases nothing.
    if (radius == 0.0f || services == nullptr)
        return;
    services->SetSpherePackListener(this, kProbeMode, kProbeFilter, kProbeGroup, mSpherePack);
    services->SetListenerRangeSearch(this, kRangeSearchKind, radius, kRangeSearchMode, nullptr);
    mRegistered = true;
}

ProximityProbe::~ProximityProbe()
{
    if (ProximityServices* services = ProximityServices::Get(); mRegistered && services != nullptr)
        services->ReleaseSpherePackListener(this);
}

void ProximityProbe::OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                                         const int32_t (&words)[kWordCount])
{
    ProximityServices* services = ProximityServices::Get();
    if (services == nullptr)
        return;
    switch (kind) {
    case kSpherePackEntered:
        if (context != nullptr)
            Consider(*context);
        break;
    case kSpherePackTimer:
        // The timer brings only an id, so the record is looked up again; a pack that has gone in
        // the meantime is dropped.
        if (const SpherePackContext* record = services->GetSpherePackFromGuid(words[0]))
            Consider(*record);
        break;
    case kSpherePackLeft:
    case kSpherePackGone:
        if (mCandidate != nullptr && words[0] == mCandidateId)
            EndContact();
        break;
    case kLineOfSightClear:
        if (mCandidate != nullptr) {
            services->SpherePackSendMessage(mSpherePack, kProximityContactGained, mCandidateId);
            mRayCountdown = 0;
        }
        break;
    case kLineOfSightBlocked:
        // The count is compared before it is raised. After a clear answer it runs 0, 1, 2, 3, so
        // three blocked answers in a row are borne and the fourth ends the contact. A fresh
        // candidate starts at 3, so a blocked first answer ends it at once and frees the probe.
        if (mCandidate != nullptr && mRayCountdown++ == kRayFailuresAllowed)
            EndContact();
        break;
    default:
        break;
    }
}

void ProximityProbe::Consider(const SpherePackContext& record)
{
    // While one candidate is held, another pack waits on a timer and is then considered again. The
    // probe's own pack and turrets take the same path but are never taken up.
    if (mCandidate != nullptr || record.guid == mId || (record.listenerTypeFlags & kProximityTurret) != 0) {
        if (record.handle != nullptr)
            ScheduleRecheck(record.guid);
        return;
    }
    if (record.handle == nullptr)
        return;
    mCandidate = record.handle;
    mCandidateId = record.guid;
    // The services are not tested here or in ScheduleRecheck, so callers must have checked them,
    // as OnSpherePackMessage and EndContact do.
    ProximityServices::Get()->BeginRaytrace(this, mCandidate, kRayStart, kRayEnd, kRayPriority, kRayFlags);
    mRayCountdown = kRayFailuresAllowed;
}

// The random part keeps probes from re-checking in step; a draw of 0.5 gives 0.65 seconds.
void ProximityProbe::ScheduleRecheck(int32_t id)
{
    // A full timer table drops the re-check.
    ProximityServices::Get()->SetSpherePackTimer(this, id, 0.4f + 0.5f * RandomFloat01());
}

void ProximityProbe::EndContact()
{
    ProximityServices* services = ProximityServices::Get();
    if (mCandidate == nullptr || services == nullptr)
        return;
    services->SpherePackSendMessage(mSpherePack, kProximityContactLost, mCandidateId);
    services->EndRaytrace(this);
    if (services->GetSpherePackFromGuid(mCandidateId) != nullptr)
        ScheduleRecheck(mCandidateId);
    // This alone marks the probe as free; mCandidateId keeps its old value and means nothing while
    // mCandidate is null.
    mCandidate = nullptr;
}

ProximityManager::ProximityManager()
{
    if (ProximityServices* services = ProximityServices::Get())
        services->SetSpherePackListener(this, kManagerMode, kManagerFilter, kManagerGroup, nullptr);
}

ProximityManager::~ProximityManager()
{
    // The probes first: each releases its own registration.
    mProbes.clear();
    if (ProximityServices* services = ProximityServices::Get())
        services->ReleaseSpherePackListener(this);
}

void ProximityManager::OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                                           const int32_t (&words)[kWordCount])
{
    switch (kind) {
    case kSpherePackAppeared:
        // An id that appears again replaces its probe: the new one registers before the old one is
        // destroyed and releases its own registration.
        if (context != nullptr)
            mProbes[context->guid] = std::make_unique<ProximityProbe>(*context);
        break;
    case kSpherePackReleased:
        mProbes.erase(words[0]);
        break;
    case kProximitySystemReset:
        mProbes.clear();
        break;
    default:
        break;
    }
}

// The pointer stays valid until the pack is released or appears again, the system resets, or the
// manager is destroyed.
ProximityProbe* ProximityManager::GetProbe(int32_t id) const
{
    const auto found = mProbes.find(id);
    return found != mProbes.end() ? found->second.get() : nullptr;
}
