// The player-event waits and the inventory action.
#include "vlclient/scripting/PlayerWaitEvents.h"

#include "game_objects/model/GameObject.h"
#include "utils/AsciiCase.h"
#include "utils/InternedName.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Implements script waits that are polled through Update, which returns true to keep waiting and
// false when done. Most compare a target name with a name slot of the mission script engine,
// ignoring case; the equip wait asks the player's held object instead. The pickup wait also writes
// to its slot, so it shares state with whatever fills the slots. The inventory action finishes in
// a single call.
constexpr size_t kSlotAdded = 1;
constexpr size_t kSlotHeld = 3;
// The armour waits compare this many leading characters.
constexpr size_t kArmorPrefix = 3;

std::string WaitPrefix(const SyncEvent& event, std::string base)
{
    return base + "\n\t-> " + event.GetName().Text();
}

const char* EngineSlot(size_t slot)
{
    // A slot without text reads as an empty string, so callers can build a string_view from it,
    // which null would not allow.
    const char* text = MissionScript::Instance()->nameSlots[slot].Text();
    return text != nullptr ? text : "";
}

} // namespace

const char* NameSlotWaitEvent::SlotName() const
{
    return EngineSlot(m_slot);
}

bool NameSlotWaitEvent::Update()
{
    return !AsciiEqualsNoCase(targetName, SlotName());
}

std::string NameSlotWaitEvent::Describe()
{
    return WaitPrefix(*this, SyncEvent::Describe()) + m_label + targetName;
}

bool ArmorEvent::Update()
{
    // Only the first three characters take part; a shorter name must match whole.
    const std::string_view slot = SlotName();
    // substr shortens to what is there, so "abcd" matches "ABCxyz" on "abc", but "ab" does not
    // match "abc".
    const std::string_view target = targetName;
    return !AsciiEqualsNoCase(target.substr(0, kArmorPrefix), slot.substr(0, kArmorPrefix));
}

bool EquipEvent::Update()
{
    ClientGameObject* player = MissionScript::Instance()->GetPlayerClient();
    // With no player or empty hands there is no class name to compare, and the wait goes on.
    const GameObject* held = player != nullptr ? player->GetHeldObject() : nullptr;
    if (held == nullptr)
        return true;
    return !AsciiEqualsNoCase(targetName, held->GetClassName());
}

bool GetEvent::Update()
{
    MissionScript& engine = *MissionScript::Instance();
    const std::string_view added = EngineSlot(kSlotAdded);
    const std::string_view held = EngineSlot(kSlotHeld);
    // Only the first match is taken per call. With two entries "a" and "a" both picked up and
    // held, this call removes one and the next call removes the other through the held slot.
    const auto found =
        std::find_if(remainingNames.begin(), remainingNames.end(), [&](const std::string& name) {
            return AsciiEqualsNoCase(name, added) || AsciiEqualsNoCase(name, held);
        });
    if (found != remainingNames.end()) {
        remainingNames.erase(found);
        // One pickup satisfies one name; the held object stays and may satisfy the next.
        engine.nameSlots[kSlotAdded] = InternedName("");
    }
    // A list that is empty from the start ends the wait at once.
    return !remainingNames.empty();
}

std::string GetEvent::Describe()
{
    std::string text = WaitPrefix(*this, SyncEvent::Describe());
    for (const std::string& name : remainingNames)
        text += " Object Name: " + name;
    return text;
}

bool AddInventoryEvent::Update()
{
    MissionScript& engine = *MissionScript::Instance();
    MissionScriptHost& host = engine.GetHost();
    ClientGameObject* playerClient = engine.GetPlayerClient();
    // The server is asked only when connected with a player client; otherwise the engine makes the
    // item locally.
    if (host.IsConnected() && playerClient != nullptr) {
        const GameObject* player = playerClient->GetGameObject();
        if (VlComm* comm = host.GetComm(); comm != nullptr && player != nullptr)
            comm->SendMessage139(player->GetGuid(), InternedName(className.c_str()));
        // The event ends without waiting for the server's answer, and also when there was no comm
        // or game object to send with.
        return false;
    }
    engine.HandItemToPlayer(className);
    return false;
}

std::string AddInventoryEvent::Describe()
{
    return std::string(GetName().Text()) + " Waiting to add this inventory object: " + className;
}
