// The offline mission page: the missions the training progress has unlocked, each with its status, picture
// and description, and the start of the chosen one by loading its map.
#pragma once

#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>
#include <vector>

class UIButton;
class UIImage;
class UIPage;
class UIText;
class UIWidget;
class ZoneTable;

class SelectMissionOfflineUI final : public PageHandler, public FrontEndPage {
public:
    // Mission slots are looked up up to this index.
    static constexpr int32_t kMaxSlots = 255;

    SelectMissionOfflineUI() = default;
    ~SelectMissionOfflineUI() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    // The zone names the map load is given; none gives the map name alone.
    void SetZoneTable(ZoneTable* zones) { m_zones = zones; }
    int32_t GetSelectedMission() const { return m_selectedMission; }
    int32_t GetMissionCount() const { return m_missionCount; }

private:
    void UpdateMissionSlots(bool enable);
    void SelectMission(int32_t mission);
    void StartMission();
    int32_t MissionOf(UIWidget* widget) const;

    BarButtons m_bar;
    UIImage* m_missionImage = nullptr;
    UIText* m_missionDescription = nullptr;
    std::vector<UIButton*> m_missionButtons;
    std::vector<UIText*> m_missionStatusTexts;
    int32_t m_selectedMission = 0;
    int32_t m_missionCount = 0;
    int32_t m_unlockedCount = 0;
    ZoneTable* m_zones = nullptr;
};
