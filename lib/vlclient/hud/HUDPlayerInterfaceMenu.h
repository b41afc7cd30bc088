// The player interaction menu: what the player may do with another player's soldier (trade, squad invite or
// kick, add as friend), one of three entry sets by the squad relation of the two players, open while the
// other soldier stays within its use radius.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UIString.h"
#include "vlclient/objects/Updatable.h"
#include "vlclient/terminals/HUDMenuWindow.h"

#include <cstdint>

class FriendsList;
class GameObject;
class SquadManager;
class UIDataSource;
class UIPage;
class UpdateSet;

// The menu observes event 0 of every object and events 13 and 22 of both soldiers while open, and takes
// part in the client object manager's per-frame update; each of them may close it. It holds a reference on
// each of its three entry sets.
class HUDPlayerInterfaceMenu : public HUDMenuWindow, public GameObjectObserver, public Updatable {
public:
    // The entries the menu acts on.
    enum Entry : int32_t {
        kEntryTrade = 0,
        kEntryInvite = 1,
        kEntryKick = 2,
        kEntryAddFriend = 3,
        kEntryClose = 5,
    };

    HUDPlayerInterfaceMenu() = default;
    ~HUDPlayerInterfaceMenu() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // Only messages to the window's own page reach the menu's letters.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnHide(UIWidget* widget) override;
    void OnFocusChanged(bool focused) override;
    bool OnMenuChoice(int32_t menuIndex) override;

    // Shows the menu for another player's soldier and follows both soldiers; nothing without a page.
    virtual void Open(GameObject* target);
    // Each frame while open: the entry set again while the target stays within its use radius, otherwise
    // the HUD hides the menu.
    void Update(const Timer& timer) override;
    // A new player object (event 0), or either soldier destroyed (13) or removed (22), closes the menu.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    GameObject* GetTarget() const { return mTarget; }
    // The entry set bound to the menu now (one of the three, or null).
    UIDataSource* GetShownEntries() const { return mSource; }
    UIDataSource* GetMemberEntries() const { return mMemberData; }
    UIDataSource* GetKickEntries() const { return mKickData; }
    UIDataSource* GetInviteEntries() const { return mInviteData; }

protected:
    // The services the entries and the entry choice reach; the UI controller's game and world client's
    // unless overridden.
    virtual GameObject* GetPlayerObject();
    virtual SquadManager* GetSquadManager();
    virtual FriendsList* GetFriendsList();
    virtual UpdateSet* GetUpdateSet();
    // The character id of a soldier: the player's own from the squad manager, a squad mate's from the
    // squad's member of that name; 0 when unknown (the invite and kick entries then name the soldier).
    virtual int32_t GetCharacterId(GameObject* avatar);
    // The squad relation by character id.
    virtual bool IsSquadLeader(int32_t characterId);
    virtual bool IsSquadMember(int32_t characterId);

private:
    // Binds the entry set that fits the squad relation of the player to the target.
    void SelectMenu(GameObject* target);
    void Observe(GameObject* object, bool on);
    void StopFollowing();
    void CloseByHUD();
    void ReleaseData();

    UIPage* mMenuPage = nullptr;
    UIDataSource* mMemberData = nullptr;
    UIDataSource* mKickData = nullptr;
    UIDataSource* mInviteData = nullptr;
    Accelerators mMemberHotkeys;
    Accelerators mKickHotkeys;
    Accelerators mInviteHotkeys;
    GameObject* mPlayer = nullptr;
    GameObject* mTarget = nullptr;
    bool mObservingAll = false;
    bool mUpdating = false;
    UpdateSet* mUpdateSet = nullptr;
};
