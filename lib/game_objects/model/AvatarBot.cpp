// The bot avatar.
#include "game_objects/model/AvatarBot.h"

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/Weapon.h"
#include "platform/sys/Rand.h"

#include <string>
#include <vector>

// Gives an avatar what it needs to be run by the computer. Each step resets the bot's mode,
// orientation and motion, and the trigger is passed on to the weapon in hand. The weapon and
// armour picks share one lookup, which collects the values of a base key and its numbered variants
// from the class definition and draws one at random. Picking only returns a name; it equips
// nothing.
AvatarBot::AvatarBot(AvatarProperties* properties, uint16_t guid) : Avatar(properties, guid)
{
}

AvatarBot::~AvatarBot() = default;

bool AvatarBot::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeAvatarBot || Avatar::IsKindOf(type);
}

void AvatarBot::SetTriggerPulled(bool pulled)
{
    // The type test is what makes the cast below valid, since the hands may hold items that are
    // not weapons.
    if (mHeldObject == nullptr || !mHeldObject->IsKindOf(kGameObjectTypeWeapon))
        return;
    auto* weapon = static_cast<Weapon*>(mHeldObject);
    if (pulled)
        weapon->StartFiring();
    else
        weapon->StopFiring();
}

void AvatarBot::StepBot()
{
    mBotMode = false;
    mBotOrientation = Quaternion{}; // the rotation of the angles (0, 0, 0)
    mBotMotion = {0, 0, 0};
}

InternedName AvatarBot::PickBotWeapon() const
{
    return PickBotValue("bot_weapon");
}

InternedName AvatarBot::PickBotArmor() const
{
    return PickBotValue("bot_armor");
}

InternedName AvatarBot::PickBotValue(const char* baseKey) const
{
    std::vector<InternedName> candidates;
    InternedName value = NullName();
    if (mProperties->GetValue(InternedName(baseKey), value))
        candidates.push_back(value);
    // All 32 numbers are tried, so gaps in the numbering do no harm. With the plain key there are
    // at most 33 candidates, and a value listed under two keys is twice as likely to be drawn.
    for (int32_t i = 0; i <= kLastNumberedBotKey; ++i) {
        // The number has no padding: "bot_weapon" and 7 give "bot_weapon7".
        const std::string key = baseKey + std::to_string(i);
        if (mProperties->GetValue(InternedName(key.c_str()), value))
            candidates.push_back(value);
    }
    // An empty list must leave here, as the remainder below would divide by zero.
    if (candidates.empty())
        return NullName();
    // The remainder keeps the index in range: with 3 candidates, a draw of 7 picks index 1.
    return candidates[static_cast<size_t>(platform::Rand()) % candidates.size()];
}
