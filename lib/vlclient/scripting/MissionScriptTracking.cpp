// What the mission script notices of the player: the events of the player's objects that fill the name slots,
// the callbacks of the watched widgets, and the page the script is bound to.
#include "vlclient/scripting/MissionScript.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIWidget.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/scripting/MissionScriptHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The player's own events the engine watches, in the order they are registered.
constexpr int32_t kPlayerEvents[] = {
    kEventChildAdded,      kEventArmorReplaced, kEventHeldObjectChanged,
    kEventObjectNotice,    kEventParentChanged, kEventObjectDestroyed,
    kEventObjectDeleted,   kEventShortcutSet,   kEventControlledVehicleChanged,
    kEventChildSlotChanged};
// Event 147 from any object: the drop the drop-pod action waits for has landed.
constexpr int32_t kEventDropLanded = kEventShuttleLanding;

// The slot index that stands for the equipment terminal's hands (events 8 and 10).
constexpr int32_t kHandsSlot = 250;
// Holster slots 0 to 3 are the weapon holsters.
constexpr uint32_t kWeaponHolsters = 4;

// Indices into nameSlots. The order matters: ClearActivation resets the range from kSlotNotice up
// to, but not including, kSlotHands. A slot inserted before kSlotHands is cleared with the others,
// while one added after it keeps its name.
enum NameSlot : size_t {
    kSlotNotice = 0,
    // Filled by a child added to the player and also by a newly controlled vehicle, so the later
    // of the two wins.
    kSlotAdded = 1,
    kSlotArmor = 2,
    // Shared by weapons entering holsters 0 to 3 and by the object held in hand; the last event
    // overwrites the name.
    kSlotHolstered = 3,
    kSlotMount = 4,
    kSlotShortcut = 5,
    kSlotHiddenPage = 6,
    kSlotHands = 7,
};

// The mark of a cleared slot. It differs from the empty name that a parent change writes when the
// new parent is null.
InternedName NullName()
{
    return InternedName("null");
}

InternedName ClassNameOf(const GameObject& object)
{
    return InternedName(object.GetClassName());
}

// The class name of the armour the avatar wears; false without armour.
bool ArmorName(const GameObject* object, InternedName& name)
{
    // The kind is checked first because the cast below is a static one.
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return false;
    const auto* avatar = static_cast<const Avatar*>(object);
    if (avatar->GetAvatarArmor() == nullptr)
        return false;
    // The name is built aside and handed over only on success, so on failure the caller's name is
    // left as it was.
    std::string className;
    if (!Avatar::BuildArmorClassName(avatar->mEmpire, avatar->GetArmorType(), avatar->GetSex(),
                                     avatar->GetArmorSubtype(), className))
        return false;
    name = InternedName(className.c_str());
    return true;
}

} // namespace

void MissionScript::StartObserving()
{
    GameObjectManager* objects = GetHost().GetObjectManager();
    if (objects == nullptr)
        return;
    // Each registration is made once, however often observing starts (every change of controlled object
    // starts it again), so that the one stop of Reset ends it; one left on an earlier player is taken away.
    const auto holds = [this](GameObject* object, int32_t id) {
        // A record without an object stands for an event watched from any object, which is why the
        // calls below ask with nullptr.
        for (const ObservationRecord& record : mObservationRecords)
            if (record.object == object && record.eventId == id)
                return true;
        return false;
    };
    // Registered before the player is looked up, so that with no player yet the engine still hears
    // of the one that comes later and starts again from there.
    if (!holds(nullptr, kEventControlledObjectChanged))
        objects->StartObservingEvent(this, kEventControlledObjectChanged);
    GameObject* player = GetPlayer();
    // The loop walks a copy, since ending an observation may change mObservationRecords underneath
    // it.
    const std::vector<ObservationRecord> held = mObservationRecords;
    for (const ObservationRecord& record : held)
        if (record.object != nullptr && record.object != player)
            objects->StopObservingObject(this, record.object, record.eventId);
    if (player == nullptr)
        return;
    for (int32_t id : kPlayerEvents)
        if (!holds(player, id))
            objects->StartObservingObject(this, player, id);
    if (!holds(nullptr, kEventDropLanded))
        objects->StartObservingEvent(this, kEventDropLanded);
    // Events report only changes, so what the player already wears and holds has to be read once
    // here.
    RefreshPlayerNames();
    if (HUD* hud = GetHost().GetHud()) {
        hud->CloseAllPanes();
        hud->CloseExclusiveWindows();
    }
}

void MissionScript::StopObserving()
{
    GameObjectManager* objects = GetHost().GetObjectManager();
    if (objects == nullptr)
        return;
    // Ended before the player check, so this registration goes even when there is no player left
    // to stop observing.
    objects->StopObservingEvent(this, kEventControlledObjectChanged);
    GameObject* player = GetPlayer();
    if (player == nullptr)
        return;
    for (int32_t id : kPlayerEvents)
        objects->StopObservingObject(this, player, id);
    objects->StopObservingEvent(this, kEventDropLanded);
}

// Reads the armour and the held object directly from the player. A slot with nothing to report
// keeps its former name instead of being cleared.
void MissionScript::RefreshPlayerNames()
{
    GameObject* player = GetPlayer();
    if (player == nullptr)
        return;
    InternedName armor;
    if (ArmorName(player, armor))
        nameSlots[kSlotArmor] = armor;
    if (player->IsKindOf(kGameObjectTypeAvatar)) {
        if (GameObject* held = static_cast<Avatar*>(player)->GetHeldObject())
            nameSlots[kSlotHolstered] = ClassNameOf(*held);
    }
}

// The event's id decides which derived event type it is cast to, so each case must cast to the
// type sent with that id.
void MissionScript::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        // A stopped script is reset on this event rather than bound to the new object.
        if (stopped) {
            Reset();
            return;
        }
        StartObserving();
        // Tested again, as the flag may have been set while StartObserving ran.
        if (stopped)
            Reset();
        return;
    case kEventObjectDestroyed:
    case kEventObjectDeleted:
        if (stopped)
            Reset();
        else if (event.object != nullptr && event.object == GetPlayer())
            StopObserving();
        return;
    case kEventDropLanded:
        event147Received = true;
        return;
    case kEventChildAdded: {
        const auto& added = static_cast<const ChildEvent&>(event);
        // An object put straight into the hands slot is ignored here; only a move into that slot,
        // handled in the next case, names the hands.
        if (added.child == nullptr || added.slot == kHandsSlot)
            return;
        nameSlots[kSlotAdded] = ClassNameOf(*added.child);
        // The unsigned cast makes one comparison cover both ends: slot 3 passes, slot 4 does not,
        // and -1 becomes 4294967295 and fails too.
        if (static_cast<uint32_t>(added.slot) < kWeaponHolsters)
            nameSlots[kSlotHolstered] = ClassNameOf(*added.child);
        return;
    }
    case kEventChildSlotChanged: {
        const auto& moved = static_cast<const ChildSlotChangeEvent&>(event);
        if (moved.child == nullptr)
            return;
        if (moved.newSlot == kHandsSlot)
            nameSlots[kSlotHands] = ClassNameOf(*moved.child);
        else if (static_cast<uint32_t>(moved.newSlot) < kWeaponHolsters)
            nameSlots[kSlotHolstered] = ClassNameOf(*moved.child);
        return;
    }
    case kEventParentChanged: {
        const auto& mounted = static_cast<const ParentChangeEvent&>(event);
        nameSlots[kSlotMount] =
            mounted.newParent != nullptr ? ClassNameOf(*mounted.newParent) : InternedName("");
        return;
    }
    case kEventArmorReplaced: {
        InternedName armor;
        // The event's armour only has to be present; the name comes from what the avatar wears at
        // this moment.
        if (static_cast<const ArmorChangedEvent&>(event).armor != nullptr && ArmorName(event.object, armor))
            nameSlots[kSlotArmor] = armor;
        return;
    }
    case kEventControlledVehicleChanged:
        if (event.object != nullptr && event.object->IsKindOf(kGameObjectTypeAvatar)) {
            if (GameObject* owned = static_cast<Avatar*>(event.object)->GetControlledVehicle())
                nameSlots[kSlotAdded] = ClassNameOf(*owned);
        }
        return;
    case kEventHeldObjectChanged:
        // Emptying the hands sends no new object, so the slot goes on naming the last one held.
        if (GameObject* held = static_cast<const HeldObjectEvent&>(event).newObject)
            nameSlots[kSlotHolstered] = ClassNameOf(*held);
        return;
    case kEventShortcutSet: {
        const auto& shortcut = static_cast<const ShortcutEvent&>(event);
        if (shortcut.index != -1)
            nameSlots[kSlotShortcut] = InternedName(shortcut.text1.c_str());
        return;
    }
    case kEventObjectNotice: {
        GameObject* subject = static_cast<const SubjectEvent&>(event).subject;
        if (subject == nullptr)
            return;
        nameSlots[kSlotNotice] = ClassNameOf(*subject);
        // Kept apart from the slots, so ClearActivation does not wipe it.
        if (subject->IsHacked())
            lastHackedName = ClassNameOf(*subject);
        return;
    }
    default:
        return;
    }
}

UIPage* MissionScript::GetScriptPage()
{
    // The bound page takes precedence; the HUD's page serves only while none is bound.
    if (scriptPage != nullptr)
        return scriptPage;
    HUD* hud = GetHost().GetHud();
    return hud != nullptr ? hud->GetPage() : nullptr;
}

void MissionScript::BindPage(UIPage* page)
{
    // Binding again, even to the same page, first removes the old callback and the watched
    // widgets, so the page never holds this callback twice through here. A null page amounts to
    // unbinding.
    if (scriptPage != nullptr)
        UnbindPage();
    if (page != nullptr)
        page->AddCallback(this);
    scriptPage = page;
}

void MissionScript::UnbindPage()
{
    UnwatchWidgets();
    if (scriptPage != nullptr)
        scriptPage->RemoveCallback(this);
    scriptPage = nullptr;
}

bool MissionScript::WatchWidget(std::string_view name)
{
    UIPage* page = GetScriptPage();
    if (page == nullptr)
        return false;
    // A direct child of that name is preferred. If there is none, or it is not a widget, the wider
    // search gets a try.
    UIBaseObject* found = page->GetChild(name);
    if (found == nullptr || !found->IsA(UITypeWidget))
        found = page->FindObject(name);
    if (found == nullptr || !found->IsA(UITypeWidget))
        return false;
    auto* widget = static_cast<UIWidget*>(found);
    // The callback is added only on first insertion, matching the single removal in
    // UnwatchWidgets. Watching a widget again still returns true.
    if (watchedWidgets.insert(widget).second)
        widget->AddCallback(this);
    return true;
}

void MissionScript::UnwatchWidgets()
{
    // Also without a bound page: widgets watched on the HUD's page must not go on counting presses for a
    // later click wait.
    for (UIWidget* widget : watchedWidgets)
        widget->RemoveCallback(this);
    watchedWidgets.clear();
}

bool MissionScript::HasActivatedWidgets() const
{
    return !activatedWidgets.empty();
}

void MissionScript::ClearActivation()
{
    UnwatchWidgets();
    // Stops short of kSlotHands, so the name of the object in the terminal's hands outlives the
    // clearing.
    for (size_t slot = kSlotNotice; slot < kSlotHands; ++slot)
        nameSlots[slot] = NullName();
    activatedWidgets.clear();
}

void MissionScript::OnShow(UIWidget*)
{
}

void MissionScript::OnHide(UIWidget* widget)
{
    if (widget == nullptr || !widget->IsA(UITypePage))
        return;
    // The path is relative to the script's page when there is one, and absolute otherwise, so the
    // stored name depends on which page is in use.
    UIPage* page = GetScriptPage();
    std::string path;
    if (page != nullptr)
        page->GetRelativePath(widget, path);
    else
        path = widget->GetAbsolutePath();
    nameSlots[kSlotHiddenPage] = InternedName(path.c_str());
}

// The button, checkbox, grid, tab and selection callbacks below all end here, so what is kept is
// the widget's name and not the kind of action. Names gather until ClearActivation, and
// HasActivatedWidgets asks only whether there are any.
void MissionScript::OnWidgetActivated(UIWidget* widget)
{
    if (widget != nullptr)
        activatedWidgets.insert(widget->GetName());
}

void MissionScript::OnButtonPressed(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

void MissionScript::OnCheckboxSet(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

void MissionScript::OnCheckboxChecked(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

void MissionScript::OnCheckboxUnchecked(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

void MissionScript::OnGridSelectionChanged(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

void MissionScript::OnTabbedPaneChanged(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

void MissionScript::OnSelectionChanged(UIWidget* widget)
{
    OnWidgetActivated(widget);
}

bool MissionScript::IsActionLockBypassed() const
{
    // Offline, every action lock of the script counts.
    return false;
}
