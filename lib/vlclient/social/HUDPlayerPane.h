// The HUD's player pane: the squad page, the friends page and the find page (player search by
// certification, the search results, tells and the player information dialog, and the player's own
// looking-for-squad switch).
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UINotification.h"
#include "utils/EventScheduler.h"
#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/terminals/DialogBinding.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Avatar;
class AvatarSearchResponseMessage;
class FriendsList;
class GameObject;
class GameObjectServices;
class SquadManager;
class UICheckbox;
class UIData;
class UIDataSource;
class UIListbox;
class UIText;
class VlComm;

// Bound to the HUD page "PlayerPane". It watches the player's avatar while shown (its looking-for-squad
// flag), listens to the squad and friends data sources, and owns the search timer that keeps Search
// disabled for 15 seconds after a search. The shared default dialogs it opens are held through dialog
// bindings, so that a dialog hidden any other way (Escape) leaves no registration behind.
class HUDPlayerPane : public HUDWindow, public UINotification, public EventOwner, public GameObjectObserver {
public:
    static constexpr uint32_t kSearchDelayMs = 15000;
    static constexpr uint32_t kVoicePort = 37000;
    // At most this many results are kept per group; the rest are dropped with a log line.
    static constexpr size_t kMaxResultsPerGroup = 100;
    // Row ids of the criteria and information lists: 0..31 certifications, 32 + category the headings, 37
    // the any-certification row.
    static constexpr int32_t kHeadingRowBase = 32;
    static constexpr int32_t kAnyCertificationRow = 37;

    struct SearchResult {
        UIString name;
        uint32_t criteria = 0;
        std::vector<UIString> squadInfo;
    };
    struct CriteriaRow {
        int32_t category = 0;
        int32_t id = 0;
        bool heading = false;
        UIString text;
    };

    HUDPlayerPane();
    ~HUDPlayerPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    // A tab check box became set.
    void OnCheckboxChecked(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnPagePacked(UIWidget* widget) override;
    // The squad and friends data sources: 1 a row added, 2 a row removed.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // The search timer fired.
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;
    // Events 0 (the player's object changed), 22 (deleted) and 101 (looking for squad) of the avatar.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // 0 squad, 1 friends, 2 find.
    void SelectTab(int32_t index);
    // Switches the avatar's looking-for-squad flag on (false when refused: a squad member who does not lead)
    // or off.
    bool StartLookingForSquad(Avatar* avatar);
    bool StopLookingForSquad(Avatar* avatar);
    // A part of a search's results (type 102).
    virtual void OnSearchResults(AvatarSearchResponseMessage& message);

    // The find page.
    void BuildCriteriaRows();
    bool ReadCriteria(uint32_t& mask) const;
    void BuildResultRows();
    void UpdateFindButtons();
    void MessageSelectedPlayer();
    void ShowSelectedPlayerInfo();
    void BuildPlayerInfoRows(const SearchResult& result);
    void SetRowWidths(UIListbox* listbox);

    // The friends and squad pages.
    void ConfirmRemoveFriend();
    void UpdateFriendButtons();
    void UpdateSquadButtons();
    void PromoteSelectedMember(bool ask);
    void KickSelectedMember(bool ask);
    void LeaveSquad(bool ask);

    static bool CompareCriteriaRows(const CriteriaRow& a, const CriteriaRow& b);
    static bool CompareSearchResults(const SearchResult& a, const SearchResult& b);

    uint32_t GetCriteria() const { return mCriteria; }
    bool IsAnyCertification() const { return mAnyCertification; }
    bool IsSearchPending() const { return mSearchTimer != nullptr; }
    Avatar* GetWatchedAvatar() const { return mAvatar; }
    const std::vector<SearchResult>& GetLeaderResults() const { return mLeaders; }
    const std::vector<SearchResult>& GetSoloResults() const { return mSolos; }

protected:
    // What the pane reaches outside itself; each null when there is none.
    virtual GameObject* GetPlayerObject();
    virtual GameObjectServices* GetObjectServices();
    virtual SquadManager* GetSquadManager();
    virtual VlComm* GetComm();
    virtual FriendsList* GetFriendsList();
    virtual EventScheduler* GetScheduler();

private:
    enum class Confirm { Promote, Kick, Leave, RemoveFriend };

    void ForgetWidgets();
    // Watches the avatar's events 22 and 101 (101 at once, also for an avatar taken over while shown).
    void Watch(Avatar* avatar);
    void StopWatching();
    void SetLookingPair(bool on);
    void ShowFriendsPage();
    void ShowSquadPage();
    void ShowFindPage();
    void ToggleCriteriaRow();
    void SendSearch();
    void CancelSearchTimer();
    void SetNoFriendsText();
    void OpenAddFriendDialog();
    void OpenConfirmation(Confirm kind, const char* key, const UIString* name);
    // The selected squad row's member id; false without a readable one.
    bool SelectedMemberId(int32_t& id) const;
    // The member chosen for a promotion or removal, after every check; false when one fails.
    bool ChooseMember(int32_t& id, UIString& name);
    // The selected find row's name (up to its first space); false for none, a heading or an empty text.
    bool SelectedResultName(UIString& name) const;
    UIString Localize(const char* key);
    UIString CertificationText(int32_t id);
    // Sorted, with a heading before the first row of each category 0 to 3.
    std::vector<CriteriaRow> WithHeadings(std::vector<CriteriaRow> rows);
    void AddResultRows(const std::vector<SearchResult>& group, const char* titleKey, bool suffixed);
    bool IsLeader();
    bool IsInSquad();
    void SortGroup(std::vector<SearchResult>& group);

    Avatar* mAvatar = nullptr;
    // The services the registrations were made through, so that they are withdrawn through the same.
    GameObjectServices* mServices = nullptr;
    bool mWatching0 = false;
    bool mWatchingAvatar = false;

    UIWidget* mCloseButton = nullptr;
    UIWidget* mHelpButton = nullptr;
    UICheckbox* mTabs[3] = {};
    UIPage* mPages[3] = {};
    UIListbox* mSquadListbox = nullptr;
    UIDataSource* mSquadSource = nullptr;
    UIWidget* mPromoteButton = nullptr;
    UIWidget* mKickButton = nullptr;
    UIWidget* mLeaveButton = nullptr;
    UIWidget* mMiniButton = nullptr;
    UIWidget* mVoiceHostStart = nullptr;
    UIWidget* mVoiceHostStop = nullptr;
    UIWidget* mVoiceJoinStart = nullptr;
    UIWidget* mVoiceJoinStop = nullptr;
    UIListbox* mFriendListbox = nullptr;
    UIDataSource* mFriendSource = nullptr;
    UIWidget* mAddFriendButton = nullptr;
    UIWidget* mDeleteFriendButton = nullptr;
    UIWidget* mMonitorFriendsButton = nullptr;
    UICheckbox* mHideOn = nullptr;
    UICheckbox* mHideOff = nullptr;
    UIWidget* mNoFriendsText = nullptr;
    UIListbox* mFindListbox = nullptr;
    UIWidget* mSearchButton = nullptr;
    UIWidget* mMessageButton = nullptr;
    UIWidget* mInfoButton = nullptr;
    UICheckbox* mLookingOn = nullptr;
    UICheckbox* mLookingOff = nullptr;
    UIListbox* mCriteriaListbox = nullptr;
    UIDataSource* mCriteriaSource = nullptr;
    UIWidget* mCriteriaYes = nullptr;
    UIText* mInfoTitle = nullptr;
    UIListbox* mInfoListbox = nullptr;
    UIDataSource* mInfoSource = nullptr;

    DialogBinding mConfirmations[4]{DialogBinding{this}, DialogBinding{this}, DialogBinding{this},
                                    DialogBinding{this}};
    DialogBinding mAddFriendDialog{this};

    uint32_t mCriteria = 0;
    bool mAnyCertification = true;
    ScheduledEvent* mSearchTimer = nullptr;
    std::vector<SearchResult> mLeaders;
    std::vector<SearchResult> mSolos;
    // Set while the pane changes a criteria row's selection itself.
    bool mTogglingCriteria = false;
};
