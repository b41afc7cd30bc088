// The client object of a bot soldier.
#include "vlclient/objects/ClientAvatarBot.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "messages/ActionMessages.h"
#include "platform/sys/Rand.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <cstring>
#include <new>

namespace {

// Upper limit of the holster search in DressAtRandom. Slots the current armour lacks are skipped
// there.
constexpr int32_t kBotHolsterSlots = 6;

// The class's word of the key, "null" without one.
InternedName BotClassWord(const GameObject& object, const char* key)
{
    // The fallback is in place before the lookup, so an object without properties answers "null",
    // the word DressAtRandom reads as no weapon.
    InternedName word("null");
    if (object.mProperties != nullptr)
        object.mProperties->GetValue(InternedName(key), word);
    return word;
}

} // namespace

ClientGameObject* ClientAvatarBot::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    // A failed allocation gives a null pointer instead of an exception, so the caller has to
    // expect null.
    return new (std::nothrow) ClientAvatarBot(generic, record);
}

void ClientAvatarBot::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientAvatar::NotifyObjectChanged(event);
    Avatar* avatar = GetAvatar();
    // Only the event about this very avatar counts, and a connected client leaves both outfit and
    // bot mind alone.
    if (event.id != kEventStateReceivedChanged || avatar == nullptr || event.object != avatar ||
        ClientObjectHost::Get().IsConnected())
        return;
    DressAtRandom();
    avatar->AddBotAIState();
}

void ClientAvatarBot::Update(float seconds)
{
    ClientAvatar::Update(seconds);
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    // Read after the base update, so this frame's movement is kept in x and y and only the height
    // is replaced.
    Vector3d position = generic->mPosition;
    position.z = GetGroundHeight(position, true);
    generic->SetPosition(position);
}

void ClientAvatarBot::DressAtRandom()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    const InternedName armor = BotClassWord(*avatar, "bot_armor");
    avatar->SetSex(platform::Rand() % 2 + 1);
    if (armor == InternedName("heavy")) {
        // Subtypes run from 1 to 3: a remainder of 0 gives 1, a remainder of 2 gives 3. The return
        // below means a heavy bot's "bot_weapon" is not read.
        avatar->SetArmorType(Avatar::kArmorHeavy, platform::Rand() % 3 + 1);
        return;
    }
    // Standard issue also serves any word not matched below, "null" included.
    int32_t type = Avatar::kArmorStandardIssue;
    if (armor == InternedName("none"))
        type = Avatar::kArmorNone;
    else if (armor == InternedName("light"))
        type = Avatar::kArmorLite;
    else if (armor == InternedName("medium"))
        type = Avatar::kArmorMedium;
    else if (armor == InternedName("stealth"))
        type = Avatar::kArmorStealth;
    avatar->SetArmorType(type, 0);

    GameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    if (manager == nullptr)
        return;
    // A bot class that names no weapon makes an unarmed bot; there is no class to ask the manager for.
    const InternedName weapon = BotClassWord(*avatar, "bot_weapon");
    if (weapon == InternedName("null"))
        return;
    // From here the item must either end up as a child of the avatar or reach the destroy call at
    // the end.
    GameObject* item = manager->CreateLocalGameObject(weapon, Vector3d{0.0f, 0.0f, 0.0f}, EulerAngles16{});
    if (item == nullptr)
        return;
    if (item->IsKindOf(kGameObjectTypeWeapon)) {
        static_cast<Weapon*>(item)->Initialize(false);
        for (int32_t slot = 0; slot < kBotHolsterSlots; ++slot) {
            // The count is tested before GetChildAt, so a slot past the child slots is not looked
            // up and passes as empty. With 2 child slots, slot 3 goes straight to AddChild if the
            // armour offers it.
            if (!avatar->IsHolsterSlotAvailable(slot) ||
                (slot < avatar->GetNumChildSlots() &&
                 avatar->GetChildAt(static_cast<uint32_t>(slot)) != nullptr))
                continue;
            // A refused slot is not the end: the loop tries the next one. On success the return
            // skips the destroy call.
            if (avatar->AddChild(item, static_cast<uint32_t>(slot))) {
                avatar->SetHeldObject(item);
                return;
            }
        }
    }
    // Reached when the item is no weapon or when no holster took it.
    manager->DestroyGameObject(item, true);
}

void ClientAvatarBot::OnTriggerBotAction(const TriggerBotActionMessage& message)
{
    // The remainder picks an emote from 0 to 22.
    if (message.GetAction() == 0 && message.GetMode() == 0)
        PlayEmote(platform::Rand() % kEmoteCount);
}

// The object-detected message of any avatar.

void ClientAvatar::OnObjectDetected(uint16_t guid)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    if (avatar->IsDestroyed()) {
        avatar->StopAutoTargeting();
        return;
    }
    // Offline the guid must name a living object in the local manager. When connected it is passed
    // on without that lookup.
    if (!ClientObjectHost::Get().IsConnected()) {
        GameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
        GameObject* detected = manager != nullptr ? manager->GetObject(guid) : nullptr;
        if (detected == nullptr || detected->IsDestroyed())
            return;
    }
    avatar->StartAutoTargeting(guid);
}

void ClientAvatar::ClearDetection()
{
    if (Avatar* avatar = GetAvatar())
        avatar->StopAutoTargeting();
}
