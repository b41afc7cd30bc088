// The offline mission page from the shipped markup: slots unlocked by the training progress, choosing, and
// starting the chosen mission's map with "vlc_loadmap" as tokens.
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "utils/AsciiCase.h"
#include "utils/CommandHandler.h"
#include "utils/CommandParser.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::FrontEndHarness;

namespace {

// The map load the mission asks for, as the command receives it.
struct LoadMapCommand final : CommandHandler {
    LoadMapCommand() { AddToken(InternedName("vlc_loadmap"), 0); }
    void CommandCallback(int, const std::vector<std::string>& args) override { calls.push_back(args); }
    std::vector<std::vector<std::string>> calls;
};

struct ShortNames final : ZoneTable {
    int32_t GetOwnerEmpireById(int32_t) override { return -1; }
    int32_t GetEnvironmentById(int32_t) override { return 2; }
    const char* GetShortNameByMapName(const char* map) override
    {
        return AsciiEqualsNoCase(map, "map11") ? "nc_home"
               : AsciiEqualsNoCase(map, "z1")  ? "shooting"
                                               : nullptr;
    }
};

// Map names are interned (the first spelling met in the process wins), so tokens compare without case.
std::vector<std::string> Lowered(std::vector<std::string> tokens)
{
    for (std::string& token : tokens)
        std::transform(token.begin(), token.end(), token.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
    return tokens;
}

class SelectMissionOfflineTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(engine.directory.Path()));
        training = OfflineTraining::Create();
        training->levelReached = 2;
        for (const char* map : {"z1", "Home", "z2", "z3"}) {
            OfflineMission mission;
            mission.mapName = InternedName(map);
            training->missions.push_back(mission);
        }
        Start();
        frontEndParts.offlineMissionPage->SetZoneTable(&zones);
    }
    void TearDown() override
    {
        ui.reset();
        OfflineTraining::Destroy();
        platform::ChangeDirectory(m_start);
        FrontEndHarness::TearDown();
    }
    SelectMissionOfflineUI& Page() const { return *frontEndParts.offlineMissionPage; }
    std::string Slot(int i, const char* part) const
    {
        return "selectmissionoffline.Mission" + std::to_string(i) + "." + part;
    }
    UIButton* Button(int i) const
    {
        return static_cast<UIButton*>(ui->FindObject(Slot(i, "Button"), UITypeButton));
    }
    std::string Status(int i) const
    {
        auto* text = static_cast<UIText*>(ui->FindObject(Slot(i, "Status"), UITypeText));
        const UIString& shown = text->GetLocalText();
        return std::string(shown.begin(), shown.end());
    }
    static std::string Localized(const char* key)
    {
        const UIString text = VorlaneStringMap::Instance()->Lookup(key);
        return std::string(text.begin(), text.end());
    }

    CommandParser parser;
    LoadMapCommand loadMap;
    ShortNames zones;
    OfflineTraining* training = nullptr;

private:
    std::string m_start;
};

TEST_F(SelectMissionOfflineTest, TheProgressUnlocksTheFirstSlotsAndNamesTheirState)
{
    ui->FindPopup("selectmissionoffline");
    ASSERT_EQ(Page().GetMissionCount(), 4);
    const char* states[4] = {"@OfflineMissionCompleted", "@OfflineMissionAvailable",
                             "@OfflineMissionUnavailable", "@OfflineMissionUnavailable"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Status(i), Localized(states[i])) << i;
        EXPECT_EQ(Button(i)->IsEnabled(), i < 2) << i;
    }
    EXPECT_EQ(Button(0)->GetStyle(), ui->FindObject("/Buttons.FrontendButton.selected", UITypeButtonStyle));

    // Progress made in play shows at the next visit.
    training->levelReached = 3;
    ui->FindPopup("Loading");
    EXPECT_FALSE(Button(0)->IsEnabled());
    ui->FindPopup("selectmissionoffline");
    EXPECT_TRUE(Button(2)->IsEnabled());
    EXPECT_EQ(Status(2), Localized("@OfflineMissionAvailable"));
}

// Back on the page after a lesson that opened the next one, the newly opened lesson is the one chosen, so
// that Next (or Return) goes on rather than replaying; back after a replay that opened nothing, the choice
// stays.
TEST_F(SelectMissionOfflineTest, ThePageChoosesTheLessonThatPlayJustOpened)
{
    const auto* selected = ui->FindObject("/Buttons.FrontendButton.selected", UITypeButtonStyle);
    ui->FindPopup("selectmissionoffline");
    Frame(1000);
    ASSERT_TRUE(Click(Slot(0, "Button")));
    ui->FindPopup("Loading");
    ui->FindPopup("selectmissionoffline");
    EXPECT_EQ(Page().GetSelectedMission(), 0);

    training->levelReached = 3;
    ui->FindPopup("Loading");
    ui->FindPopup("selectmissionoffline");
    EXPECT_EQ(Page().GetSelectedMission(), 2);
    EXPECT_EQ(Button(2)->GetStyle(), selected);
    EXPECT_NE(Button(0)->GetStyle(), selected);
}

TEST_F(SelectMissionOfflineTest, StartingLoadsTheMissionMapWithTheEmpiresHome)
{
    struct Case {
        int mission;
        int32_t empire;
        std::vector<std::string> tokens;
    } cases[] = {
        {0, 0, {"vlc_loadmap", "z1", "shooting"}},
        {1, 1, {"vlc_loadmap", "map11", "nc_home"}},
        {1, -1, {"vlc_loadmap", "Home"}},
    };
    for (const Case& c : cases) {
        training->empire = c.empire;
        loadMap.calls.clear();
        ui->FindPopup("Loading");
        ui->FindPopup("selectmissionoffline");
        Frame(1000);
        ASSERT_TRUE(Click(Slot(c.mission, "Button")));
        EXPECT_EQ(Page().GetSelectedMission(), c.mission);
        Frame(1000);
        ASSERT_TRUE(Click("selectmissionoffline.FrontendBasic.NextButton"));
        ASSERT_EQ(loadMap.calls.size(), 1u) << c.mission;
        EXPECT_EQ(Lowered(loadMap.calls[0]), Lowered(c.tokens)) << c.mission;
        EXPECT_EQ(training->selectedMission, c.mission);
        EXPECT_FALSE(Button(0)->IsEnabled());
    }
    training->empire = -1; // nothing to save
}

TEST_F(SelectMissionOfflineTest, ADoubleClickOnALockedMissionStartsTheChosenOne)
{
    ui->FindPopup("selectmissionoffline");
    Frame(1000);
    ASSERT_TRUE(Click(Slot(1, "Button")));
    Frame(1000);
    // A locked button takes no click; the double-click still starts the mission chosen.
    ASSERT_TRUE(Send(UIMessageLeftDoubleClick, Slot(2, "Button")));
    ASSERT_EQ(loadMap.calls.size(), 1u);
    EXPECT_EQ(loadMap.calls[0][1], "Home");
    EXPECT_EQ(Page().GetSelectedMission(), 1);

    // A selection past the list only logs.
    training->missions.resize(1);
    loadMap.calls.clear();
    ui->FindPopup("Loading");
    ui->FindPopup("selectmissionoffline");
    Frame(1000);
    ASSERT_TRUE(Click("selectmissionoffline.FrontendBasic.NextButton"));
    EXPECT_TRUE(loadMap.calls.empty());
}

} // namespace
