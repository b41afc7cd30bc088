// The object message interpreter's handlers of deletion, held objects, avatar and projectile states, and its
// dispatch of raw messages.
#include "game_engine/core/EulerAngles16.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "game_objects/model/Projectile.h"
#include "messages/CombatReportMessages.h"
#include "messages/MessageFactory.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "utils/LogSink.h"

#include <memory>

namespace {

const char* const kCategory = "GameObjectNetMessageInterpreter";

// Message types of the dispatch.
constexpr int kPlayerState = 8;
// This type, kVehicleState and kInventoryState pass the first switch of Receive but have no case
// in the second, so they are unpacked and then dropped.
constexpr int kDestroy = 12;
constexpr int kObjectCreate = 23;
constexpr int kObjectCreateDetailed = 24;
constexpr int kObjectDelete = 25;
constexpr int kVehicleState = 27;
constexpr int kObjectHeld = 49;
constexpr int kInventoryState = 54;
constexpr int kProjectileState = 61;

// Gives the log calls a printable text for their %s even when the object has no properties.
const char* ClassName(const GameObject& object)
{
    return object.mProperties != nullptr ? object.mProperties->name.Text() : "null";
}

} // namespace

void GameObjectNetMessageInterpreter::OnReceive(ObjectDeleteMessage& message)
{
    // A missing manager gives the same null as an unknown guid, so both end in the log line below,
    // and mManager is dereferenced further down only when it exists.
    GameObject* object = mManager != nullptr ? mManager->GetObject(message.GetGuid()) : nullptr;
    if (object == nullptr) {
        LogWrite(LOG_ERROR, kCategory, "OnReceive( ObjectDeleteMessage & )",
                 "Could not locate object to be destroyed: %d", message.GetGuid());
        return;
    }
    mManager->DestroyGameObject(object, true);
}

void GameObjectNetMessageInterpreter::OnReceive(ObjectHeldMessage& message)
{
    const char* const source = "OnReceive( ObjectHeldMessage & )";
    GameObject* object = mManager != nullptr ? mManager->GetObject(message.GetGuid()) : nullptr;
    if (object == nullptr) {
        LogWrite(LOG_ERROR, kCategory, source, "Recieved ObjectHeldMsg with unknown Guid: %d",
                 message.GetGuid());
        return;
    }
    // The kind has to be tested before the static_cast to Avatar at the end, because that cast
    // checks nothing at run time.
    if (!object->IsKindOf(kGameObjectTypeAvatar)) {
        LogWrite(LOG_ERROR, kCategory, source,
                 "Recieved ObjectHeldMsg for an object that is not an Avatar, guid: %d, type: %s",
                 message.GetGuid(), ClassName(*object));
        return;
    }
    const int32_t slot = message.GetHeld();
    // The sign is tested before the cast to size_t, and the upper bound is exclusive: with three
    // children, slots 0 to 2 pass, while -1 and 3 leave the held object as it was.
    if (slot < 0 || static_cast<size_t>(slot) >= object->mChildren.size())
        return;
    GameObject* item = object->mChildren[static_cast<size_t>(slot)];
    // An empty slot is null and must be ruled out before IsKindOf is called. A child of another
    // kind is passed over without a log line.
    if (item != nullptr && item->IsKindOf(kGameObjectTypeInventoryObject))
        static_cast<Avatar*>(object)->SetHeldObject(item);
}

void GameObjectNetMessageInterpreter::OnReceive(PlayerStateMessage& message)
{
    const char* const source = "OnReceive( PlayerStateMessage & )";
    const PlayerStateMessage::State& state = message.GetState();
    GameObject* object = mManager != nullptr ? mManager->GetObject(state.guid) : nullptr;
    if (object == nullptr) {
        LogWrite(LOG_ERROR, kCategory, source, "Recieved PlayerStateMessage with unknown Guid: %d",
                 state.guid);
        return;
    }
    if (!object->IsKindOf(kGameObjectTypeAvatar)) {
        LogWrite(LOG_ERROR, kCategory, source,
                 "Recieved PlayerStateMessage for object with Guid: %d, that object is not an avatar, it is "
                 "of type %s",
                 state.guid, ClassName(*object));
        return;
    }
    auto* avatar = static_cast<Avatar*>(object);
    avatar->SetPosition(Vector3d{state.position.x, state.position.y, state.position.z});
    // Only the heading comes from the message; the other two angles are reset to zero with each
    // state, as is the first view angle below.
    avatar->SetOrientation(EulerAngles16{0, 0, state.heading});
    avatar->SetViewAngles(0, state.look1, state.look2);
    if (state.crouched)
        avatar->SetCrouching();
    else
        avatar->ClearCrouching();
    // The jumping flag drives the anchoring, and both of its values act, so a message without it
    // undoes an earlier anchoring.
    if (state.jumping)
        avatar->TryAnchor();
    else
        avatar->Unanchor();
    // The message counts paths from 1 and the avatar from 0, so pathNum 0 becomes -1, no path. The
    // previous index is taken before the overwrite and only from a real path: from index 2,
    // pathNum 0 gives previous 2 and current -1, and a following pathNum 4 gives current 3 with
    // previous still 2. A repeated pathNum makes both equal.
    if (avatar->mPathIndex >= 0)
        avatar->mPreviousPathIndex = avatar->mPathIndex;
    avatar->mPathIndex = state.pathNum - 1;
}

void GameObjectNetMessageInterpreter::OnReceive(ProjectileStateMessage& message)
{
    const char* const source = "OnReceive( ProjectileStateMessage & )";
    GameObject* object = mManager != nullptr ? mManager->GetObject(message.GetProjectileGuid()) : nullptr;
    if (object == nullptr) {
        LogWrite(LOG_ERROR, kCategory, source, "Recieved ProjectileStateMessage with unknown Guid: %d",
                 message.GetProjectileGuid());
        return;
    }
    if (!object->IsKindOf(kGameObjectTypeProjectile)) {
        LogWrite(LOG_ERROR, kCategory, source,
                 "Recieved ProjectileStateMessage for object with Guid: %d, that object is not a projectile, "
                 "it is of type %s",
                 message.GetProjectileGuid(), ClassName(*object));
        return;
    }
    static_cast<Projectile*>(object)->ApplyServerState(message);
}

void GameObjectNetMessageInterpreter::Receive(const uint8_t* bytes, size_t length)
{
    // The first byte is read as the type right after this, so an empty buffer has to leave here.
    if (bytes == nullptr || length == 0)
        return;
    const int type = bytes[0];
    // Filters the type before a message object is made for it. A newly handled type needs a case
    // here as well as in the second switch, or it is dropped at this point.
    switch (type) {
    case kPlayerState:
    case kDestroy:
    case kObjectCreate:
    case kObjectCreateDetailed:
    case kObjectDelete:
    case kVehicleState:
    case kObjectHeld:
    case kInventoryState:
    case kProjectileState:
        break;
    default:
        return;
    }
    // The message object is freed on every path, also when unpacking throws.
    const std::unique_ptr<GameMessage> message = CreateMessage(type);
    // The whole buffer is passed on, type byte included. A message that reports failure is dropped
    // without a log line, whereas an exception from unpacking passes through to the caller.
    if (message == nullptr || !message->UnpackFrom(bytes, length))
        return;
    // The casts below are unchecked and rely on CreateMessage having built the class that belongs
    // to this type, so a case label and its cast must be changed together.
    switch (type) {
    case kPlayerState:
        OnReceive(static_cast<PlayerStateMessage&>(*message));
        break;
    case kObjectCreate:
    case kObjectCreateDetailed:
        // Both create types share one class, and the handler asks the message itself whether it is
        // detailed. The returned object is not used here.
        OnReceive(static_cast<ObjectCreateMessage&>(*message));
        break;
    case kObjectDelete:
        OnReceive(static_cast<ObjectDeleteMessage&>(*message));
        break;
    case kObjectHeld:
        OnReceive(static_cast<ObjectHeldMessage&>(*message));
        break;
    case kProjectileState:
        OnReceive(static_cast<ProjectileStateMessage&>(*message));
        break;
    default:
        break;
    }
}
