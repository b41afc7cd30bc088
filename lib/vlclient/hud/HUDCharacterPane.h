// The character pane: the player's soldier (name, battle and command ranks with their progress,
// certification and grief points, the three implant slots with their icons, switches and start-up timers,
// and the certifications by category) on one tab, and the first-time experience events on the other.
#pragma once

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/hud/PlayerAvatarObservation.h"

#include <array>
#include <cstdint>
#include <functional>

class GameObject;
class HUDDragAndDropManager;
class UIButton;
class UICheckbox;
class UIGrid;
class UIListbox;
class UIProgressbar;
class UIText;
class XpEventCatalog;

// While shown it follows the player's avatar (event 0 from every object, and the avatar's rank, experience,
// certification, grief, name, implant and first-time event changes). Slot i of the avatar's implants is shown
// by the widgets numbered i + 1.
class HUDCharacterPane : public HUDWindow, public GameObjectObserver {
public:
    static constexpr int32_t kSlotCount = 3;
    // A start-up bar stops here until the slot reports enabled.
    static constexpr float kTimerCap = 0.95f;
    // The bars advance at most this often.
    static constexpr uint32_t kTimerUpdateMs = 2000;
    // How long a double-clicked event's message stays.
    static constexpr int32_t kMessageHoldMs = 60000;

    // The HUD may be given later (the UI controller's is used while none is). The clock gives the timer's
    // milliseconds (the process timer's unless a test gives one).
    explicit HUDCharacterPane(HUD* owner = nullptr, std::function<uint32_t()> clock = {});
    ~HUDCharacterPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // Presses on an implant icon start its shortcut drag; then the base decides.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    // A press by the player ("OnPress"): the completed-events switches and the implant switches.
    void OnCheckboxSet(UIWidget* widget) override;
    // The tabs' "OnSet".
    void OnCheckboxChecked(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;
    void OnPagePacked(UIWidget* widget) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The HUD's frame: advances the implant start-up bars.
    virtual void UpdateImplantTimers(float seconds);
    // The start-up progress (0..1) of an implant slot (0 to 2) of the avatar, from the HUD's progress kinds
    // 6 to 8: the bar runs on from there by the implant's start-up time.
    virtual void SetImplantProgress(int32_t slot, float fraction, GameObject* avatar);

    // 0 the soldier tab, 1 the event tab.
    void SelectPage(int32_t index);
    void RefreshSoldier();
    void ClearSoldier();
    void RefreshImplants();
    void RefreshImplant(int32_t slot);
    void RefreshCertifications();
    void RefreshEvents();

    GameObject* GetObservedAvatar() const { return mWatch.GetAvatar(); }
    const Avatar::Shortcut& GetImplantShortcut(int32_t slot) const { return mImplantShortcuts[slot]; }
    uint32_t GetImplantTimerStart(int32_t slot) const { return mImplantTimerStart[slot]; }
    uint32_t GetImplantTimerEnd(int32_t slot) const { return mImplantTimerEnd[slot]; }

private:
    HUD* Owner();
    Avatar* PlayerAvatar() const;
    XpEventCatalog* Catalog() const;
    uint32_t Now() const { return mClock(); }
    void SetRowWidths(UIListbox* list);
    void ForgetWidgets();
    int32_t SlotOfGrid(const UIWidget* widget) const;
    int32_t SlotOfCheck(const UIWidget* widget) const;

    HUD* mOwner = nullptr;
    std::function<uint32_t()> mClock;
    UIPage* mCharacterPage = nullptr;
    PlayerAvatarObservation mWatch{*this};
    UIButton* mCloseButton = nullptr;
    UIButton* mHelpButton = nullptr;
    UICheckbox* mSoldierTab = nullptr;
    UICheckbox* mEventTab = nullptr;
    UIPage* mSoldierPage = nullptr;
    UIText* mCharacterName = nullptr;
    UIText* mBattleRank = nullptr;
    UIProgressbar* mBattleProgressLarge = nullptr;
    UIProgressbar* mBattleProgressSmall = nullptr;
    UIText* mCommandRank = nullptr;
    UIProgressbar* mCommandProgressLarge = nullptr;
    UIProgressbar* mCommandProgressSmall = nullptr;
    UIText* mCertificationPoints = nullptr;
    UIText* mGriefPoints = nullptr;
    std::array<Avatar::Shortcut, kSlotCount> mImplantShortcuts{};
    std::array<UIGrid*, kSlotCount> mImplantGrids{};
    std::array<UIProgressbar*, kSlotCount> mImplantProgress{};
    std::array<UICheckbox*, kSlotCount> mImplantChecks{};
    std::array<uint32_t, kSlotCount> mImplantTimerStart{};
    std::array<uint32_t, kSlotCount> mImplantTimerEnd{};
    UIPage* mCertificationPage = nullptr;
    UIListbox* mCertificationsListbox = nullptr;
    UIButton* mStatsButton = nullptr;
    UIPage* mEventPage = nullptr;
    UIListbox* mEventListbox = nullptr;
    UICheckbox* mCompletedOn = nullptr;
    UICheckbox* mCompletedOff = nullptr;
    uint32_t mImplantTimerLastUpdate = 0;
};
