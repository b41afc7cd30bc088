// The equipment favourites of the offline game: the player's items saved under a number, and put back on the
// player in place of what it carries.
#include "vlclient/scripting/MissionScript.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Weapon.h"
#include "vlclient/scripting/MissionScriptHost.h"

#include <cstdint>

namespace {

// Holsters 0 to 5 are searched for a place; 4 and 5 (the knife and the tool slot) keep what they hold.
constexpr uint32_t kHolsterSlots = 6;
constexpr uint32_t kKeptFirst = 4;
constexpr uint32_t kKeptLast = 5;
// Heavy armour keeps its holsters: only the backpack is emptied.
constexpr uint32_t kBackpackFirst = 6;

bool IsItem(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject);
}

// The empire whose soldiers may use the class; -1 for every empire.
int32_t ClassEmpire(const GameObject& object)
{
    return object.mProperties != nullptr ? object.mProperties->purchase_empire
                                         : GameObjectProperties::kNoEmpire;
}

// The first holster that takes the item, is empty and that the armour provides; false when none is.
bool FindHolster(const Avatar& player, const GameObject& item, uint32_t& slot)
{
    if (!IsItem(&item))
        return false;
    const auto& carried = static_cast<const InventoryObject&>(item);
    for (uint32_t holster = 0; holster < kHolsterSlots; ++holster) {
        if (carried.FitsHolster(holster) && player.GetChildAt(holster) == nullptr &&
            player.IsHolsterSlotAvailable(static_cast<int32_t>(holster))) {
            slot = holster;
            return true;
        }
    }
    return false;
}

// A new item of the class with its stack or its ammunition, as a terminal hands it out.
GameObject* MakeItem(GameObjectManager& objects, const Avatar& player, const std::string& className)
{
    GameObject* item =
        objects.CreateLocalGameObject(InternedName(className.c_str()), player.mPosition, player.mOrientation);
    if (item == nullptr || !IsItem(item))
        return item;
    const int32_t quantity = static_cast<InventoryObject*>(item)->GetMaxStackSize();
    if (quantity > 1)
        item->SetQuantity(quantity);
    else if (item->IsKindOf(kGameObjectTypeWeapon))
        static_cast<Weapon*>(item)->Initialize(false);
    return item;
}

} // namespace

void MissionScript::SaveFavorite(int32_t slot, const std::string& name)
{
    std::vector<std::string> favorite{name};
    if (const GameObject* player = GetPlayer()) {
        for (const GameObject* child : player->mChildren)
            if (IsItem(child))
                favorite.emplace_back(child->GetClassName());
    }
    favorites[slot] = std::move(favorite);
}

void MissionScript::ApplyFavorite(int32_t slot)
{
    const auto found = favorites.find(slot);
    if (found == favorites.end())
        return;
    const std::vector<std::string> favorite = found->second;
    GameObject* playerObject = GetPlayer();
    GameObjectManager* objects = GetHost().GetObjectManager();
    if (playerObject == nullptr || objects == nullptr || !playerObject->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto* player = static_cast<Avatar*>(playerObject);

    const uint32_t first = player->GetArmorType() == Avatar::kArmorHeavy ? kBackpackFirst : 0;
    for (uint32_t child = first; child < player->mChildren.size(); ++child) {
        if (child >= kKeptFirst && child <= kKeptLast)
            continue;
        if (GameObject* item = player->GetChildAt(child); IsItem(item))
            objects->DestroyGameObject(item, true);
    }

    // Element 0 is the favourite's name.
    for (size_t i = 1; i < favorite.size(); ++i) {
        GameObject* item = MakeItem(*objects, *player, favorite[i]);
        if (item == nullptr)
            continue;
        const int32_t empire = ClassEmpire(*item);
        uint32_t place = 0;
        bool placed = false;
        if (empire == GameObjectProperties::kNoEmpire || empire == player->mEmpire) {
            InventoryGrid* grid = player->GetInventoryGrid();
            if (FindHolster(*player, *item, place) ||
                (grid != nullptr && IsItem(item) && grid->FindFreeSlot(item, -1, place)))
                placed = player->AddChild(item, place);
        }
        // What fits nowhere is not left lying in the world.
        if (!placed)
            objects->DestroyGameObject(item, true);
    }
}

bool MissionScript::HandItemToPlayer(const std::string& className)
{
    GameObjectManager* objects = GetHost().GetObjectManager();
    GameObject* playerObject = GetPlayer();
    if (objects == nullptr || playerObject == nullptr || !playerObject->IsKindOf(kGameObjectTypeAvatar))
        return false;
    auto* player = static_cast<Avatar*>(playerObject);
    // The manager makes nothing while connected or outside offline training.
    GameObject* item = MakeItem(*objects, *player, className);
    if (item == nullptr)
        return false;
    uint32_t place = 0;
    InventoryGrid* grid = player->GetInventoryGrid();
    if ((FindHolster(*player, *item, place) ||
         (grid != nullptr && IsItem(item) && grid->FindFreeSlot(item, -1, place))) &&
        player->AddChild(item, place))
        return true;
    // What fits nowhere is not left lying in the world.
    objects->DestroyGameObject(item, true);
    return false;
}
