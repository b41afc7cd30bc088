// The game controller's handlers of world-server messages: the lookup of the object each names, its type
// test with the handler's texts, and the effects that are one step. Handlers never stop the dispatcher: a bad
// guid or type only logs and returns.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/Weapon.h"
#include "messages/CombatReportMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/WeaponMessages.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <cstdio>

namespace {

// Events the handlers post to an object (type, first, second).
constexpr int32_t kPostWeaponFired = 11;
// The three weapon events are posted with both arguments 0, so the type alone tells the object
// what happened.
constexpr int32_t kPostWeaponDryFired = 12;
constexpr int32_t kPostWeaponJammed = 13;
// The generic state handler picks between this and the next value.
constexpr int32_t kPostStateHealth = 16;
constexpr int32_t kPostStateOther = 17;
// A projectile's client object that keeps the impact of its state message.
constexpr uint32_t kClientImpactRecorded = 0x40;

} // namespace

// Null stands both for an unknown guid and for a missing object manager, so callers need one test
// for the two cases.
GameObject* VorlaneGame::FindObject(uint16_t guid) const
{
    return m_objectManager != nullptr ? m_objectManager->GetObject(guid) : nullptr;
}

// The shared front of the weapon handlers: it finds the object, tests its kind and logs a failure
// under the caller's category. A null result has already been logged, so callers just skip their
// effect.
GameObject* VorlaneGame::FindWeapon(uint16_t guid, const char* category, const char* missing,
                                    const char* wrongType)
{
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        // This text is formatted with the guid alone, so it may hold a single %d.
        Log(category, missing, guid);
        return nullptr;
    }
    if (!object->IsKindOf(kGameObjectTypeWeapon)) {
        // This text gets the guid and then the class name, so its placeholders must be %d and %s
        // in that order.
        Log(category, wrongType, guid, object->GetClassName());
        return nullptr;
    }
    // Still typed as the base class, but the kind test has passed, which is what a caller's cast
    // to Weapon relies on.
    return object;
}

// The unsigned value is read as signed for the display: 0xFFFFFFF6 reaches the HUD as -10. The
// second time is not used.
void VorlaneGame::OnPing(uint32_t roundTripMs, uint32_t /*roundTripMs2*/)
{
    HUD* hud = m_parts.GetHud();
    if (hud == nullptr)
        return;
    // A sent time in the future shows as a negative round trip.
    hud->SetPing(static_cast<int32_t>(roundTripMs));
}

void VorlaneGame::OnReceive(GenericObjectStateMessage& message)
{
    // An unknown guid is dropped without a log line here, unlike in the other handlers.
    GameObject* object = FindObject(message.GetGuid());
    if (object == nullptr)
        return;
    // Only state 16 gets the health event. The state itself is not passed on, so states 3 and 20
    // reach the object as the same event.
    object->PostEvent(message.GetState() == 16 ? kPostStateHealth : kPostStateOther, 0, 0);
}

void VorlaneGame::OnReceive(PlayerStateMessage& message)
{
    // The guid sits inside the state block of the message, not beside it.
    const uint16_t guid = message.GetState().guid;
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        Log("Network", "Received avatar state for object %d, no object exists with that Guid", guid);
        return;
    }
    // The kind is tested before the state is handed on, so a vehicle's guid in an avatar message
    // ends in the log and not in the vehicle.
    if (!object->IsKindOf(kGameObjectTypeAvatar)) {
        Log("Network", "Received avatar state for object %d, that object is not an avatar and is of class %s",
            guid, object->GetClassName());
        return;
    }
    // The movement data goes to the object's client side. An avatar without one is skipped without
    // a log line.
    if (ClientGameObject* client = ClientOf(object))
        client->ReceiveNetworkState(message);
}

// Takes the same path as the avatar state: lookup, kind test, then the client object, which gets
// the whole message.
void VorlaneGame::OnReceive(VehicleStateMessage& message)
{
    const uint16_t guid = message.GetState().guid;
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        Log("Network", "Received vehicle state for object %d, no object exists with that Guid", guid);
        return;
    }
    // Guids of all kinds of object share one lookup, so finding an object does not yet show that
    // it is a vehicle.
    if (!object->IsKindOf(kGameObjectTypeVehicle)) {
        Log("Network",
            "Received vehicle state for object %d, that object is not a vehicle and is of class %s", guid,
            object->GetClassName());
        return;
    }
    if (ClientGameObject* client = ClientOf(object))
        client->ReceiveNetworkState(message);
}

// Changes no weapon field here; the posted event is the whole effect.
void VorlaneGame::OnReceive(WeaponFireMessage& message)
{
    if (GameObject* weapon =
            FindWeapon(message.GetWeaponGuid(), "Network",
                       "Received weapon fire message for object %d which does not exist",
                       "Received weapon fire message for object %d which is not a weapon, it is of class %s"))
        weapon->PostEvent(kPostWeaponFired, 0, 0);
}

void VorlaneGame::OnReceive(WeaponDryFireMessage& message)
{
    if (GameObject* weapon = FindWeapon(
            message.GetWeaponGuid(), "Network",
            "Received weapon dry fire message for object %d that doesn't exist",
            "Received weapon dry fire message for object %d which is not a weapon, it is of class %s")) {
        weapon->PostEvent(kPostWeaponDryFired, 0, 0);
        // The cast depends on the kind test in FindWeapon. Setting the bit with an or keeps the
        // other state bits, and a repeated message changes nothing more.
        static_cast<Weapon*>(weapon)->mWeaponState |= Weapon::kStateDepleted;
    }
}

// Like a shot, a jam is only posted as an event; no state bit is set here, in contrast to the dry
// fire.
void VorlaneGame::OnReceive(WeaponJammedMessage& message)
{
    if (GameObject* weapon = FindWeapon(
            message.GetWeaponGuid(), "Network",
            "Received weapon jammed message for object %d that doesn't exist",
            "Received weapon jammed message for object %d which is not a weapon, it is of class %s"))
        weapon->PostEvent(kPostWeaponJammed, 0, 0);
}

// ReloadWeapon gets the message along with the weapon, so it runs only for a guid that has passed
// both tests.
void VorlaneGame::OnReceive(ReloadMessage& message)
{
    if (GameObject* weapon =
            FindWeapon(message.GetWeaponGuid(), "Game", "Attempted to reload object %d that does not exist",
                       "Attempted to reload object %d that wasn't a weapon, object was of class (%s)"))
        ReloadWeapon(weapon, message);
}

void VorlaneGame::ChangeFireState(ChangeFireStateMessage& message)
{
    // The fire state is not looked at here; it travels in the message to SetWeaponFireState.
    if (GameObject* weapon =
            FindWeapon(message.GetWeaponGuid(), "ChangeFireState", "Object with Guid %d does not exist",
                       "Object with Guid %d is not a weapon, it is of class '%s'"))
        SetWeaponFireState(weapon, message);
}

void VorlaneGame::ChangeFireMode(ChangeFireModeMessage& message)
{
    // In this message and the ammo message the plain guid is the weapon's.
    if (GameObject* weapon =
            FindWeapon(message.GetGuid(), "ChangeFireMode", "Object with Guid %d does not exist",
                       "Object with Guid %d is not a weapon, it is of class '%s'"))
        SetWeaponFireMode(weapon, message);
}

void VorlaneGame::ChangeAmmo(ChangeAmmoTypeMessage& message)
{
    // Both failure texts carry no name of the message, so the category is what tells this
    // handler's log lines from those of the fire state and fire mode.
    if (GameObject* weapon = FindWeapon(message.GetGuid(), "ChangeAmmo", "Object with Guid %d does not exist",
                                        "Object with Guid %d is not a weapon, it is of class '%s'"))
        SetWeaponAmmo(weapon, message);
}

void VorlaneGame::OnReceive(InventoryStateMessage& message)
{
    const uint16_t guid = message.GetGuid();
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        Log("Network", "Received inventory state for object %d, no object exists with that Guid", guid);
        return;
    }
    if (!object->IsKindOf(kGameObjectTypeInventoryObject)) {
        Log("Network",
            "Received inventory state for object %d, that object is not an inventory obj and is of class %s",
            guid, object->GetClassName());
        return;
    }
    // The quantity is passed as it came, not added to an old one, so the same message received
    // twice passes the same value.
    object->SetQuantity(message.GetQuantity());
}

void VorlaneGame::OnReceive(ObjectHeldMessage& message)
{
    // This guid names the avatar that holds something, not the held object, hence the avatar test
    // below.
    const uint16_t guid = message.GetGuid();
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        Log("Network", "Received ObjectHeldMsg with unknown Guid: %d", guid);
        return;
    }
    if (!object->IsKindOf(kGameObjectTypeAvatar)) {
        Log("Network", "Received ObjectHeldMsg for an object that is not an Avatar, guid: %d, type: %s", guid,
            object->GetClassName());
        return;
    }
    // The choice of what is held is left to SetAvatarHeldObject, which reads it from the message.
    SetAvatarHeldObject(object, message);
}

void VorlaneGame::OnReceive(ProjectileStateMessage& message)
{
    const uint16_t guid = message.GetProjectileGuid();
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        LogWrite(LOG_ERROR, "GameObjectNetMessageInterpreter", "OnReceive( ProjectileStateMessage & )",
                 "Recieved ProjectileStateMessage with unknown Guid: %d", guid);
        return;
    }
    if (!object->IsKindOf(kGameObjectTypeProjectile)) {
        LogWrite(LOG_ERROR, "GameObjectNetMessageInterpreter", "OnReceive( ProjectileStateMessage & )",
                 "Recieved ProjectileStateMessage for object with Guid: %d, that object is not a projectile, "
                 "it is "
                 "of type %s",
                 guid, object->GetClassName());
        return;
    }
    // Both the state and the impact are kept on the client object, so without one there is nothing
    // to update.
    ClientGameObject* client = ClientOf(object);
    if (client == nullptr)
        return;
    client->ReceiveNetworkState(message);
    // The impact is added after the ordinary state has been received. A message without a hit
    // leaves an impact recorded earlier untouched here.
    if (message.GetHit()) {
        const MessageVector& p = message.GetPosition();
        // The flag marks that the position and the hit guid set next come from a state message.
        client->SetClientFlags(kClientImpactRecorded, true);
        client->SetImpact({p.x, p.y, p.z}, message.GetHitGuid());
    }
}

void VorlaneGame::OnReceive(ObjectDeleteMessage& message)
{
    const uint16_t guid = message.GetGuid();
    GameObject* object = FindObject(guid);
    if (object == nullptr) {
        LogWrite(LOG_ERROR, "VorlaneGame", "OnReceive( ObjectDeleteMessage & )",
                 "Could not locate object to be destroyed: %d", guid);
        return;
    }
    // The last step on purpose of order: the object pointer is not used after the delete. The
    // message decides whether the object fades out.
    DeleteObject(object, message.GetFadeOut());
}
