// One player in a squad: the squad and slot it sits in, its wing, and what the server reports of it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"

#include <cstdint>

class Squad;

class SquadMember {
public:
    static constexpr float kFullHealth = 100.0f;

    SquadMember() = default;
    // Leaves its squad first.
    virtual ~SquadMember();
    SquadMember(const SquadMember&) = delete;
    SquadMember& operator=(const SquadMember&) = delete;

    virtual void SetId(int32_t characterId) { m_characterId = characterId; }
    virtual int32_t GetId() const { return m_characterId; }
    // Keeps an upper-case copy for NameMatches.
    virtual void SetName(const UIString& name);
    virtual const UIString& GetName() const { return m_name; }
    virtual void SetZone(int32_t zoneId) { m_zoneId = zoneId; }
    virtual int32_t GetZone() const { return m_zoneId; }
    virtual void SetOutfitId(int32_t outfitId) { m_outfitId = outfitId; }
    virtual int32_t GetOutfitId() const { return m_outfitId; }
    virtual void SetPosition(float x, float y, float z) { m_position = {x, y, z}; }
    // A copy of the position, filled through GetPositionInto.
    virtual const Vector3d* GetPosition();
    virtual void GetPositionInto(Vector3d& out) const { out = m_position; }
    // Percentages, 0..100.
    virtual void SetHealth(float health) { m_health = health; }
    virtual float GetHealth() const { return m_health; }
    virtual void SetArmor(float armor) { m_armor = armor; }
    virtual float GetArmor() const { return m_armor; }

    // Leaves the current squad and joins the given one (none: no squad); nothing when unchanged.
    void SetSquad(Squad* squad);
    Squad* GetSquad() const { return m_squad; }
    // In a squad moves the member there (swapping); without one only stores the slot.
    void SetSlot(int32_t slot);
    int32_t GetSlot() const { return m_slot; }
    // In a squad only 0..2 are taken; without one the value is stored unchecked.
    void SetWing(int32_t wing);
    int32_t GetWing() const { return m_wing; }
    bool IsLeader() const { return m_squad != nullptr && m_slot == 0; }
    // The squad's id, 0 without a squad.
    int32_t GetSquadId() const;
    // The name in any ASCII letter case: upper-cased unit by unit (a-z only), then compared unit by unit.
    bool NameMatches(const UIString& name) const;
    // Armour from points: current / maximum as a percentage, 0 for a maximum of 0 or less.
    void SetArmorFraction(float current, float maximum);

    // Only Squad calls these: the squad and slot it keeps the member in, and the wing it resets.
    void SetSquadLink(Squad* squad, int32_t slot);
    void StoreWing(int32_t wing) { m_wing = wing; }

    // The upper-case form NameMatches compares.
    static UIString UpperCase(const UIString& name);

private:
    Squad* m_squad = nullptr;
    int32_t m_slot = 0;
    int32_t m_wing = 0;
    int32_t m_characterId = 0;
    UIString m_name;
    UIString m_upperName;
    int32_t m_zoneId = 0;
    Vector3d m_position{0.0f, 0.0f, 0.0f};
    Vector3d m_positionCopy{0.0f, 0.0f, 0.0f};
    float m_health = kFullHealth;
    float m_armor = kFullHealth;
    int32_t m_outfitId = 0;
};
