// The player interaction menu.
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIPopupMenu.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/UpdateSet.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/ClientSquadMember.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/SquadManager.h"

namespace {

// The events of both soldiers that close the menu.
constexpr int32_t kSoldierEvents[] = {kEventObjectDeleted, kEventObjectDestroyed};

// Guards the casts to Avatar further down; null is not an avatar.
bool IsAvatar(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar);
}

// Stays squared to save the root, so callers compare it with the squared radius. Offsets of 3, 4
// and 0 give 25.
float DistanceSquared(const GameObject& a, const GameObject& b)
{
    const MessageVector p = a.GetPosition();
    const MessageVector q = b.GetPosition();
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    const float dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// A new entry set built from the page's markup source of that name; empty when the page has none.
UIDataSource* BuildEntries(UIPage& page, const char* name, HUDMenuWindow::Accelerators& hotkeys)
{
    auto* entries = new UIDataSource;
    // Attaching to a null owner takes a reference for the menu itself. Release gives it back with
    // the matching Detach.
    entries->Attach(static_cast<UIBaseObject*>(nullptr));
    HUDMenuWindow::BuildMenu(page.GetObjectFromPath(name, UITypeDataSource), entries, &hotkeys);
    return entries;
}

// Takes the pointer by reference and nulls it, so a second call, such as the destructor's after
// Detach, does nothing.
void Release(UIDataSource*& entries)
{
    if (entries != nullptr)
        entries->Detach(static_cast<UIBaseObject*>(nullptr));
    entries = nullptr;
}

VorlaneGame* Game()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

HUDPlayerInterfaceMenu::~HUDPlayerInterfaceMenu()
{
    // First of all the menu leaves the object manager and the update set, which would otherwise
    // keep pointers to a deleted menu.
    StopFollowing();
    SaveLayout();
    ReleaseData();
}

GameObject* HUDPlayerInterfaceMenu::GetPlayerObject()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

SquadManager* HUDPlayerInterfaceMenu::GetSquadManager()
{
    VorlaneGame* game = Game();
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

FriendsList* HUDPlayerInterfaceMenu::GetFriendsList()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr;
    return comm != nullptr ? comm->GetTargets().friends : nullptr;
}

UpdateSet* HUDPlayerInterfaceMenu::GetUpdateSet()
{
    VorlaneGame* game = Game();
    ClientGameObjectManager* objects = game != nullptr ? game->GetClientObjectManager() : nullptr;
    return objects != nullptr ? &objects->GetUpdateSet() : nullptr;
}

int32_t HUDPlayerInterfaceMenu::GetCharacterId(GameObject* avatar)
{
    SquadManager* squad = GetSquadManager();
    // Zero stands for unknown; OnMenuChoice then works with the name instead.
    if (squad == nullptr || !IsAvatar(avatar))
        return 0;
    if (avatar == mPlayer)
        return squad->GetPlayerCharacterId();
    // Only squad mates can be found this way. A soldier outside the squad has no member entry and
    // gives 0.
    const ClientSquadMember* member = squad->FindMemberByName(static_cast<Avatar*>(avatar)->GetName());
    return member != nullptr ? member->GetId() : 0;
}

bool HUDPlayerInterfaceMenu::IsSquadLeader(int32_t characterId)
{
    SquadManager* squad = GetSquadManager();
    return squad != nullptr && squad->IsLeader(characterId);
}

bool HUDPlayerInterfaceMenu::IsSquadMember(int32_t characterId)
{
    SquadManager* squad = GetSquadManager();
    return squad != nullptr && squad->IsMember(characterId);
}

bool HUDPlayerInterfaceMenu::Attach(UIPage* page)
{
    // A null page is no failure: nothing is bound and the answer is still true.
    if (page == nullptr)
        return true;
    HUDMenuWindow::Attach(page);
    mMenuPage = page;
    auto* menu = static_cast<UIPopupMenu*>(page->GetObjectFromPath("MenuPage.Menu", UITypePopupMenu));
    if (menu != nullptr) {
        mMenu = menu;
        menu->AddCallback(this);
        // The menu is made at least as wide as its title.
        if (auto* title = static_cast<UIWidget*>(page->GetObjectFromPath("MenuPage.MenuTitle", UITypeWidget)))
            menu->SetMinimumItemWidth(title->GetWidth());
    }
    // Sets from an earlier Attach are given back before the pointers are overwritten; otherwise
    // their references would be lost.
    ReleaseData();
    mMemberData = BuildEntries(*page, "SquadMemberData", mMemberHotkeys);
    mKickData = BuildEntries(*page, "SquadLeaderKickData", mKickHotkeys);
    mInviteData = BuildEntries(*page, "SquadLeaderInviteData", mInviteHotkeys);
    // The page is made 32 wider than the menu, so a menu 200 wide gives a page of 232. The height
    // stays.
    if (menu != nullptr)
        page->SetSize({menu->GetWidth() + 32, page->GetHeight()});
    mInputFlags = kInputWhileFocused;
    RefreshInputMode();
    SetFrameWidget(static_cast<UIWidget*>(page->GetObjectFromPath("MenuPage", UITypeWidget)));
    mFocusFollowsPointer = true;
    LoadLayout();
    return true;
}

void HUDPlayerInterfaceMenu::Detach()
{
    // The layout is saved while the page is still attached.
    SaveLayout();
    StopFollowing();
    // The base lets go before the entry sets and hotkeys are dropped, because mSource and
    // mAccelerators may still point at them.
    HUDMenuWindow::Detach();
    ReleaseData();
    mMemberHotkeys.clear();
    mKickHotkeys.clear();
    mInviteHotkeys.clear();
    mMenuPage = nullptr;
}

void HUDPlayerInterfaceMenu::ReleaseData()
{
    Release(mMemberData);
    Release(mKickData);
    Release(mInviteData);
}

bool HUDPlayerInterfaceMenu::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget == nullptr || widget != mMenuPage)
        return true;
    return HUDMenuWindow::OnMessage(widget, message);
}

void HUDPlayerInterfaceMenu::OnFocusChanged(bool focused)
{
    HUDMenuWindow::OnFocusChanged(focused);
    // The UI's keyboard capture follows the focus, so it is given up again when the menu loses it.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(focused);
}

void HUDPlayerInterfaceMenu::OnHide(UIWidget* widget)
{
    HUDMenuWindow::OnHide(widget);
    // Hides of the menu's own page end the following, whoever caused them; a hide of another
    // widget does not.
    if (widget != nullptr && widget == mMenuPage)
        StopFollowing();
}

void HUDPlayerInterfaceMenu::Observe(GameObject* object, bool on)
{
    GameObjectManager* manager = GameObjectManager::Instance();
    // Null is ignored, so Open and StopFollowing can pass mPlayer and mTarget without asking
    // whether they are set.
    if (object == nullptr || manager == nullptr)
        return;
    for (int32_t id : kSoldierEvents) {
        if (on)
            manager->StartObservingObject(this, object, id);
        else
            manager->StopObservingObject(this, object, id);
    }
}

// May be called again while the menu is open, to change to another soldier. The flags
// mObservingAll and mUpdating keep that from registering the menu twice.
void HUDPlayerInterfaceMenu::Open(GameObject* target)
{
    if (mMenuPage == nullptr)
        return;
    if (!mMenuPage->IsVisible()) {
        SetVisible(true);
        SetFocused(true, false);
    }
    GameObjectManager* manager = GameObjectManager::Instance();
    if (manager != nullptr && !mObservingAll) {
        manager->StartObservingEvent(this, kEventControlledObjectChanged);
        mObservingAll = true;
    }
    // The old pair is dropped before the pointers are overwritten; afterwards there would be no
    // way left to end those observations.
    Observe(mPlayer, false);
    Observe(mTarget, false);
    GameObject* player = GetPlayerObject();
    // Only soldiers are kept. With anything else the pointer stays null, and the next Update
    // closes the menu.
    mPlayer = IsAvatar(player) ? player : nullptr;
    mTarget = IsAvatar(target) ? target : nullptr;
    Observe(mPlayer, true);
    Observe(mTarget, true);
    if (!mUpdating) {
        // The set is remembered, so StopFollowing removes the menu from the one it was added to,
        // even if GetUpdateSet would give another by then.
        mUpdateSet = GetUpdateSet();
        if (mUpdateSet != nullptr) {
            mUpdateSet->Add(this);
            mUpdating = true;
        }
    }
    SelectMenu(target);
}

// Undoes what Open registered and can be repeated: the flags and pointers are reset, so a second
// call finds nothing to undo. Hiding, detaching, CloseByHUD and the destructor all come through
// here.
void HUDPlayerInterfaceMenu::StopFollowing()
{
    if (mObservingAll) {
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
        mObservingAll = false;
    }
    Observe(mPlayer, false);
    Observe(mTarget, false);
    mPlayer = mTarget = nullptr;
    if (mUpdating && mUpdateSet != nullptr)
        mUpdateSet->Remove(this);
    mUpdating = false;
    mUpdateSet = nullptr;
}

void HUDPlayerInterfaceMenu::SelectMenu(GameObject* target)
{
    UIDataSource* entries = nullptr;
    Accelerators* hotkeys = nullptr;
    // Without a player both stay null, and the menu is bound to no entries.
    if (mPlayer != nullptr) {
        const int32_t playerId = GetCharacterId(mPlayer);
        // A leader sees the kick entries for a squad mate and the invite entries for someone else.
        // A plain member sees the member entries whoever the target is, and a player without a
        // squad the invite entries.
        if (IsSquadLeader(playerId)) {
            const bool mate = IsSquadMember(GetCharacterId(target));
            entries = mate ? mKickData : mInviteData;
            hotkeys = mate ? &mKickHotkeys : &mInviteHotkeys;
        } else if (IsSquadMember(playerId)) {
            entries = mMemberData;
            hotkeys = &mMemberHotkeys;
        } else {
            entries = mInviteData;
            hotkeys = &mInviteHotkeys;
        }
    }
    // The same set again keeps the menu's items as they are.
    if (entries == mSource && hotkeys == mAccelerators)
        return;
    // Reached only when the set changes, although Update asks on each frame.
    SetMenu(mMenu, entries, hotkeys);
}

void HUDPlayerInterfaceMenu::CloseByHUD()
{
    // The HUD is asked first and the menu hides itself only when there is none. Afterwards mPlayer
    // and mTarget are null, so callers that still need them must copy them before.
    if (HUD* hud = GetHUD())
        hud->HidePlayerInterfaceMenu();
    else
        Hide();
    // A menu already hidden never hears its hide: it stops here.
    StopFollowing();
}

void HUDPlayerInterfaceMenu::Update(const Timer& /*timer*/)
{
    if (mPlayer != nullptr && mTarget != nullptr) {
        const float radius = mTarget->GetUseRadius();
        // The limit itself is outside: with a use radius of 5, a distance of exactly 5 compares 25
        // with 25 and closes the menu.
        if (DistanceSquared(*mPlayer, *mTarget) < radius * radius) {
            // Chosen again on each frame, so a change in the squad while the menu is open swaps
            // the entries.
            SelectMenu(mTarget);
            return;
        }
    }
    CloseByHUD();
}

void HUDPlayerInterfaceMenu::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    // The three events end the same way: the menu does not try to go on with a new player object.
    case kEventControlledObjectChanged:
    case kEventObjectDestroyed:
    case kEventObjectDeleted:
        CloseByHUD();
        break;
    default:
        break;
    }
}

bool HUDPlayerInterfaceMenu::OnMenuChoice(int32_t menuIndex)
{
    // Copied first, because CloseByHUD clears both members and the trade entry needs them after
    // it.
    GameObject* player = mPlayer;
    GameObject* target = mTarget;
    switch (menuIndex) {
    case kEntryTrade:
        // The menu is gone before the trade pane opens, and the player comes in as the one who
        // sends the invitation.
        CloseByHUD();
        if (HUD* hud = GetHUD(); hud != nullptr && player != nullptr && target != nullptr)
            hud->OpenTrade(player, target, true);
        break;
    case kEntryInvite:
        // Open stores only soldiers in mTarget, so null is the one case to rule out before the
        // cast to Avatar. The menu stays open after an invite.
        if (SquadManager* squad = GetSquadManager(); squad != nullptr && target != nullptr) {
            // A soldier outside the squad is known by name only: the server looks the name up.
            if (const int32_t id = GetCharacterId(target); id != 0)
                squad->InvitePlayer(id);
            else
                squad->InviteByName(static_cast<Avatar*>(target)->GetName());
        }
        break;
    case kEntryKick:
        if (SquadManager* squad = GetSquadManager(); squad != nullptr && target != nullptr) {
            // As with the invite, the id is used when the squad knows it, and the name when it is
            // 0.
            if (const int32_t id = GetCharacterId(target); id != 0)
                squad->RemoveMember(id);
            else
                squad->RemoveByName(static_cast<Avatar*>(target)->GetName());
        }
        break;
    case kEntryAddFriend:
        if (FriendsList* friends = GetFriendsList(); friends != nullptr && IsAvatar(target))
            friends->AddFriend(static_cast<Avatar*>(target)->GetName());
        break;
    case kEntryClose:
        CloseByHUD();
        break;
    default:
        break;
    }
    // True for an entry without a case as well, which does nothing and leaves the menu open.
    return true;
}
