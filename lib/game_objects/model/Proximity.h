// Proximity registration: the type flags of each object's sphere pack, the client's one proximity manager,
// and the probes with which turrets and motion sensors find avatars and vehicles in range and in sight.
#pragma once

#include "game_engine/spatial/SpherePackListener.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>

struct EngineHandle;
struct SpherePackContext;

// Sphere-pack type flags.
enum ProximityFlag : uint32_t {
    kProximityAvatar = 0x1,
    kProximityVehicle = 0x2,
    kProximityFlying = 0x4,
    kProximityTurret = 0x8, // never a probe's candidate
    kProximityPlaced = 0x10,
    kProximityEmpire1 = 0x20,
    kProximityEmpire0 = 0x40,
    kProximityEmpire2 = 0x80,
    kProximityProjectile = 0x400,
    kProximityDoor = 0x800,
    kProximityWarpgate = 0x1000,
    kProximityMotionSensor = 0x2000,   // gets a probe of range 50
    kProximitySpitfireTurret = 0x4000, // gets a probe of range 110
    kProximityMannedTurret = 0x8000,   // gets a probe of range 110
    kProximityMine = 0x10000,
    kProximityWarpZone = 0x20000,
    kProximityExtra = 0x80000,
    kProximityAms = 0x400000,
};

// The sphere-pack system's reset message to global listeners, and the messages a probe sends to the
// listeners of its turret's own sphere pack with the candidate's id.
enum ProximityMessage : int32_t {
    kProximitySystemReset = 9,
    kProximityContactGained = 1001,
    kProximityContactLost = 1002,
};

// The type flags for an object's sphere pack: by type code and class name, plus 0x80000 with the extra flag,
// plus the empire's bit when anything is set (0 for nothing).
uint32_t ProximityFlags(int32_t typeCode, int32_t empire, InternedName className, bool extra);
// Gives the sphere pack those flags with the listener as its receiver; false, nothing registered, when the
// flags are 0 or there are no services.
bool RegisterProximity(EngineHandle* spherePack, int32_t typeCode, int32_t empire, InternedName className,
                       bool extra, SpherePackListener* listener);

// Per turret or sensor: a range search around its sphere pack and a line-of-sight ray towards one candidate
// at a time, reporting contact gained and lost to the turret's own sphere pack.
class ProximityProbe : public SpherePackListener {
public:
    // From the record of a sphere pack with turret or sensor flags; any other stays unregistered.
    explicit ProximityProbe(const SpherePackContext& record);
    // Releases the registration.
    ~ProximityProbe() override;
    ProximityProbe(const ProximityProbe&) = delete;
    ProximityProbe& operator=(const ProximityProbe&) = delete;

    void OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                             const int32_t (&words)[kWordCount]) override;
    // Reports the contact lost, stops the ray and schedules the candidate's re-check; nothing without one.
    void EndContact();

    int32_t GetId() const { return mId; }
    EngineHandle* GetCandidate() const { return mCandidate; }
    int32_t GetCandidateId() const { return mCandidateId; }
    bool IsRegistered() const { return mRegistered; }

private:
    // A sphere pack that came into range, or whose re-check is due.
    void Consider(const SpherePackContext& record);
    // Message 8 after 0.4 to 0.9 seconds.
    void ScheduleRecheck(int32_t id);

    int32_t mId;
    EngineHandle* mSpherePack;
    int32_t mRayCountdown = 0;
    EngineHandle* mCandidate = nullptr;
    int32_t mCandidateId = 0;
    bool mRegistered = false;
};

// The client's one listener for turret and sensor sphere packs appearing and going: one probe for each.
class ProximityManager : public SpherePackListener {
public:
    ProximityManager();
    // Releases the registration and destroys the probes still held.
    ~ProximityManager() override;
    ProximityManager(const ProximityManager&) = delete;
    ProximityManager& operator=(const ProximityManager&) = delete;

    void OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                             const int32_t (&words)[kWordCount]) override;

    // The probe for a sphere pack id, or null.
    ProximityProbe* GetProbe(int32_t id) const;
    size_t GetProbeCount() const { return mProbes.size(); }

private:
    std::map<int32_t, std::unique_ptr<ProximityProbe>> mProbes;
};
