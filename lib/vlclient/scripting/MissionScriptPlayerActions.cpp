// Mission script engine: the builders of the text, page and widget actions, the player-event waits, the
// inventory action, the player action waits and the action locks, and the refill of the player's empty
// weapon that the destroy wait keeps up.
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/ActionWaitEvents.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/scripting/PlayerWaitEvents.h"
#include "vlclient/scripting/TextEvents.h"
#include "vlclient/shell/Audio.h"

#include <variant>

namespace {

// The largest object guid; script guids beyond it name no object.
constexpr int32_t kMaxObjectGuid = 65535;
constexpr const char* kRefillSound = "Basic_Ammo.mp3";
// This is a key that HUD::Localize turns into the displayed text, not the text itself.
constexpr const char* kRefillNotice = "@OfflineMission_Ammo";

// Events join the root in call order, which the builders that add a "$wait" and then a second
// event depend on.
template <class Event> Event* AppendPlayerAction(MissionScript& engine, const char* keyword)
{
    Event* event = new Event;
    event->SetName(InternedName(keyword));
    engine.rootEvent->AddChild(event);
    return event;
}

// The guids of a wait, in order, without those no object can have.
std::list<uint32_t> ScriptGuids(const char* keyword, const std::vector<int32_t>& guids)
{
    std::list<uint32_t> kept;
    for (int32_t guid : guids) {
        // The range is tested while the number is still signed; after the cast, -1 would be
        // 4294967295. Only the bad entry is skipped, so 5, -1, 70000, 9 becomes 5, 9, and the
        // result may be empty.
        if (guid < 0 || guid > kMaxObjectGuid) {
            LogWrite(LOG_INFO, "MissionScript", keyword, "guid %d is no object's: dropped", guid);
            continue;
        }
        kept.push_back(static_cast<uint32_t>(guid));
    }
    return kept;
}

} // namespace

// Unpacks the converted values and calls the matching builder; false means the id does not belong
// to this group and nothing was built. The values must come from ConvertMissionArguments for the
// same id: the indexes are unchecked, and std::get throws when a value has another type.
bool MissionScript::BuildPlayerActionKeyword(int32_t id, const ScriptValues& values)
{
    // The explicit return type hands out a reference into values and avoids copying the string. It
    // is valid only as long as values is.
    const auto text = [&values](size_t i) -> const std::string& { return std::get<std::string>(values[i]); };
    const auto number = [&values](size_t i) { return std::get<int32_t>(values[i]); };
    switch (id) {
    case kText:
        BuildText(text(0), number(1));
        return true;
    case kTextDialog:
        BuildTextDialog(text(0), number(1));
        return true;
    case kShow:
        BuildShow(text(0), std::get<bool>(values[1]), text(2));
        return true;
    case kSetPage:
        BuildSetPage(text(0));
        return true;
    case kClickItem:
        BuildClickItem(text(0));
        return true;
    case kWaitClick:
        BuildWaitClick(number(0));
        return true;
    case kFlash:
        BuildFlash(text(0));
        return true;
    // These seven share one form, a target text and a time limit, so one builder serves them and
    // the id tells it which event to make.
    case kUse:
    case kAddShortcut:
    case kArmor:
    case kEquip:
    case kMount:
    case kUnpack:
    case kWaitClose:
        BuildSlotWait(id, text(0), number(1));
        return true;
    case kGet: {
        std::vector<std::string> names;
        // Leaves out the last value, which is the time limit: "a", "b", limit yields two names.
        // Writing i + 1 < size, and not i < size - 1, avoids the unsigned wrap when values is
        // empty.
        for (size_t i = 0; i + 1 < values.size(); ++i)
            names.push_back(text(i));
        BuildGet(names);
        return true;
    }
    case kAddInventory:
        BuildAddInventory(text(0));
        return true;
    case kWaitOnUse:
        BuildWaitOnUse(number(0), number(1));
        return true;
    case kChangeActionLock:
        BuildChangeActionLock(text(0), number(1), std::get<bool>(values[2]));
        return true;
    case kWaitOnShow:
        BuildWaitOnShow(text(0), std::get<bool>(values[1]), text(2));
        return true;
    case kMoveFromLocation:
        BuildMoveFromLocation(std::get<float>(values[0]));
        return true;
    case kWaitOnJump:
        BuildWaitOnJump();
        return true;
    case kWaitOnChat:
        BuildWaitOnChat();
        return true;
    case kWaitOnThirdPerson:
        BuildWaitOnThirdPerson(std::get<bool>(values[0]));
        return true;
    case kWaitUntilFacing: {
        std::vector<int32_t> guids;
        // The last value is the distance and has another type, so reading it as a guid would
        // throw.
        for (size_t i = 0; i + 1 < values.size(); ++i)
            guids.push_back(number(i));
        BuildWaitUntilFacing(guids, std::get<float>(values.back()));
        return true;
    }
    case kWaitUntilDestroyed: {
        std::vector<int32_t> guids;
        // No trailing value follows here, so the loop runs over the whole list, unlike the one for
        // the facing wait.
        for (size_t i = 0; i < values.size(); ++i)
            guids.push_back(number(i));
        BuildWaitUntilDestroyed(guids);
        return true;
    }
    case kWaitUntilHacked:
        BuildWaitUntilHacked(text(0));
        return true;
    case kLose:
        BuildLose(text(0));
        return true;
    case kSaveFavorite:
        BuildSaveFavorite();
        return true;
    case kDeployVehicle:
        BuildDeployVehicle(number(0), std::get<bool>(values[1]));
        return true;
    default:
        return false;
    }
}

void MissionScript::BuildText(const std::string& text, int32_t charsPerSecond)
{
    auto* event = AppendPlayerAction<TextEvent>(*this, "$text");
    event->text = text;
    event->charsPerSecond = charsPerSecond;
}

void MissionScript::BuildTextDialog(const std::string& key, int32_t charsPerSecond)
{
    // Named as the chat line is: both describe themselves as "$text".
    auto* event = AppendPlayerAction<TextDialogEvent>(*this, "$text");
    event->text = key;
    event->charsPerSecond = charsPerSecond;
}

void MissionScript::BuildShow(const std::string& page, bool show, const std::string& subPage)
{
    auto* event = AppendPlayerAction<ShowEvent>(*this, "$show");
    event->pagePath = page;
    event->show = show;
    event->subPage = subPage;
}

void MissionScript::BuildSetPage(const std::string& page)
{
    AppendPlayerAction<SetPageEvent>(*this, "$set_page")->widgetPath = page;
}

void MissionScript::BuildClickItem(const std::string& widget)
{
    AppendPlayerAction<ClickItemEvent>(*this, "$click_item")->widgetPath = widget;
}

// Makes two sibling events: the time limit is held by a separate "$wait" placed directly before
// the click wait. Keep them adjacent and in this order.
void MissionScript::BuildWaitClick(int32_t milliseconds)
{
    AppendPlayerAction<WaitEvent>(*this, "$wait")->durationMs = milliseconds;
    AppendPlayerAction<WaitClickEvent>(*this, "$wait_click");
}

void MissionScript::BuildFlash(const std::string& widget)
{
    AppendPlayerAction<FlashEvent>(*this, "$flash")->widgetPath = widget;
}

// As with the click wait, the limit goes into its own "$wait" event just ahead of the one that
// waits for the action. The event types share the base NameSlotWaitEvent, so the target is set
// once after the switch.
void MissionScript::BuildSlotWait(int32_t id, const std::string& target, int32_t milliseconds)
{
    AppendPlayerAction<WaitEvent>(*this, "$wait")->durationMs = milliseconds;
    NameSlotWaitEvent* event = nullptr;
    switch (id) {
    case kUse:
        event = AppendPlayerAction<UseEvent>(*this, "$use");
        break;
    case kAddShortcut:
        event = AppendPlayerAction<AddShortcutEvent>(*this, "$add_shortcut");
        break;
    case kArmor:
        event = AppendPlayerAction<ArmorEvent>(*this, "$armor");
        break;
    case kEquip:
        event = AppendPlayerAction<EquipEvent>(*this, "$equip");
        break;
    case kMount:
        event = AppendPlayerAction<MountEvent>(*this, "$mount");
        break;
    case kUnpack:
        event = AppendPlayerAction<UnpackEvent>(*this, "$unpack");
        break;
    // Meant for kWaitClose, the one id the dispatcher sends that has no case above. Any other id
    // would also end up here, so a new slot keyword needs its own case; in return, event is never
    // null below.
    default:
        event = AppendPlayerAction<WaitPageCloseEvent>(*this, "$wait_close");
        break;
    }
    event->targetName = target;
}

void MissionScript::BuildGet(const std::vector<std::string>& classNames)
{
    // Uses the constant directly, since the dispatcher does not pass on the limit that ends the
    // converted values. Both are kNoTimeLimitMs.
    AppendPlayerAction<WaitEvent>(*this, "$wait")->durationMs = kNoTimeLimitMs;
    auto* event = AppendPlayerAction<GetEvent>(*this, "$get");
    // A class name listed twice is stored twice.
    event->remainingNames.assign(classNames.begin(), classNames.end());
}

void MissionScript::BuildAddInventory(const std::string& className)
{
    AppendPlayerAction<AddInventoryEvent>(*this, "$add_inventory")->className = className;
}

// The object type comes first and the use kind second, both plain integers that the compiler
// cannot tell apart. The kind is 0 when the line omits it.
void MissionScript::BuildWaitOnUse(int32_t objectType, int32_t useKind)
{
    auto* event = AppendPlayerAction<WaitOnUseEvent>(*this, "$wait_on_use");
    event->objectType = objectType;
    event->useKind = useKind;
}

void MissionScript::BuildChangeActionLock(const std::string& name, int32_t value, bool unlock)
{
    auto* event = AppendPlayerAction<ChangeActionLockEvent>(*this, "$change_action_lock");
    event->lockName = name;
    event->lockValue = value;
    event->unlock = unlock;
}

void MissionScript::BuildWaitOnShow(const std::string& page, bool shown, const std::string& view)
{
    auto* event = AppendPlayerAction<WaitOnShowEvent>(*this, "$wait_on_show");
    event->pagePath = page;
    event->shown = shown;
    event->view = view;
}

void MissionScript::BuildMoveFromLocation(float distance)
{
    AppendPlayerAction<MoveFromLocationEvent>(*this, "$move_from_location")->distance = distance;
}

void MissionScript::BuildWaitOnJump()
{
    AppendPlayerAction<WaitOnJumpEvent>(*this, "$wait_on_jump");
}

void MissionScript::BuildWaitOnChat()
{
    AppendPlayerAction<WaitOnChatEvent>(*this, "$wait_on_chat");
}

void MissionScript::BuildWaitOnThirdPerson(bool thirdPerson)
{
    AppendPlayerAction<WaitOnThirdPersonEvent>(*this, "$wait_on_third_person")->thirdPerson = thirdPerson;
}

void MissionScript::BuildWaitUntilFacing(const std::vector<int32_t>& guids, float distance)
{
    auto* event = AppendPlayerAction<WaitUntilFacingEvent>(*this, "$wait_until_facing");
    event->remainingGuids = ScriptGuids("$wait_until_facing", guids);
    // Stored squared so that it can be compared with a squared distance without a square root: 20
    // becomes 400. The sign is lost, so -20 gives 400 as well.
    event->maxDistanceSquared = distance * distance;
}

void MissionScript::BuildWaitUntilDestroyed(const std::vector<int32_t>& guids)
{
    auto* event = AppendPlayerAction<WaitUntilDestroyedEvent>(*this, "$wait_until_destroyed");
    // The event is added even when every guid was dropped, and its list is then empty.
    event->remainingGuids = ScriptGuids("$wait_until_destroyed", guids);
}

void MissionScript::BuildWaitUntilHacked(const std::string& className)
{
    AppendPlayerAction<WaitUntilHackedEvent>(*this, "$wait_until_hacked")->targetName = className;
}

void MissionScript::BuildLose(const std::string& className)
{
    AppendPlayerAction<LoseEvent>(*this, "$lose")->itemName = className;
}

void MissionScript::BuildSaveFavorite()
{
    AppendPlayerAction<SaveFavoriteEvent>(*this, "$save_favorite");
}

void MissionScript::BuildDeployVehicle(int32_t guid, bool acceptDeployed)
{
    // Checked before the event is made, so a bad guid leaves nothing in the root. The guid lists
    // differ: there only the entry is lost and the event stays.
    if (guid < 0 || guid > kMaxObjectGuid) {
        LogWrite(LOG_INFO, "MissionScript", "$deploy_vehicle", "guid %d is no object's: dropped", guid);
        return;
    }
    auto* event = AppendPlayerAction<DeployVehicleEvent>(*this, "$deploy_vehicle");
    // The range check above makes this cast lossless, because 0 to 65535 is exactly what uint16_t
    // holds.
    event->vehicleGuid = static_cast<uint16_t>(guid);
    event->acceptDeployed = acceptDeployed;
}

// Acts only when the player holds a weapon that cannot fire and the search finds no ammunition to
// reload it with. In any other case it returns without sound, notice or change, so it can be
// called repeatedly.
void MissionScript::RefillEmptyWeapon()
{
    ClientGameObject* playerClient = GetPlayerClient();
    GameObject* held = playerClient != nullptr ? playerClient->GetHeldObject() : nullptr;
    // The type test must come before the static_cast below, which does no check of its own. A
    // missing player client ends here too, as a null held object.
    if (held == nullptr || !held->IsKindOf(kGameObjectTypeWeapon))
        return;
    auto* weapon = static_cast<Weapon*>(held);
    // Needed only as outputs of the search; just its true or false result is used.
    GameObject* reload = nullptr;
    int32_t reloadSlot = -1;
    // The inventory is searched only if the weapon cannot fire, since || stops at the first true
    // operand.
    if (weapon->CanFire() || weapon->FindInventoryAmmo(1, reload, reloadSlot))
        return;
    // Sound and notice are optional extras: without an audio service or a HUD each is skipped and
    // the weapon is still refilled.
    if (Audio* audio = GetHost().GetAudio()) {
        audio->Play2D(InternedName(kRefillSound), 1);
        audio->SetVolume2D(InternedName(kRefillSound), 1.0f, 0.5f);
    }
    if (HUD* hud = GetHost().GetHud())
        hud->PrintToChat(hud->Localize(kRefillNotice));
    // Sets the count to the maximum and does not add to it, so repeated refills cannot pile up
    // ammunition.
    weapon->SetAmmoCount(weapon->GetFireModeMaxAmmo(-1), -1);
}
