// Inventory objects: made by the factory from their definition, quantity and trade events, the pick-up
// interaction and its range, holsters, stacks, usable object types, and the quantity in detailed states.
#include "game_objects/model/InventoryObject.h"

#include "messages/MessageBitStream.h"
#include "support/BitText.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BitsOf;
using testkit::Compact;
using testkit::ObjectModelTest;
using Strings = std::vector<std::string>;

class InventoryObjectTest : public ObjectModelTest {
protected:
    InventoryObject* Item(uint16_t guid, const char* className = "medkit")
    {
        return static_cast<InventoryObject*>(manager->Create(className, guid));
    }
};

TEST_F(InventoryObjectTest, TheFactoryMakesThemFromTheirDefinition)
{
    InventoryObject* medkit = Item(1);

    ASSERT_NE(medkit, nullptr);
    EXPECT_TRUE(medkit->IsKindOf(kGameObjectTypeInventoryObject));
    EXPECT_TRUE(medkit->IsKindOf(kGameObjectTypeGeneric));
    EXPECT_FALSE(medkit->IsKindOf(kGameObjectTypeWeapon));
    EXPECT_EQ(medkit->GetQuantity(), 1);
    EXPECT_EQ(medkit->GetMaxStackSize(), 5);
    EXPECT_EQ(Item(2, "brick")->GetGridWidth(), 2);
}

TEST_F(InventoryObjectTest, QuantityAndTradeChangesRaiseTheirEvents)
{
    // The quantity is raised first and the journal cleared afterwards, so that setting 5 again is
    // a call without a change. Five calls give three events: only real changes count, and the
    // quantity event carries the old value, 5, not the new 3.
    InventoryObject* medkit = Item(1);
    medkit->SetQuantity(5);
    journal.Clear();

    medkit->SetQuantity(5);
    medkit->SetQuantity(3);
    medkit->SetInTrade(true);
    medkit->SetInTrade(true);
    medkit->SetInTrade(false);

    EXPECT_EQ(journal.Lines(), (Strings{"L 122 #1 value=5", "L 123 #1", "L 123 #1"}));
    EXPECT_EQ(medkit->GetQuantity(), 3);
    EXPECT_FALSE(medkit->IsInTrade());
}

TEST_F(InventoryObjectTest, ALooseItemWithinPickupRangeCanBePickedUp)
{
    InventoryObject* medkit = Item(1);
    InventoryObject* brick = Item(2, "brick");
    GameObject* actor = manager->Create("thing", 3);
    // Actor and medkit differ only in y, so the distance is 31 - 20 = 11 and the boundary is
    // inside the range. At 31.01 it is just outside.
    actor->mPosition = {10.0f, 20.0f, 5.0f};
    medkit->mPosition = {10.0f, 31.0f, 5.0f}; // exactly at pickup_range 11
    // At distance zero the range can't be the reason for the brick's refusal.
    brick->mPosition = actor->mPosition;      // a class that can't be picked up

    EXPECT_EQ(medkit->GetInteraction(actor), kInteractionPickUp);
    EXPECT_EQ(brick->GetInteraction(actor), 0);
    medkit->mPosition.y = 31.01f;
    EXPECT_EQ(medkit->GetInteraction(actor), 0);

    // Back within range, so that being held, and later having no health, is the only thing left to
    // refuse the medkit.
    medkit->mPosition = actor->mPosition;
    actor->AddChild(medkit, 0); // held: wherever it is
    EXPECT_EQ(medkit->GetInteraction(actor), 0);
    actor->RemoveChild(medkit);
    medkit->SetHealth(0.0f);
    EXPECT_EQ(medkit->GetInteraction(actor), 0);
}

TEST_F(InventoryObjectTest, HolstersStacksAndUsableTypesFollowTheDefinition)
{
    InventoryObject* medkit = Item(1);
    const bool fits[] = {true, true, false, false, false};
    for (uint32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(medkit->FitsHolster(slot), fits[slot]) << slot;

    // Both items below are built on this definition directly and not by the factory, so it has to
    // outlive them.
    InventoryObjectProperties definition;
    definition.SetIdentity(manager.get(), InternedName("ammo"), 0);
    definition.SetProperty(InternedName("stack_size_max"), "60");
    definition.SetProperty(InternedName("useable_object_types"), "turret");
    InventoryObject thirty(&definition, 0);
    InventoryObject fifty(&definition, 0);
    thirty.mQuantity = 30;
    fifty.mQuantity = 50;
    // The sum may exceed the maximum: 30 + 50 is more than 60 and still stacks. Only a stack that
    // is already full refuses, unlike placement in a grid, where the whole sum must fit.
    EXPECT_TRUE(thirty.CanStackWith(&fifty));
    thirty.mQuantity = 60;
    EXPECT_FALSE(thirty.CanStackWith(&fifty));
    EXPECT_FALSE(fifty.CanStackWith(medkit)); // another class
    // The definition says "turret", so the names match whatever their case.
    EXPECT_TRUE(fifty.CanBeUsedOn(InternedName("Turret")));
    EXPECT_FALSE(fifty.CanBeUsedOn(InternedName("door")));
}

TEST_F(InventoryObjectTest, OnlyDetailedStatesCarryTheQuantity)
{
    InventoryObject* medkit = Item(1);
    GameObject* holder = manager->Create("crate", 2);
    holder->AddChild(medkit, 0);
    // The two bytes differ, so the bits show their order: the low byte 0x34 goes first, then 0x12.
    medkit->SetQuantity(0x1234);

    for (bool detailed : {false, true}) {
        MessageBitStream stream;
        medkit->WriteStateToStream(stream, detailed);
        EXPECT_EQ(BitsOf(stream), Compact(detailed ? "11 0 00110100 00010010" : "11 0")) << detailed;

        // The copy starts with a quantity of 1 and keeps it when the state was not detailed.
        // Reading must use the same detailed flag as writing, or the two would disagree about the
        // last 16 bits.
        InventoryObject* copy = Item(3);
        stream.SetReadPosition(0);
        copy->ReadStateFromStream(stream, detailed, true);
        EXPECT_EQ(copy->GetQuantity(), detailed ? 0x1234 : 1) << detailed;
        // The copy is destroyed and the update run so that guid 3 is free for the next pass.
        manager->DestroyGameObject(copy, true);
        manager->Update();
    }
}

} // namespace
