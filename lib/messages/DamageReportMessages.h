// The server's reports of fighting and its effects: aggravated damage, hit and heal feedback, the kill
// display, the health of targeted objects and effects to play in the world.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Type 107: damage that an object suffers over time.
class AggravatedDamageMessage : public GameMessage {
public:
    AggravatedDamageMessage();
    AggravatedDamageMessage(uint16_t guid, int32_t damage);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetDamage() const { return m_damage; }

private:
    uint16_t m_guid = 0;
    int32_t m_damage = 0;
};

// One party of a damage feedback line, given by guid, by name or else by class. A party with both flags set
// is given by its guid.
struct DamageFeedbackParty {
    bool isGuid = false;
    bool isName = false;
    std::u16string name;
    int32_t classCode = 0;
    uint16_t guid = 0;
};

// Type 123: one chat line about a hit or a heal that concerns the player.
class DamageFeedbackMessage : public GameMessage {
public:
    DamageFeedbackMessage();
    DamageFeedbackMessage(int32_t kind, const DamageFeedbackParty& source, const DamageFeedbackParty& target,
                          int32_t resource, int32_t amount, int32_t action);

    void Pack() override;
    void Unpack() override;

    int32_t GetKind() const { return m_kind; }
    const DamageFeedbackParty& GetSource() const { return m_source; }
    const DamageFeedbackParty& GetTarget() const { return m_target; }
    // 0 health, 1 armour, 2 shield, 3 falling.
    int32_t GetResource() const { return m_resource; }
    int32_t GetAmount() const { return m_amount; }
    // 0 damaged, 1 healed, 2 repaired, 3 revived.
    int32_t GetAction() const { return m_action; }

private:
    int32_t m_kind = 0;
    DamageFeedbackParty m_source;
    DamageFeedbackParty m_target;
    int32_t m_resource = 0;
    int32_t m_amount = 0;
    int32_t m_action = 0;
};

// The killer or the victim of a kill display line.
struct DestroyDisplayParty {
    std::u16string name;
    int32_t characterId = 0;
    // 0 to 2, -1 for none.
    int32_t empire = -1;
    // The name is shown without its empire colour.
    bool uncoloured = false;
};

// Type 129: one line of the kill display.
class DestroyDisplayMessage : public GameMessage {
public:
    DestroyDisplayMessage();
    DestroyDisplayMessage(const DestroyDisplayParty& killer, uint16_t killerClass, uint16_t weaponClass,
                          const DestroyDisplayParty& victim);

    // The header only.
    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const DestroyDisplayParty& GetKiller() const { return m_killer; }
    const DestroyDisplayParty& GetVictim() const { return m_victim; }
    uint16_t GetKillerClass() const { return m_killerClass; }
    uint16_t GetWeaponClass() const { return m_weaponClass; }

private:
    DestroyDisplayParty m_killer;
    DestroyDisplayParty m_victim;
    uint16_t m_killerClass = 0;
    uint16_t m_weaponClass = 0;
};

// One targeted object and its health as a fraction from 0 to 1.
struct TargetingEntry {
    uint16_t guid = 0;
    float health = 0.0f;
};

// Type 78: the health of the objects the player looks or aims at.
class TargetingInfoMessage : public GameMessage {
public:
    // The count travels in 8 bits; the writer sends no more entries than it announces.
    static constexpr size_t kMaxTargets = 255;

    TargetingInfoMessage();
    explicit TargetingInfoMessage(std::vector<TargetingEntry> targets);

    void Pack() override;
    void Unpack() override;

    const std::vector<TargetingEntry>& GetTargets() const { return m_targets; }

private:
    std::vector<TargetingEntry> m_targets;
};

// Type 79: an effect to play on an object or at a place, or one of an object's package effects to fade.
class TriggerEffectMessage : public GameMessage {
public:
    static constexpr size_t kMaxEffectName = 31;

    TriggerEffectMessage();
    // The name is cut to kMaxEffectName characters. Position and angles travel only when guid is 0, the fade
    // fields only for a package effect.
    TriggerEffectMessage(uint16_t guid, std::string_view effectName, const MessageVector& position,
                         const MessageAngles& angles, bool packageEffect, bool fadeIn, uint32_t fadeTime);

    void Pack() override;
    // A name announcing more characters than remain keeps the text the field had.
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    const std::string& GetEffectName() const { return m_effectName; }
    const MessageVector& GetPosition() const { return m_position; }
    const MessageAngles& GetAngles() const { return m_angles; }
    bool GetPackageEffect() const { return m_packageEffect; }
    bool GetFadeIn() const { return m_fadeIn; }
    uint32_t GetFadeTime() const { return m_fadeTime; }

private:
    uint16_t m_guid = 0;
    std::string m_effectName;
    MessageVector m_position;
    MessageAngles m_angles{};
    bool m_packageEffect = false;
    bool m_fadeIn = false;
    uint32_t m_fadeTime = 0;
};
