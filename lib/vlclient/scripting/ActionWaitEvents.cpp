// The player action waits and the action locks.
#include "vlclient/scripting/ActionWaitEvents.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "ui/core/UIBaseObject.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "utils/AsciiCase.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/social/HUDChat.h"

#include <algorithm>
#include <sstream>

namespace {

// Deploy states of a vehicle.
constexpr int32_t kDeployUndeployed = 0;
constexpr int32_t kDeployDeployed = 3;
// Child slots 4 and 5 (knife and tool) are never counted as carried items; heavy armour's holsters end at 6.
constexpr uint32_t kKnifeSlot = 4;
constexpr uint32_t kToolSlot = 5;
constexpr uint32_t kHeavyArmorFirstSlot = 6;

// Gives null when the host has no object manager. The guid is cut to 16 bits for the lookup, so
// 65537 asks for object 1.
GameObject* ActionObject(uint32_t guid)
{
    GameObjectManager* objects = MissionScript::Instance()->GetHost().GetObjectManager();
    return objects != nullptr ? objects->GetObject(static_cast<uint16_t>(guid)) : nullptr;
}

// Writes the event's name and then each guid in the list. The callers pass the guids still open,
// so targets already dealt with drop out of the text.
std::string DescribeGuids(const ScriptEvent& event, const std::list<uint32_t>& guids)
{
    std::ostringstream text;
    text << event.GetName().Text();
    for (uint32_t guid : guids)
        text << " GUID: " << guid;
    return text.str();
}

} // namespace

// The engine holds a single awaited use, so this replaces whatever an earlier wait had set.
void WaitOnUseEvent::Begin()
{
    MissionScript& engine = *MissionScript::Instance();
    engine.awaitedUseType = objectType;
    engine.awaitedUseKind = useKind;
}

// As in the other waits here, true means keep waiting. Both fields must be zero to end it, so an
// event with type 0 and kind 0 is over at its first update.
bool WaitOnUseEvent::Update()
{
    const MissionScript& engine = *MissionScript::Instance();
    return engine.awaitedUseType != 0 || engine.awaitedUseKind != 0;
}

// The list holds what is permitted: unlocking adds the pair and locking erases it. The pair is
// added only when absent, so one erase undoes any number of unlocks made here.
void ChangeActionLockEvent::Begin()
{
    auto& locks = MissionScript::Instance()->actionLocks;
    const auto same = [this](const MissionScript::ActionLock& lock) {
        return lock.name == lockName && lock.value == lockValue;
    };
    const auto found = std::find_if(locks.begin(), locks.end(), same);
    if (unlock) {
        if (found == locks.end())
            locks.push_back({lockName, lockValue});
    } else if (found != locks.end()) {
        locks.erase(found);
    }
}

bool WaitOnShowEvent::Update()
{
    HUD* hud = MissionScript::Instance()->GetHost().GetHud();
    UIPage* root = hud != nullptr ? hud->GetPage() : nullptr;
    UIBaseObject* found = root != nullptr ? root->GetChild(pagePath) : nullptr;
    // A path that leads to no page keeps waiting, even when the wait is for the page to be hidden.
    if (found == nullptr || !found->IsA(UITypePage))
        return true;
    const bool visible = static_cast<UIPage*>(found)->IsVisible();
    // Only a visible page that should be visible gets here. Pages other than the overhead map are
    // done at once; the map must also be in the named view. With "Tactical" the wait goes on while
    // the map is global; with a view that is neither name, visibility alone is enough.
    if (visible && shown) {
        if (pagePath != "OverheadMap")
            return false;
        HUDOverheadMap* map = hud->GetOverheadMap();
        const bool named = view == "Global" || view == "Tactical";
        // The map page without its window: nothing tells the view, so a named view keeps waiting.
        if (map == nullptr)
            return named;
        const bool global = map->IsGlobalView();
        if ((view == "Tactical" && !global) || (view == "Global" && global))
            return false;
        return named;
    }
    // Either the page is hidden or it should be: hidden while wanted shown, or visible while
    // wanted hidden, waits on; hidden as wanted ends the wait.
    return visible != shown;
}

// Ends at the first update that finds the anchored flag clear, so a player whose flag is already
// clear passes at once. Without a player it waits.
bool WaitOnJumpEvent::Update()
{
    const GameObject* player = MissionScript::Instance()->GetPlayer();
    return player == nullptr || (player->mFlags & GameObject::kFlagAnchored) == 0;
}

namespace {

// Points into the chat's own history, or is null without a HUD or chat. It is fetched anew for
// each use and not kept between frames.
const std::vector<UIString>* ChatHistory()
{
    HUD* hud = MissionScript::Instance()->GetHost().GetHud();
    HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
    return chat != nullptr ? &chat->GetHistory() : nullptr;
}

} // namespace

// Without a chat the start counts as an empty history, so a chat that turns up later with lines in
// it ends the wait.
void WaitOnChatEvent::Begin()
{
    const std::vector<UIString>* history = ChatHistory();
    linesAtBegin = history != nullptr ? history->size() : 0;
    lastAtBegin = history != nullptr && !history->empty() ? history->back() : UIString();
}

bool WaitOnChatEvent::Update()
{
    const std::vector<UIString>* history = ChatHistory();
    if (history == nullptr)
        return true;
    // The last line is compared as well as the count, because a history that drops an old line for
    // a new one keeps its size. Repeating the last line at an unchanged size does not end the
    // wait.
    return history->size() == linesAtBegin && (history->empty() || history->back() == lastAtBegin);
}

bool WaitOnThirdPersonEvent::Update()
{
    return MissionScript::Instance()->GetHost().IsThirdPersonView() != thirdPerson;
}

void MoveFromLocationEvent::Begin()
{
    const GameObject* player = MissionScript::Instance()->GetPlayer();
    started = player != nullptr;
    if (started)
        startPosition = player->mPosition;
}

bool MoveFromLocationEvent::Update()
{
    const GameObject* player = MissionScript::Instance()->GetPlayer();
    // Without a player there is nothing to measure: the wait starts from where the player first appears.
    if (player == nullptr)
        return true;
    if (!started) {
        startPosition = player->mPosition;
        started = true;
    }
    // Measured in a straight line from the start, not along the path walked; reaching exactly the
    // distance ends the wait.
    return (player->mPosition - startPosition).Length() < distance;
}

// Strikes off a listed guid when the host's inspected object is that one and close enough. With no
// player or nothing inspected the list stays as it is, and an empty list ends the wait either way.
bool WaitUntilFacingEvent::Update()
{
    MissionScript& engine = *MissionScript::Instance();
    const GameObject* player = engine.GetPlayer();
    const GameObject* inspected = engine.GetHost().GetInspectedObject();
    if (player == nullptr || inspected == nullptr)
        return !remainingGuids.empty();
    for (auto it = remainingGuids.begin(); it != remainingGuids.end(); ++it) {
        if (inspected->GetGuid() != *it)
            continue;
        const GameObject* object = ActionObject(*it);
        // The limit is a squared distance: the default 100 means within 10 units.
        if (object != nullptr && player->mPosition.DistanceSquared(object->mPosition) <= maxDistanceSquared) {
            remainingGuids.erase(it);
            // The erase has invalidated the iterator, so the loop must stop here.
            break;
        }
    }
    return !remainingGuids.empty();
}

std::string WaitUntilFacingEvent::Describe()
{
    std::ostringstream text;
    text << DescribeGuids(*this, remainingGuids) << " Distance Squared: " << maxDistanceSquared;
    return text.str();
}

bool WaitUntilDestroyedEvent::Update()
{
    // An object that has left the table counts as destroyed.
    remainingGuids.remove_if([](uint32_t guid) {
        const GameObject* object = ActionObject(guid);
        return object == nullptr || object->mHealth <= 0.0f;
    });
    // Runs on each update, so the player cannot be stuck on a target for want of ammunition.
    MissionScript::Instance()->RefillEmptyWeapon();
    return !remainingGuids.empty();
}

std::string WaitUntilDestroyedEvent::Describe()
{
    return DescribeGuids(*this, remainingGuids);
}

// Compares with the one hacked name the engine stores. A hack made before this wait began also
// satisfies it if its name is still there.
bool WaitUntilHackedEvent::Update()
{
    MissionScript& engine = *MissionScript::Instance();
    const char* hacked = engine.lastHackedName.Text();
    if (!AsciiEqualsNoCase(targetName, hacked != nullptr ? hacked : ""))
        return true;
    // Consumed, so a later wait does not match the same hack.
    engine.lastHackedName = InternedName("");
    return false;
}

std::string WaitUntilHackedEvent::Describe()
{
    return std::string(GetName().Text()) + " Object Name: " + targetName;
}

// Looks through the player's direct children for a matching inventory object and waits while one
// is found. Without a player there is nothing to lose, so the wait ends.
bool LoseEvent::Update()
{
    const GameObject* player = MissionScript::Instance()->GetPlayer();
    if (player == nullptr)
        return false;
    const bool heavy = player->IsKindOf(kGameObjectTypeAvatar) &&
                       static_cast<const Avatar*>(player)->GetArmorType() == Avatar::kArmorHeavy;
    const bool all = itemName == "ALL";
    // Heavy armour starts at slot 6; any other player is searched from 0 to 3 and then from 6 on.
    for (uint32_t slot = heavy ? kHeavyArmorFirstSlot : 0; slot < player->mChildren.size(); ++slot) {
        if (slot == kKnifeSlot || slot == kToolSlot)
            continue;
        const GameObject* item = player->GetChildAt(slot);
        if (item != nullptr && item->IsKindOf(kGameObjectTypeInventoryObject) &&
            (all || itemName == item->GetClassName()))
            return true;
    }
    return false;
}

void SaveFavoriteEvent::Begin()
{
    favoriteCount = static_cast<int32_t>(MissionScript::Instance()->favorites.size());
}

// Compares only the number, so removing a favourite ends the wait too, while overwriting one in
// place does not.
bool SaveFavoriteEvent::Update()
{
    return static_cast<int32_t>(MissionScript::Instance()->favorites.size()) == favoriteCount;
}

// A vehicle that no longer exists ends the wait, so a lesson cannot hang on it.
bool DeployVehicleEvent::Update()
{
    const GameObject* vehicle = ActionObject(vehicleGuid);
    if (vehicle == nullptr)
        return false;
    // The kind is tested before the cast; an object that is no vehicle counts as undeployed and
    // ends the wait.
    const int32_t state = vehicle->IsKindOf(kGameObjectTypeVehicle)
                              ? static_cast<const Vehicle*>(vehicle)->GetDeployState()
                              : 0;
    if (acceptDeployed && state == kDeployDeployed)
        return false;
    // Any state but undeployed waits on, including fully deployed (3) when that is not accepted.
    return state != kDeployUndeployed;
}
