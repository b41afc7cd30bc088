// The typed senders of items, the inventory and its favourites, actions on objects and implants.
#include "SenderFixture.h"

#include "messages/AttributeMessages.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/SpawnMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace sendertest;

using ItemSendersTest = SenderTest;

// An object known only by its guid.
class Named final : public MessageObject {
public:
    // Stands in for a world object where a sender needs one. SendRequestDestroy takes the object
    // itself, and the row below expects just its guid in the message.
    explicit Named(uint16_t guid) : m_guid(guid) {}
    uint16_t GetGuid() const override { return m_guid; }
    // Matches type code 0 and no other.
    bool IsKindOf(int typeCode) const override { return typeCode == 0; }
    MessageVector GetPosition() const override { return {}; }
    MessageAngles GetAngles() const override { return {}; }
    MessageVector GetVelocity() const override { return {}; }
    uint32_t GetStateFlags() const override { return 0; }

private:
    uint16_t m_guid;
};

// The components all differ, so a sender that swaps the two positions, or two axes, packs other
// bytes than the expected message.
const MessageVector kStart{1.0f, 2.0f, 3.0f};
const MessageVector kHit{4.0f, 5.0f, 6.0f};
const MessageAngles kAim{100, 200, 300};

// Compares whole packed messages: each row calls one sender and lists what must have been
// captured, byte for byte and with its delivery. The expected messages are built from the message
// classes directly, so the rows also pin the order in which a sender passes its arguments on.
TEST_F(ItemSendersTest, EachSenderPacksItsMessageWithItsDelivery)
{
    // Wraps any message as an expected capture; the true stands for reliable delivery.
    const auto built = [](auto&& message) { return Sent{Packed(message), true}; };
    // The favourites request is filled through setters, so this helper does for it what a
    // constructor call does in the other rows. Deleting and changing the default expect an empty
    // name.
    const auto favourites = [](uint16_t guid, int32_t action, int32_t slot, std::u16string_view name) {
        InventoryFavoritesRequestMessage message;
        message.SetAvatarGuid(guid);
        message.SetAction(action);
        message.SetSlot(slot);
        message.SetName(name);
        return Sent{Packed(message), true};
    };
    // The fields are all set to different texts, so that exchanging name, label and text would
    // show in the packed bytes.
    Shortcut shortcut;
    shortcut.kind = 1;
    shortcut.name = "medkit";
    shortcut.label = "MK";
    shortcut.text = "use medkit";
    // The guid 0x0999 is repeated in the RequestDestroy row, where it must be the message's sole
    // argument.
    const Named door(0x0999);
    // Longer than an item name may be: of the 70 characters the row below expects 63 to be packed.
    const std::string longName(70, 'n');

    // Argument orders differ between senders and messages: SendMoveItem(1, 2, 3, 4, 5) must build
    // MoveItemMessage(4, 1, 2, 3, 5), the fourth argument moving to the front. ActionCancel is
    // compared with literal bytes, so its layout is held fixed even if the message class changes
    // how it packs. The toggle sends action 6 for on and 7 for off, and the two implant senders
    // differ only in their last value, 1 by slot and 0 by id.
    ExpectRows({
        {"UseItem",
         [&] { comm.SendUseItem(1, 2, 3, 44, 5, true, &kStart, &kHit, &kAim); },
         {built(UseItemMessage(1, 2, 3, 44, 5, true, &kStart, &kHit, &kAim))}},
        {"UseItem without rays",
         [&] { comm.SendUseItem(1, 2, 3, 44, 5, false, nullptr, nullptr, nullptr); },
         {built(UseItemMessage(1, 2, 3, 44, 5, false))}},
        {"UnuseItem", [&] { comm.SendUnuseItem(1, 2); }, {built(UnuseItemMessage(1, 2))}},
        {"MoveItem", [&] { comm.SendMoveItem(1, 2, 3, 4, 5); }, {built(MoveItemMessage(4, 1, 2, 3, 5))}},
        {"PickupItem", [&] { comm.SendPickupItem(4, 2, 3, 5); }, {built(PickupItemMessage(4, 2, 3, 5))}},
        {"LootItem", [&] { comm.SendLootItem(4, 2); }, {built(LootItemMessage(4, 2))}},
        {"DropItem", [&] { comm.SendDropItem(4); }, {built(DropItemMessage(4))}},
        {"RequestDestroy", [&] { comm.SendRequestDestroy(door); }, {built(RequestDestroyMessage(0x0999))}},
        {"ItemTransaction",
         [&] { comm.SendItemTransaction(8, 1, 2, "gun", 3, 9); },
         {built(ItemTransactionMessage(8, 1, 2, "gun", 3, 9))}},
        {"ItemTransaction long name",
         [&] { comm.SendItemTransaction(8, 1, 2, longName, 3, 9); },
         {built(ItemTransactionMessage(8, 1, 2, std::string(63, 'n'), 3, 9))}},
        {"CreateShortcut",
         [&] { comm.SendCreateShortcut(shortcut, 4); },
         {built(CreateShortcutMessage(shortcut, 4))}},
        {"InventoryFavoritesCreate",
         [&] { comm.SendInventoryFavoritesCreate(7, 2, u"sniper"); },
         {favourites(7, InventoryFavoritesRequestMessage::kCreate, 2, u"sniper")}},
        {"InventoryFavoritesDelete",
         [&] { comm.SendInventoryFavoritesDelete(7, 2); },
         {favourites(7, InventoryFavoritesRequestMessage::kDelete, 2, u"")}},
        {"InventoryFavoritesChangeDefault",
         [&] { comm.SendInventoryFavoritesChangeDefault(7, 2); },
         {favourites(7, InventoryFavoritesRequestMessage::kChangeDefault, 2, u"")}},
        {"ActionCancel",
         [&] { comm.SendActionCancel(1, 5, 9); },
         {{{0x21, 0x05, 0x00, 0x09, 0x00, 0x10}, true}}},
        {"GenericObjectAction0",
         [&] { comm.SendGenericObjectAction0(); },
         {built(GenericObjectActionMessage(nullptr, 0))}},
        {"GenericObjectAction1",
         [&] { comm.SendGenericObjectAction1(); },
         {built(GenericObjectActionMessage(nullptr, 1))}},
        {"GenericObjectActionToggle on",
         [&] { comm.SendGenericObjectActionToggle(true); },
         {built(GenericObjectActionMessage(nullptr, 6))}},
        {"GenericObjectActionToggle off",
         [&] { comm.SendGenericObjectActionToggle(false); },
         {built(GenericObjectActionMessage(nullptr, 7))}},
        {"AvatarImplantAction",
         [&] { comm.SendAvatarImplantAction(2); },
         {built(AvatarImplantActionMessage(nullptr, 3, 2, 1))}},
        {"AvatarImplantActionById",
         [&] { comm.SendAvatarImplantActionById(2); },
         {built(AvatarImplantActionMessage(nullptr, 3, 2, 0))}},
        {"MedicalTerminalUse",
         [&] { comm.SendMedicalTerminalUse(7, 8); },
         {built(MedicalTerminalUseMessage(7, 8, false))}},
    });
}

// Complements the byte comparison above: there a mistake shared by the expected and the sent
// message would go unseen, here the fields are unpacked and compared with plain values.
TEST_F(ItemSendersTest, FieldsReadBackAsTheReceiverSeesThem)
{
    // The order of these calls fixes the indices used below, from 0 for the item use to 6 for the
    // transaction; insert a new call at the end or renumber the checks.
    comm.SendUseItem(1, 2, 3, 44, 5, false, nullptr, nullptr, nullptr);
    comm.SendGenericObjectActionToggle(true);
    comm.SendGenericObjectActionToggle(false);
    comm.SendAvatarImplantAction(2);
    comm.SendAvatarImplantActionById(2);
    comm.SendInventoryFavoritesDelete(7, 2);
    comm.SendItemTransaction(8, 1, 2, std::string(70, 'n'), 3, 9);
    // Stops the test before the indexing below if a sender handed over nothing or more than one
    // message.
    ASSERT_EQ(comm.sent.size(), 7u);

    // 257 bits with the rays and orientation as zeros.
    EXPECT_EQ(comm.sent[0].bytes.size(), 33u);
    // The 257 bits fill 32 bytes and one bit of another, hence 33. Null rays do not shorten the
    // message, so the receiver reads zero vectors and angles and not a missing field.
    const auto use = Unpacked<UseItemMessage>(comm.sent[0].bytes);
    EXPECT_EQ(use->GetRayStart(), MessageVector{});
    EXPECT_EQ(use->GetRayIntersection(), MessageVector{});
    EXPECT_EQ(use->GetOrientation(), MessageAngles{});

    EXPECT_EQ(Unpacked<GenericObjectActionMessage>(comm.sent[1].bytes)->GetActionType(), 6);
    EXPECT_EQ(Unpacked<GenericObjectActionMessage>(comm.sent[2].bytes)->GetActionType(), 7);
    // A toggle is sent without an object, which the receiver sees as guid 0.
    EXPECT_EQ(Unpacked<GenericObjectActionMessage>(comm.sent[2].bytes)->GetObjectGuid(), 0);

    // The avatar is not named either and reads as guid 0. The argument 2 arrives as the slot, and
    // the action is a fixed 3.
    const auto on = Unpacked<AvatarImplantActionMessage>(comm.sent[3].bytes);
    EXPECT_EQ(on->GetAvatarGuid(), 0);
    EXPECT_EQ(on->GetAction(), 3);
    EXPECT_EQ(on->GetSlot(), 2);
    EXPECT_EQ(on->GetData(), 1);
    // The sender by id shares slot and action with the one above; the data value of 0 instead of 1
    // is what tells the receiver them apart.
    EXPECT_EQ(Unpacked<AvatarImplantActionMessage>(comm.sent[4].bytes)->GetData(), 0);

    const auto removal = Unpacked<InventoryFavoritesRequestMessage>(comm.sent[5].bytes);
    EXPECT_EQ(removal->GetAction(), InventoryFavoritesRequestMessage::kDelete);
    EXPECT_EQ(removal->GetSlot(), 2);

    // The cut to 63 characters happens on the sending side, so the receiver gets a complete,
    // shorter name.
    EXPECT_EQ(Unpacked<ItemTransactionMessage>(comm.sent[6].bytes)->GetItemName(), std::string(63, 'n'));
}

} // namespace
