// The statistics pane: the player's kills of enemy soldiers and vehicles and the facility captures and hacks,
// one row per statistic with a column per empire (the player's own first) for the counters the player
// started the session with and the current ones, and the totals over the two enemy empires.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/hud/PlayerAvatarObservation.h"
#include "vlclient/hud/PlayerStatistics.h"

#include <array>
#include <cstdint>

class GameObject;
class UIButton;
class UICheckbox;
class UIDataSource;
class UIImage;
class UIImageStyle;
class UIListbox;

// It follows the player's avatar while shown (event 0 from every object; 15 and 22 of the avatar). The
// player statistics store hands it every change.
class HUDStatisticsPane : public HUDWindow, public GameObjectObserver {
public:
    // A row's id: kind * 256 + statistic + 1 (0 is the separator between a list's two blocks).
    static int32_t RowId(int32_t statistic, int32_t kind) { return kind * 256 + statistic + 1; }

    // The HUD may be given later (the UI controller's is used while none is).
    explicit HUDStatisticsPane(HUD* owner = nullptr) : mOwner(owner) {}
    ~HUDStatisticsPane() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    // The tabs' "OnSet".
    void OnCheckboxChecked(UIWidget* widget) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The counters by empire (0 TR, 1 NC, 2 VS) of the store's baseline ("old") and current ("new") tables;
    // only properties whose value changes are written.
    virtual void SetOldCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts);
    virtual void SetNewCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts);
    // Reads every counter of the store again.
    void RefreshCounts();
    void RefreshCounts(const PlayerStatistics& store);
    // 0 the kill list, 1 the facility list.
    void SelectTab(int32_t index);
    // The player's empire (-1: none, which hides the logos and the lists); nothing for the same empire
    // unless forced.
    void SetEmpire(int32_t empire, bool force);
    int32_t GetEmpire() const { return mEmpire; }

private:
    HUD* Owner();
    void FillKillList();
    void FillFacilityList();
    void SetCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts,
                   const char* suffix);
    void ForgetWidgets();

    HUD* mOwner = nullptr;
    PlayerAvatarObservation mWatch{*this};
    UIPage* mStatsPage = nullptr;
    UIButton* mCloseButton = nullptr;
    UIButton* mHelpButton = nullptr;
    std::array<UIImageStyle*, 3> mEmpireLogoStyles{};
    UICheckbox* mKillTab = nullptr;
    UICheckbox* mFacilityTab = nullptr;
    UIPage* mKillStatsPage = nullptr;
    UIListbox* mKillStatsListbox = nullptr;
    UIDataSource* mKillRows = nullptr;
    std::array<UIImage*, 3> mKillEmpireLogos{};
    UIPage* mFacilityStatsPage = nullptr;
    UIListbox* mFacilityStatsListbox = nullptr;
    UIDataSource* mFacilityRows = nullptr;
    std::array<UIImage*, 3> mFacilityEmpireLogos{};
    int32_t mEmpire = -1;
};
