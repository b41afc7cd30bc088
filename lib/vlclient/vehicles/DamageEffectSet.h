// A vehicle's damage effects: four groups of looping effects of its package ("damage1a" .. "damage1d",
// "damage2a" .., "damage3a" .., and the single "damage4a") that the vehicle lights as its health falls.
#pragma once

#include "vlclient/vehicles/DamageEffectGroup.h"

#include <array>
#include <cstdint>
#include <memory>

struct EngineHandle;

// Groups are addressed by the codes 1, 2, 4 and 8 (groups 1 to 4); other codes do nothing. A set built
// without a package has no groups, and every operation on it does nothing.
class DamageEffectSet {
public:
    explicit DamageEffectSet(EngineHandle* package);
    DamageEffectSet(const DamageEffectSet&) = delete;
    DamageEffectSet& operator=(const DamageEffectSet&) = delete;

    // Visible: shows again what hiding faded out, then ages and flickers the groups. Not visible: fades every
    // lit member out once (they stay lit, to come back when the vehicle is seen again).
    void Update(float seconds, bool visible);
    void StartFlicker(uint32_t code, float interval, float jitter);
    void StopFlicker(uint32_t code);
    // See DamageEffectGroup; each answers whether it faded an effect.
    bool HoldMember(uint32_t code, int32_t member);
    bool ReleaseMember(uint32_t code, int32_t member);
    bool LightMember(uint32_t code, int32_t member, float onTime);
    // Stops every group's flicker and turns every lit member off.
    void StopAll();

    bool IsBuilt() const { return (m_flags & kBuilt) != 0; }
    bool IsHidden() const { return (m_flags & kHidden) != 0; }
    bool IsGroupAvailable(uint32_t code) const;
    // The group of the code, or null (unknown code, or no package).
    const DamageEffectGroup* GetGroup(uint32_t code) const;

private:
    static constexpr uint32_t kBuilt = 0x20;
    static constexpr uint32_t kHidden = 0x40;
    static int GroupSlot(uint32_t code);
    DamageEffectGroup* AvailableGroup(uint32_t code);

    std::unique_ptr<std::array<DamageEffectGroup, 4>> m_groups;
    uint32_t m_flags = 0;
};
