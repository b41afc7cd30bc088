// A vehicle's effect hardpoints: the named effects of its effect package grouped into kinds (lights, exhaust,
// smoke, sprays, thrusters, the cloak, the one-shot explosion), switched on and off a whole kind at a time.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"

#include <array>
#include <cstdint>

struct EngineHandle;

// Resolves once, over one effect package, which of a fixed list of effect names the package has. A kind of
// up to four members is available when at least one member exists and every member found runs until
// stopped; switching a kind fades all its members. The package is not owned; a null package leaves every
// kind unavailable and every operation inert.
class EffectHardpointSet {
public:
    // The kind codes callers pass.
    enum Kind : uint32_t {
        kHeadlights = 0x1,
        kTailLights = 0x2,
        kExhaust = 0x4,
        kGlow = 0x8,
        kSmoke = 0x10,
        kContrail = 0x20,
        kWake = 0x40,
        kDirtSpray = 0x80,
        kGrassSpray = 0x100,
        kSnowSpray = 0x200,
        kWaterSpray = 0x400,
        kDirtSprayRear = 0x800,
        kGrassSprayRear = 0x1000,
        kSnowSprayRear = 0x2000,
        kWaterSprayRear = 0x4000,
        kIdle = 0x8000,
        kWarmUp = 0x10000,
        kThrust1 = 0x20000,
        kThrust2 = 0x40000,
        kThrust3 = 0x80000,
        kAfterburner = 0x100000,
        kExplosion = 0x200000,
        kSplashDown = 0x400000,
        kCloak = 0x800000,
    };

    explicit EffectHardpointSet(EngineHandle* package);
    EffectHardpointSet(const EffectHardpointSet&) = delete;
    EffectHardpointSet& operator=(const EffectHardpointSet&) = delete;

    // Fades an available, inactive kind in (every present member); the one-shot kinds trigger their effect
    // when the package has it. Unknown codes do nothing.
    void StartEffect(uint32_t kind, float fadeSeconds);
    // Fades an available, active kind out; true when it was active.
    bool StopEffect(uint32_t kind, float fadeSeconds);
    // Stops every active kind with a fade of 0.2 s, the cloak first.
    void StopAllEffects();
    bool IsEffectActive(uint32_t kind) const;
    // The package's index of the kind's member (0..3), or -1; the cloak answers its one index for any
    // member 0..3.
    int32_t GetMemberIndex(uint32_t kind, int32_t member) const;
    // Fades one member in or out without touching the kind's active flag; a missing member starts or stops
    // the whole kind instead.
    void StartMember(uint32_t kind, int32_t member, float fadeSeconds);
    void StopMember(uint32_t kind, int32_t member, float fadeSeconds);
    // Puts one member (member >= 0) or every present member (member < 0) of the kind at a world place.
    void PlaceEffect(uint32_t kind, const Vector3d& position, const EngineAngles& orientation,
                     int32_t member);

    // Whether the kind was found usable in the package.
    bool IsEffectAvailable(uint32_t kind) const;
    EngineHandle* GetPackage() const { return m_package; }

private:
    static constexpr int kFourMemberKinds = 21;
    static constexpr int kCloakSlot = kFourMemberKinds * 4;
    static constexpr uint8_t kHasExplosion = 0x1;
    static constexpr uint8_t kHasSplashDown = 0x2;

    // Where a kind's flags live: which word, its available bit and active bit, and its first index slot.
    struct KindEntry {
        uint32_t code;
        bool wordB;
        uint32_t availableBit;
        uint32_t activeBit;
        int firstSlot;
        int memberCount;
    };
    static const KindEntry* FindKind(uint32_t kind);
    uint32_t& WordOf(const KindEntry& entry) { return entry.wordB ? m_flagsB : m_flagsA; }
    uint32_t WordOf(const KindEntry& entry) const { return entry.wordB ? m_flagsB : m_flagsA; }
    bool IsAvailable(const KindEntry& entry) const { return (WordOf(entry) & entry.availableBit) != 0; }
    bool IsActive(const KindEntry& entry) const { return (WordOf(entry) & entry.activeBit) != 0; }
    void Resolve();

    uint32_t m_flagsA = 0;
    uint32_t m_flagsB = 0;
    std::array<int32_t, kCloakSlot + 1> m_indices;
    uint8_t m_oneShots = 0;
    EngineHandle* m_package = nullptr;
};
