// A computer-controlled character: an avatar that its bot state steps once per update, that draws a random
// armour and weapon from its class definition and whose trigger the client's bot pulls.
#pragma once

#include "game_engine/core/Quaternion.h"
#include "game_objects/model/Avatar.h"

#include <array>
#include <cstdint>

class AvatarBot : public Avatar {
public:
    // The numbered keys run from 0 to this.
    static constexpr int32_t kLastNumberedBotKey = 31;

    AvatarBot(AvatarProperties* properties, uint16_t guid);
    ~AvatarBot() override;

    // True for 0, 1 and 44.
    bool IsKindOf(GameObjectTypeId type) const override;
    // A held weapon starts or stops firing; anything else in hand is left alone.
    void SetTriggerPulled(bool pulled) override;

    // One step of the bot logic: the mode cleared, the orientation level and the motion stopped.
    void StepBot();
    // One of the class's raw "bot_weapon" / "bot_armor" values and "bot_weapon0" .. "bot_weapon31" (or
    // "bot_armor0" ..), each whole value one candidate, drawn from the process-wide generator; "null"
    // when the class has none.
    InternedName PickBotWeapon() const;
    InternedName PickBotArmor() const;

    void SetBotValue(int32_t value) { mBotValue = value; }
    int32_t GetBotValue() const { return mBotValue; }

    bool mBotMode = false;
    Quaternion mBotOrientation{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<int32_t, 3> mBotMotion{};
    int32_t mBotValue = 0;

private:
    InternedName PickBotValue(const char* baseKey) const;
};
