// The typed senders of items, the inventory and its favourites, actions on objects and implants.
#include "vlclient/comm/VlComm.h"

#include "messages/AttributeMessages.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/SpawnMessages.h"

namespace {

// The action types of the generic object action that the client sends about itself.
constexpr int32_t kObjectAction0 = 0;
// These values travel in the message as they are, so they have to match what the server expects
// and cannot be renumbered on the client alone.
constexpr int32_t kObjectAction1 = 1;
constexpr int32_t kObjectToggleOn = 6;
// Switching off has its own action type; the message carries no separate on or off value.
constexpr int32_t kObjectToggleOff = 7;
// The implant action's Data: activate or deactivate.
constexpr int32_t kImplantActivate = 1;
// Activating and deactivating share one action, kSetActive, and differ only in this last value.
constexpr int32_t kImplantDeactivate = 0;

} // namespace

// The two ray positions and the orientation may be null; the guids, class id, slot and weapon flag
// are always given.
void VlComm::SendUseItem(uint16_t userGuid, uint16_t itemGuid, uint16_t targetGuid, uint32_t targetClassId,
                         int32_t oldSlotIndex, bool weaponFireUse, const MessageVector* rayStart,
                         const MessageVector* rayIntersection, const MessageAngles* orientation)
{
    // Absent ray positions and orientation travel as zeros.
    UseItemMessage message(userGuid, itemGuid, targetGuid, targetClassId, oldSlotIndex, weaponFireUse,
                           rayStart, rayIntersection, orientation);
    Send(message, true);
}

void VlComm::SendUnuseItem(uint16_t userGuid, uint16_t itemGuid)
{
    UnuseItemMessage message(userGuid, itemGuid);
    Send(message, true);
}

void VlComm::SendMoveItem(uint16_t moverGuid, uint16_t toGuid, int32_t toSlotIndex, uint16_t itemGuid,
                          int32_t quantity)
{
    // The argument order changes here: callers give the mover first, the message takes the item
    // first. The guids are all uint16_t, so a swapped pair would compile without complaint.
    MoveItemMessage message(itemGuid, moverGuid, toGuid, toSlotIndex, quantity);
    Send(message, true);
}

void VlComm::SendPickupItem(uint16_t itemGuid, uint16_t toGuid, int32_t toSlotIndex, int32_t quantity)
{
    PickupItemMessage message(itemGuid, toGuid, toSlotIndex, quantity);
    Send(message, true);
}

void VlComm::SendLootItem(uint16_t itemGuid, uint16_t toGuid)
{
    LootItemMessage message(itemGuid, toGuid);
    Send(message, true);
}

void VlComm::SendDropItem(uint16_t itemGuid)
{
    DropItemMessage message(itemGuid);
    Send(message, true);
}

void VlComm::SendRequestDestroy(const MessageObject& object)
{
    // Only the guid is taken from the object, which is not needed after this line.
    RequestDestroyMessage message(object.GetGuid());
    Send(message, true);
}

void VlComm::SendItemTransaction(uint16_t terminalGuid, int32_t transactionType, int32_t slotIndex,
                                 std::string_view itemName, int32_t transactionData, uint16_t itemGuid)
{
    // A name longer than kMaxItemName is cut without notice. A shorter or empty one passes whole,
    // since substr from position 0 cannot throw, and the view need not end in a zero.
    ItemTransactionMessage message(terminalGuid, transactionType, slotIndex,
                                   itemName.substr(0, ItemTransactionMessage::kMaxItemName), transactionData,
                                   itemGuid);
    Send(message, true);
}

void VlComm::SendCreateShortcut(const Shortcut& shortcut, int32_t slot)
{
    CreateShortcutMessage message(shortcut, slot);
    Send(message, true);
}

void VlComm::SendInventoryFavoritesCreate(uint16_t avatarGuid, int32_t slot, std::u16string_view name)
{
    // The three favourites senders share this message class and differ in the action. Create is
    // the only one of them that sets a name.
    InventoryFavoritesRequestMessage message;
    message.SetAvatarGuid(avatarGuid);
    message.SetAction(InventoryFavoritesRequestMessage::kCreate);
    message.SetSlot(slot);
    message.SetName(name);
    Send(message, true);
}

void VlComm::SendInventoryFavoritesDelete(uint16_t avatarGuid, int32_t slot)
{
    InventoryFavoritesRequestMessage message;
    message.SetAvatarGuid(avatarGuid);
    // The avatar and the slot alone say which favourite goes, so no name is set.
    message.SetAction(InventoryFavoritesRequestMessage::kDelete);
    message.SetSlot(slot);
    Send(message, true);
}

void VlComm::SendInventoryFavoritesChangeDefault(uint16_t avatarGuid, int32_t slot)
{
    InventoryFavoritesRequestMessage message;
    message.SetAvatarGuid(avatarGuid);
    // The slot named here is the one that the change of default is about; as with deletion, the
    // name stays unset.
    message.SetAction(InventoryFavoritesRequestMessage::kChangeDefault);
    message.SetSlot(slot);
    Send(message, true);
}

void VlComm::SendActionCancel(int32_t actionType, uint16_t avatarGuid, uint16_t targetGuid)
{
    // Unlike the move of an item, the arguments go in the order the caller gives them. The two
    // guids have the same type, so the compiler cannot catch an exchange.
    ActionCancelMessage message(actionType, avatarGuid, targetGuid);
    Send(message, true);
}

void VlComm::SendGenericObjectAction0()
{
    // No object is passed, as the action concerns the client's own player;
    // SendGenericObjectAction1 and the toggle do the same.
    GenericObjectActionMessage message(nullptr, kObjectAction0);
    Send(message, true);
}

void VlComm::SendGenericObjectAction1()
{
    GenericObjectActionMessage message(nullptr, kObjectAction1);
    Send(message, true);
}

void VlComm::SendGenericObjectActionToggle(bool on)
{
    // True sends action type 6 and false sends 7.
    GenericObjectActionMessage message(nullptr, on ? kObjectToggleOn : kObjectToggleOff);
    Send(message, true);
}

void VlComm::SendAvatarImplantAction(int32_t slot)
{
    // The slot picks the implant, and the final value 1 switches it on.
    AvatarImplantActionMessage message(nullptr, AvatarImplantActionMessage::kSetActive, slot,
                                       kImplantActivate);
    Send(message, true);
}

void VlComm::SendAvatarImplantActionById(int32_t slot)
{
    // The argument is a slot here too. The message differs from that of SendAvatarImplantAction
    // only in its last value, 0 instead of 1, which switches the implant off.
    AvatarImplantActionMessage message(nullptr, AvatarImplantActionMessage::kSetActive, slot,
                                       kImplantDeactivate);
    Send(message, true);
}

void VlComm::SendMedicalTerminalUse(uint16_t avatarGuid, uint16_t terminalGuid)
{
    // The last argument is fixed, so callers choose only the avatar and the terminal.
    MedicalTerminalUseMessage message(avatarGuid, terminalGuid, false);
    Send(message, true);
}
