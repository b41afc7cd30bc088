// The game controller's handlers of object creation, deletion and destruction, parenting, held objects,
// quantities, armour, and the server's synchronisation report of the map objects.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "messages/AttachmentMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/ServiceMessages.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/WeaponRole.h"
#include "vlclient/shell/MusicManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Client flags the handlers set: a heavy weapon carried in a slot, an avatar that let go of its held item,
// and the marks of a root object whose children explode.
constexpr uint32_t kClientCarriedHeavyWeapon = 0x8;
// Set on the avatar, not on the item, when the server detaches what it holds.
constexpr uint32_t kClientHeldItemDropped = 0x10;
// Two bits tested together: either one on the root is enough.
constexpr uint32_t kClientExplodesChildren = 0x1 | 0x80;
// A deleted object fades over this time with this surface effect mode.
constexpr float kDeleteFadeSeconds = 1.0f;
// Passed with the fade time to FadeOut by DeleteObject.
constexpr int32_t kDeleteFadeMode = 2;
// The queued command that kills an object, and the one that tells an avatar a holster was drawn.
constexpr int32_t kCommandDestroy = 0;
// Posted with the drawn item's guid, or 0 for an empty holster.
constexpr int32_t kCommandHolsterDrawn = 9;
// The log's synchronisation report goes out in pieces that fit the controller's log line.
constexpr size_t kReportPieceBytes = 2048;

// The attribute lets the compiler check the arguments against the format: parameter 2 is the
// format, and the values start at 3.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& out, const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length the full text needs, not what it wrote. A text of 1500 bytes
    // therefore returns 1500 with only 1023 in the buffer, and the minimum below keeps the append
    // within it. A negative result is an error and adds nothing.
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0)
        out.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

UIString WidenBytes(const std::string& text)
{
    UIString wide;
    wide.reserve(text.size());
    // Reading as unsigned char stops high bytes from being sign-extended: 0xE9 becomes U+00E9, not
    // U+FFE9.
    for (unsigned char c : text)
        wide.push_back(c);
    return wide;
}

} // namespace

void VorlaneGame::OnReceive(ObjectCreateMessage& message)
{
    // The interpreter creates the objects, so without one the message is dropped.
    if (m_netInterpreter == nullptr)
        return;
    GameObject* object = m_netInterpreter->OnReceive(message);
    // The server-fed behaviour starts from where the object was created.
    if (ClientGameObject* client = ClientOf(object))
        if (Behavior* behavior = client->GetBehavior())
            behavior->Reset();
}

void VorlaneGame::StopObservingRemoval(GameObject* object)
{
    StopObserving(object, kEventObjectDeleted);
}

// Takes an object out of the world on the server's word. It normally fades or raises its effect
// event first and is queued for removal, so that it still exists while this shows.
void VorlaneGame::DeleteObject(GameObject* object, bool effectFlag)
{
    GameObject* controlled = GameObjectOf(m_current);
    // When the controlled object hangs below the deleted one, the removal happens at once, with no
    // fade and no queue.
    if (controlled != nullptr && controlled->IsInParentChain(object)) {
        RemoveNow(object);
        return;
    }
    if (ClientGameObject* client = ClientOf(object)) {
        // The event is raised only if the flag is set, the object isn't vaporized and its root
        // carries an explode mark; in all other cases it fades.
        bool fade = !effectFlag || object->IsVaporized();
        if (!fade) {
            ClientGameObject* root = ClientOf(object->GetRootParent());
            // With no client object for the root there are no marks to read, so the object fades.
            fade = root == nullptr || (root->GetClientFlags() & kClientExplodesChildren) == 0;
        }
        if (fade)
            client->FadeOut(kDeleteFadeSeconds, kDeleteFadeMode);
        else
            object->RaiseEvent38(0);
    }
    // Objects without a client part skip the visuals but are queued all the same.
    QueuePendingRemoval(object);
}

// Prepares an object for its destruction and queues the command that kills it. The attacker,
// weapon, destroying class and position are all set before the command is posted.
void VorlaneGame::OnReceive(DestroyMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    ClientGameObject* client = ClientOf(object);
    if (client == nullptr)
        return;
    // The attacker and the weapon may both be unknown here; each is allowed to be null.
    GameObject* attacker = FindObject(message.GetAttackerGuid());
    GameObject* weapon = FindObject(message.GetWeaponGuid());
    object->SetLinkedObjects(attacker, weapon, 0);
    // What destroyed it chooses its destruction effect: the weapon, else the attacker.
    GameObject* destroyer = weapon != nullptr ? weapon : attacker;
    client->SetDestroyingClass(InternedName(destroyer != nullptr ? destroyer->GetClassName() : ""));
    const MessageVector& p = message.GetPosition();
    // Moves the object to where the server saw it destroyed.
    object->SetPosition({p.x, p.y, p.z});
    object->PostEvent(kCommandDestroy, 0, 0);
    // Only the death of the object the player controls ends the combat music.
    if (client == m_current) {
        // A timed action the server still runs for the player ends with him.
        if (AvatarRole* avatar = client->AsAvatar())
            avatar->CancelPendingAction();
        if (MusicManager* music = m_parts.GetMusic())
            music->EndCombat();
    }
}

void VorlaneGame::OnReceive(QuantityUpdateMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    // Messages for other kinds of object are ignored.
    if (object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject))
        object->SetQuantity(message.GetQuantity());
}

// Changes an avatar's armour by taking everything off first: firing stops, each child is detached
// and hidden, and the new type is set last.
void VorlaneGame::OnReceive(ArmorChangedMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto* avatar = static_cast<Avatar*>(object);
    // This early return matters: a repeated message for the same armour would otherwise strip the
    // avatar.
    if (avatar->GetArmorType() == message.GetArmor())
        return;
    // Must come before the loop, while the weapon is still the held object.
    if (ClientGameObject* held = ClientOf(avatar->GetHeldObject()))
        if (WeaponRole* weapon = held->AsWeapon())
            weapon->StopFiring();
    // A copy, because RemoveChild changes the avatar's own list during the loop.
    const std::vector<GameObject*> children = avatar->mChildren;
    for (GameObject* child : children) {
        // The copy can go stale, so a child that has meanwhile left the avatar is skipped.
        if (child == nullptr || child->mParent != avatar)
            continue;
        avatar->RemoveChild(child);
        // A detached child would otherwise remain visible in the world without a holder.
        if (ClientGameObject* client = ClientOf(child))
            client->HideTree();
    }
    avatar->SetArmorType(message.GetArmor(), 0);
}

// Puts a child into a parent's slot on the server's order, moving it from another parent if
// needed.
void VorlaneGame::AttachObjects(uint16_t parentGuid, uint16_t childGuid, uint16_t slot)
{
    GameObject* child = FindObject(childGuid);
    GameObject* parent = FindObject(parentGuid);
    // The two checks log separately, so when both objects are missing both guids appear in the log
    // before the return.
    if (child == nullptr)
        LogWrite(LOG_ERROR, "VorlaneGame", "AttachObjects", "Child object with Guid %d does not exist",
                 childGuid);
    if (parent == nullptr)
        LogWrite(LOG_ERROR, "VorlaneGame", "AttachObjects", "Parent object with Guid %d does not exist",
                 parentGuid);
    if (child == nullptr || parent == nullptr)
        return;
    // Under the same parent only the slot changes; the child isn't detached and added again.
    if (child->mParent == parent) {
        parent->ChangeChildSlotIndex(child, slot);
        return;
    }
    // The old parent must let go before the new one takes the child, so that it is never listed
    // under two parents.
    if (child->mParent != nullptr)
        child->mParent->RemoveChild(child);
    parent->AddChild(child, slot);
    // A heavy weapon is flagged and hidden while it is carried in a slot.
    if (child->IsKindOf(kGameObjectTypeHeavyWeapon)) {
        if (ClientGameObject* client = ClientOf(child)) {
            client->SetClientFlags(kClientCarriedHeavyWeapon, true);
            client->HideTree();
        }
    }
}

// Takes an object from its parent and places it in the world. An object without a parent is still
// moved to the given position.
void VorlaneGame::OnReceive(ObjectDetachMessage& message)
{
    GameObject* object = FindObject(message.GetChild());
    if (object == nullptr)
        return;
    // Kept in a local because the object's own link doesn't outlast RemoveChild, while the drop
    // sound at the end needs the former holder.
    GameObject* parent = object->mParent;
    if (parent != nullptr) {
        // Asked before the removal, while the avatar still counts the object as held.
        if (parent->IsKindOf(kGameObjectTypeAvatar) &&
            static_cast<Avatar*>(parent)->GetHeldObject() == object) {
            if (ClientGameObject* holder = ClientOf(parent))
                holder->SetClientFlags(kClientHeldItemDropped, true);
        }
        parent->RemoveChild(object);
        if (!object->IsKindOf(kGameObjectTypeHeavyWeapon)) {
            if (ClientGameObject* client = ClientOf(object)) {
                client->SetClientFlags(kClientCarriedHeavyWeapon, false);
                client->ShowTree();
            }
        }
    }
    // Applied after the detachment, so the position is set on an object that no longer hangs on a
    // parent.
    const MessageVector& p = message.GetPosition();
    const MessageAngles& a = message.GetOrientation();
    object->SetPosition({p.x, p.y, p.z});
    object->SetOrientation(EulerAngles16{a[0], a[1], a[2]});
    // The drop sound needs an avatar as former parent, an inventory item, and a height other than
    // exactly 0 in the message.
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeAvatar) &&
        object->IsKindOf(kGameObjectTypeInventoryObject) && p.z != 0.0f) {
        if (ClientGameObject* holder = ClientOf(parent))
            holder->PlayDropSound(object);
    }
}

// Applies the server's choice of holster. The caller must pass an avatar, since the cast here
// isn't checked. An avatar whose state has arrived may go through the holster animation or a
// command; one still being created gets its item directly.
void VorlaneGame::SetAvatarHeldObject(GameObject* object, ObjectHeldMessage& message)
{
    auto* avatar = static_cast<Avatar*>(object);
    const int32_t holster = message.GetHeld();
    // A negative holster or one beyond the last slot gives a null item, which means empty hands.
    GameObject* item = holster >= 0 && holster < avatar->GetNumChildSlots()
                           ? avatar->GetChildAt(static_cast<uint32_t>(holster))
                           : nullptr;
    // Three ways for a complete avatar: one not controlled here and not in heavy armour uses its
    // holster, otherwise the message may ask for a command, and failing that the item is set
    // directly.
    if ((avatar->mFlags & GameObject::kFlagStateReceived) != 0) {
        ClientGameObject* client = ClientOf(avatar);
        if (client != nullptr && (client->GetClientFlags() & ClientGameObject::kClientControlled) == 0 &&
            avatar->GetArmorType() != Avatar::kArmorHeavy) {
            client->UseHolster(holster);
        } else if (message.GetPostEvent()) {
            avatar->PostEvent(kCommandHolsterDrawn, item != nullptr ? item->GetGuid() : 0, 0);
        } else {
            MarkServerHeldChange(*avatar, item);
            avatar->SetHeldObject(item);
        }
        return;
    }
    // While the avatar is still being created, a missing item is logged and the held object left
    // alone. Once its state is received, the same null empties the hands.
    if (item == nullptr) {
        Log("Network",
            "Received ObjectHeldMsg for a character not fully created, and tried to set held object for "
            "holster "
            "%d, but nothing is there",
            holster);
        return;
    }
    // An item of another kind in that slot is likewise logged and not put in the hand.
    if (!item->IsKindOf(kGameObjectTypeInventoryObject)) {
        Log("Network",
            "Received ObjectHeldMsg for a character not fully created, tried to set held object for holster "
            "%d, "
            "but obj is not inv obj but type %d",
            holster, static_cast<int32_t>(item->mTypeCode));
        return;
    }
    // Must precede SetHeldObject: the mark compares the old held object with the new one, and
    // afterwards the two would be equal.
    MarkServerHeldChange(*avatar, item);
    avatar->SetHeldObject(item);
}

void VorlaneGame::MarkServerHeldChange(Avatar& avatar, GameObject* item)
{
    // The controlled avatar reports the changes its player makes; one the server makes goes unreported.
    ClientGameObject* client = ClientOf(&avatar);
    AvatarRole* role = client != nullptr ? client->AsAvatar() : nullptr;
    // No mark when the item is already held, because then no change follows that would use it up.
    if (role != nullptr && client == m_current && avatar.GetHeldObject() != item)
        role->MarkServerHeldChange();
}

// Writes a report that compares the server's map objects with the local ones, listing only entries
// that differ. It goes to the log in pieces of at most 2048 bytes, so 5000 bytes make pieces of
// 2048, 2048 and 904, and to the chat as one text.
void VorlaneGame::OnReceive(NSyncMessage& message)
{
    const uint32_t server = static_cast<uint32_t>(message.GetChecksum());
    // Without an object manager the local checksum is reported as 0.
    const uint32_t local = m_objectManager != nullptr ? m_objectManager->ComputeMapObjectChecksum() : 0;
    const char* const rule = "======================================\n";
    std::string report;
    report += rule;
    report += "Sync Message\n";
    AppendFormat(report, "Server Checksum = %u\n", server);
    AppendFormat(report, "Local Checksum = %u\n", local);
    report += server == local ? "Checksum Valid\n" : "Checksum Failed";
    report += rule;
    report += "Out of Sync Object Report\n";
    report += "Key: ( local - server )\n";
    for (const NSyncMessage::Record& entry : message.GetRecords()) {
        GameObject* object = FindObject(entry.guid);
        // Objects the server lists but this client lacks are shown with null on the local side.
        if (object == nullptr) {
            AppendFormat(report,
                         "Name( null - %s ) MapGuid( null - %d ) Guid( null - %d ) GOT( null - %d )\n",
                         entry.name.c_str(), entry.mapGuid, entry.guid, entry.got);
            continue;
        }
        const char* name = object->GetClassName();
        const auto got = static_cast<int32_t>(object->mTypeCode);
        // An entry is left out only if name, map guid, guid and type code all agree.
        if (entry.name == name && object->mMapObjectId == entry.mapGuid && object->GetGuid() == entry.guid &&
            got == entry.got)
            continue;
        // Each pair follows the key printed above, local value first and server value second.
        AppendFormat(report, "Name( %s - %s ) MapGuid( %d - %d ) Guid( %d - %d ) GOT( %d - %d )\n", name,
                     entry.name.c_str(), object->mMapObjectId, entry.mapGuid, object->GetGuid(), entry.guid,
                     got, entry.got);
    }
    report += rule;
    report += "End Report \n";

    // The report can be longer than one log line holds: it goes to the log in pieces.
    for (size_t start = 0; start < report.size(); start += kReportPieceBytes)
        Log("Sync", "%s", report.substr(start, kReportPieceBytes).c_str());
    // The chat takes wide text, hence the widening; the log has received its copy by now, with or
    // without a HUD.
    if (HUD* hud = m_parts.GetHud())
        hud->PrintToChat(WidenBytes(report));
}
