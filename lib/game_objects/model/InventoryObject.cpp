// The inventory object's quantity, trade flag, pick-up interaction and state.
#include "game_objects/model/InventoryObject.h"

#include "game_objects/definitions/GameProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MessageBitStream.h"

#include <algorithm>

// Holds a stack's quantity and trade flag on top of the game object's state and answers questions
// about its use from the class definition. The setters raise an event only on a real change, after
// the new value is stored, so a handler reads the new value from the object. Reading detailed
// state goes through SetQuantity and so raises the same event.
InventoryObject::InventoryObject(InventoryObjectProperties* properties, uint16_t guid)
    : GameObject(properties, guid), mInventoryProperties(properties)
{
}

InventoryObject::~InventoryObject() = default;

bool InventoryObject::Initialize()
{
    return GameObject::Initialize();
}

bool InventoryObject::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeInventoryObject || GameObject::IsKindOf(type);
}

int32_t InventoryObject::GetQuantity() const
{
    return static_cast<int32_t>(mQuantity);
}

void InventoryObject::SetQuantity(int32_t quantity)
{
    const uint32_t next = static_cast<uint32_t>(quantity);
    if (next == mQuantity)
        return;
    const uint32_t previous = mQuantity;
    mQuantity = next;
    // The event carries the old quantity, since the object already holds the new one.
    RaiseEvent(IntValueEvent(this, kEventQuantityChanged, static_cast<int32_t>(previous)));
}

int32_t InventoryObject::GetInteraction(GameObject* actor)
{
    // An item with a parent is held by something and so can't be picked up from the ground.
    if (actor == nullptr || IsDestroyed() || mParent != nullptr)
        return 0;
    if ((mProperties->flags & GameObjectProperties::kFlagCanPickup) == 0)
        return 0;
    const GameProperties* game = mManager != nullptr ? mManager->GetGameProperties() : nullptr;
    if (game == nullptr)
        return 0;
    const float range = game->pickup_range;
    // Squared distances are compared, which saves a square root: a range of 3 accepts up to 9.
    return mPosition.DistanceSquared(actor->mPosition) <= range * range ? kInteractionPickUp : 0;
}

void InventoryObject::WriteStateToStream(MessageBitStream& stream, bool detailed) const
{
    GameObject::WriteStateToStream(stream, detailed);
    if (detailed)
        stream.WriteShortBits(static_cast<uint16_t>(mQuantity), 16);
}

void InventoryObject::ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    // The base state must be read first and with the same detailed value as it was written, or the
    // quantity is taken from the wrong bits.
    GameObject::ReadStateFromStream(stream, detailed, isChild);
    if (detailed)
        SetQuantity(stream.ReadU16());
}

bool InventoryObject::FitsHolster(uint32_t slot) const
{
    if (slot <= 1)
        return mInventoryProperties->FitsInHipHolster();
    if (slot <= 3)
        return mInventoryProperties->FitsInBackHolster();
    return false;
}

bool InventoryObject::IsInTrade() const
{
    return mInTrade;
}

void InventoryObject::SetInTrade(bool inTrade)
{
    if (inTrade == mInTrade)
        return;
    mInTrade = inTrade;
    RaiseEvent(kEventInTradeChanged);
}

bool InventoryObject::CanBeUsedOn(InternedName className) const
{
    const std::vector<InternedName>& types = mInventoryProperties->useable_object_types;
    return std::find(types.begin(), types.end(), className) != types.end();
}

bool InventoryObject::CanStackWith(const InventoryObject* other) const
{
    // Only this stack's own room counts, not the other's quantity: 99 of 100 passes whatever the
    // other holds. InventoryGrid::Place checks the sum.
    return other != nullptr && other->mProperties->name == mProperties->name &&
           GetQuantity() < GetMaxStackSize();
}
