// The offline mission page's controller.
#include "vlclient/frontend/SelectMissionOfflineUI.h"

#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

namespace {

// Widens the key one character at a time without decoding it, which is enough for the plain ASCII
// keys built below.
UIString Key(const std::string& key)
{
    return UIString(key.begin(), key.end());
}

// The home maps of TR, NC and VS.
constexpr const char* kHomeMaps[3] = {"map12", "map11", "map13"};

} // namespace

SelectMissionOfflineUI::~SelectMissionOfflineUI()
{
    // The class is final, so this call runs the Detach below and lets go of the page while the
    // members it clears still exist.
    Detach();
}

// Starts from a clean state each time: the old page is released, the slots are collected and the
// first mission is chosen. The unlocked count has to be read before UpdateMissionSlots and
// SelectMission run, since both compare slot indices with it.
void SelectMissionOfflineUI::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    m_bar = FindBarButtons();
    m_unlockedCount = OfflineTraining::Create()->levelReached;
    // The slots run from 0 to the first one missing its button or its status.
    for (int32_t i = 0; i < kMaxSlots; ++i) {
        // For i = 2 the names are "Mission2.Button" and "Mission2.Status". The last index tried is
        // 254.
        const std::string base = "Mission" + std::to_string(i);
        auto* button = Find<UIButton>(base + ".Button");
        auto* status = Find<UIText>(base + ".Status");
        if (button == nullptr || status == nullptr)
            break;
        m_missionButtons.push_back(button);
        m_missionStatusTexts.push_back(status);
    }
    // The count now equals the size of both vectors, which lets the later loops index either one
    // without a further check.
    m_missionCount = static_cast<int32_t>(m_missionButtons.size());
    ListenAll(page, m_bar.next, m_bar.close, m_bar.help, m_bar.back, m_bar.options);
    for (UIButton* button : m_missionButtons)
        Listen(button);
    m_selectedMission = 0;
    m_missionImage = Find<UIImage>("MissionImage");
    m_missionDescription = Find<UIText>("MissionDescription.SelectMissionOfflineInfo");
    UpdateMissionSlots(true);
    SelectMission(m_selectedMission);
}

// Attach and the destructor call this too, so it has to work with no page bound. The zone table is
// kept and need not be set again for the next page.
void SelectMissionOfflineUI::Detach()
{
    ReleasePage();
    m_bar = {};
    m_missionImage = nullptr;
    m_missionDescription = nullptr;
    m_missionButtons.clear();
    m_missionStatusTexts.clear();
    m_selectedMission = m_missionCount = m_unlockedCount = 0;
}

void SelectMissionOfflineUI::Update(uint32_t /*milliseconds*/)
{
}

void SelectMissionOfflineUI::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    // Missions unlocked during play show from the next visit, and the one just opened is chosen: the player
    // finished the lesson before it and goes on with Next rather than replaying it.
    const int32_t reached = OfflineTraining::Create()->levelReached;
    // With 2 missions unlocked before and 3 now, index 2 becomes the choice. A level above the
    // slot count has no button to choose, so the earlier choice stays.
    if (reached > m_unlockedCount && reached <= m_missionCount)
        m_selectedMission = reached - 1;
    m_unlockedCount = reached;
    UpdateMissionSlots(true);
    SelectMission(m_selectedMission);
}

void SelectMissionOfflineUI::OnHide(UIWidget* /*widget*/)
{
    // The unlocked count is unchanged here, so the status texts keep their meaning and just the
    // buttons go off until OnShow enables them again.
    UpdateMissionSlots(false);
}

// Returns -1 for a null widget or one that is not a mission button. Callers must rule out both -1
// and a locked slot before they use the index.
int32_t SelectMissionOfflineUI::MissionOf(UIWidget* widget) const
{
    for (int32_t i = 0; i < m_missionCount; ++i)
        if (widget != nullptr && widget == m_missionButtons[i])
            return i;
    return -1;
}

bool SelectMissionOfflineUI::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (message.type != UIMessageLeftDoubleClick)
        return true;
    const int32_t mission = MissionOf(widget);
    // StartMission reads m_selectedMission rather than an argument, so the choice has to be stored
    // before it is called.
    if (mission >= 0 && mission < m_unlockedCount) {
        m_selectedMission = mission;
        SelectMission(mission);
    }
    StartMission();
    return true;
}

void SelectMissionOfflineUI::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr || PressBarButton(widget, m_bar, "OfflineMissionSelectHelp"))
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_bar.next) {
        StartMission();
    } else if (widget == m_bar.back) {
        if (ui != nullptr)
            ui->FindPopup("selectempireoffline");
    } else if (const int32_t mission = MissionOf(widget); mission >= 0 && mission < m_unlockedCount) {
        m_selectedMission = mission;
        SelectMission(mission);
    }
}

// With 3 of 5 missions unlocked, slots 0 and 1 read as completed, slot 2 as available, and slots 3
// and 4 as unavailable. The enable argument affects the buttons alone; the texts follow the
// unlocked count either way.
void SelectMissionOfflineUI::UpdateMissionSlots(bool enable)
{
    for (int32_t i = 0; i < m_missionCount; ++i) {
        m_missionButtons[i]->SetEnabled(enable && i < m_unlockedCount);
        const char* key = i >= m_unlockedCount       ? "@OfflineMissionUnavailable"
                          : i == m_unlockedCount - 1 ? "@OfflineMissionAvailable"
                                                     : "@OfflineMissionCompleted";
        m_missionStatusTexts[i]->SetText(Key(key));
    }
}

// Changes the display only: callers store m_selectedMission themselves. A locked index leaves the
// page as it was, which covers index 0 when nothing is unlocked yet.
void SelectMissionOfflineUI::SelectMission(int32_t mission)
{
    if (mission >= m_unlockedCount)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    auto* selected = ui != nullptr ? static_cast<UIButtonStyle*>(ui->FindObject(
                                         "/Buttons.FrontendButton.selected", UITypeButtonStyle))
                                   : nullptr;
    auto* plain =
        ui != nullptr
            ? static_cast<UIButtonStyle*>(ui->FindObject("/Buttons.FrontendButton.style", UITypeButtonStyle))
            : nullptr;
    // Every unlocked button is restyled, so the former choice loses its highlight. A style that
    // was not found leaves the button's look alone.
    for (int32_t i = 0; i < m_missionCount && i < m_unlockedCount; ++i)
        if (UIButtonStyle* style = i == mission ? selected : plain)
            m_missionButtons[i]->SetStyle(style);
    if (m_missionDescription != nullptr) {
        m_missionDescription->SetText(Key("@OfflineMissionInfo" + std::to_string(mission)));
        m_missionDescription->SetEnabled(true);
        m_missionDescription->SetVisibleSilently(true);
    }
    auto* style = Find<UIImageStyle>("Mission" + std::to_string(mission) + ".style");
    if (style != nullptr && m_missionImage != nullptr)
        m_missionImage->SetStyle(style);
}

void SelectMissionOfflineUI::StartMission()
{
    UpdateMissionSlots(false);
    OfflineTraining* training = OfflineTraining::Create();
    training->selectedMission = m_selectedMission;
    // The training list is separate from the page's slots and may be shorter, so the index is
    // checked against the list itself before it is used.
    if (m_selectedMission < 0 || m_selectedMission >= static_cast<int32_t>(training->missions.size())) {
        LogWrite(LOG_ERROR, "SelectMissionOfflineUI", "StartMission", "No offline mission %d in a list of %d",
                 m_selectedMission, static_cast<int>(training->missions.size()));
        return;
    }
    std::string map = training->missions[m_selectedMission].mapName.Text();
    // "Home" is replaced by the map of the player's empire: empire 1 gives "map11". The range test
    // keeps the array index valid, and outside it the name goes on unchanged.
    if (map == "Home" && training->empire >= 0 && training->empire <= 2)
        map = kHomeMaps[training->empire];
    // The names go to the command as tokens, never through a formatted line.
    std::vector<std::string> tokens = {"vlc_loadmap", map};
    // The zone is an optional third token. Without a table or a name for this map, the command
    // carries the map alone.
    if (const char* zone = m_zones != nullptr ? m_zones->GetShortNameByMapName(map.c_str()) : nullptr)
        tokens.emplace_back(zone);
    if (CommandParser* parser = CommandParser::Global())
        parser->Dispatch(tokens);
}
