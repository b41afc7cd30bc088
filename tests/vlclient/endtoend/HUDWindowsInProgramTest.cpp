// The HUD the running program makes: the program headless in this process with its own parts and the
// loopback world server; once the player's soldier is in the world, every window the HUD knows has been made
// and bound to its page of the shipped markup, and every helper that draws on the HUD page has been made.
#include "support/WorldServerTest.h"

#include "testkit/StepTrace.h"
#include "ui/core/UIPage.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDIndicatorDisplay.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDVehicleIcons.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/terminals/HUDCSManagement.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the client in this process against the loopback world server and takes a snapshot of the
// HUD once it exists. RunInWorld calls the test's lambda while the program runs; the lambda hands
// the HUD to Windows, which turns each getter's pointer into a short text, mostly through Bound or
// Made. Only these texts leave the run, so the checks after it follow no HUD pointer. A state
// passes when it is "made" or begins with "page".
const std::string kToken = "e2e-token-hud-windows-0123456789a";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
// Bounds a run whose HUD never comes: 600 frames of 50 ms are 30 seconds.
constexpr int kMaxFrames = 600;

// What became of one of the HUD's windows: "page <name>" when it was made and bound to its page, "made"
// for a helper without a page of its own, "no page" or "not made".
std::string Bound(const HUDWindow* window)
{
    // Null is answered first because the calls below go through the pointer. Neither failure text
    // starts with "page", and that is how the test tells them from a bound window.
    if (window == nullptr)
        return "not made";
    const UIPage* page = window->GetPage();
    return page != nullptr ? "page " + window->GetPageName() : "no page";
}

// Takes a pointer to any class, since it is only compared with null and never followed. A missing
// helper gives "not made", which the test refuses just as it does for a window.
template <class T> std::string Made(const T* helper)
{
    return helper != nullptr ? "made" : "not made";
}

// Every window and helper the HUD makes, by name, with what became of it.
std::vector<std::pair<std::string, std::string>> Windows(HUD& hud)
{
    // Its row below spells the states out instead of using Bound, with the null check again ahead
    // of GetPage. The good state is a plain "page" without a name, which still passes the test's
    // prefix check.
    PerformancePane* performance = hud.GetPerformancePane();
    return {
        {"minimize bar", Bound(hud.GetMinimizeBar())},
        {"radar", Bound(hud.GetRadar())},
        {"character pane", Bound(hud.GetCharacterPane())},
        {"statistics pane", Bound(hud.GetStatisticsPane())},
        {"outfit pane", Bound(hud.GetOutfitPane())},
        {"outfit creation pane", Bound(hud.GetOutfitCreationPane())},
        {"outfit list pane", Bound(hud.GetOutfitListPane())},
        {"player pane", Bound(hud.GetPlayerPane())},
        {"soldier status", Bound(hud.GetSoldierStatus())},
        {"chat", Bound(hud.GetChat())},
        {"voice macro", Bound(hud.GetVoiceMacro())},
        {"overhead map", Bound(hud.GetOverheadMap())},
        {"shortcuts", Bound(hud.GetShortcuts())},
        {"soldier management", Bound(hud.GetSoldierManagement())},
        {"player interface menu", Bound(hud.GetPlayerInterfaceMenu())},
        {"escape menu", Bound(hud.GetEscapeMenu())},
        {"bug report", Bound(hud.GetBugReport())},
        {"customer service", Bound(hud.GetCSManagement())},
        {"customer service request", Bound(hud.GetCSNewRequest())},
        {"alarm", Bound(hud.GetAlarm())},
        {"soul mark", Bound(hud.GetSoulMark())},
        {"add soul mark", Bound(hud.GetAddSoulMark())},
        {"respawn menu", Bound(hud.GetRespawnMenu())},
        {"active items", Bound(hud.GetActiveItems())},
        {"vehicle icons", Bound(hud.GetVehicleIcons())},
        {"outfit invitation", Bound(hud.GetOutfitInvitation())},
        {"squad invitation", Bound(hud.GetSquadInvitation())},
        {"voice invitation", Bound(hud.GetVoiceInvitation())},
        {"squad list", Bound(hud.GetSquadList())},
        {"friends", Bound(hud.GetFriends())},
        {"exclamation", Bound(hud.GetExclamation())},
        {"grief warning dialog", Bound(hud.GetGriefWarningDialog())},
        {"training zone", Bound(hud.GetTrainingZone())},
        {"avatar oxygen", Bound(hud.GetAvatarOxygen())},
        {"vehicle oxygen", Bound(hud.GetVehicleOxygen())},
        {"rank popup", Bound(hud.GetRankPopup())},
        {"performance", performance == nullptr              ? "not made"
                        : performance->GetPage() == nullptr ? "no page"
                                                            : "page"},
        {"indicator display", Made(hud.GetIndicatorDisplay())},
        {"drag and drop", Made(hud.GetDragAndDrop())},
        {"damage direction", Made(hud.GetDamageDirection())},
        {"radar icon", Made(hud.GetRadarIcon())},
        {"mosquito icon", Made(hud.GetMosquitoIcon())},
        {"crouch icon", Made(hud.GetCrouchIcon())},
        {"grief indicator", Made(hud.GetGriefIndicator())},
    };
}

class HUDWindowsInProgramTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        // The same guid goes into the entry and into its create record, so the soldier the record
        // describes is the one the entry names as the player.
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        // Checked before the world is set up: with no records the assertion leaves SetUp at once,
        // and GoogleTest then skips the test body.
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    Entry entry;
};

TEST_F(HUDWindowsInProgramTest, EveryWindowTheHUDKnowsIsMadeAndBoundToItsShippedPage)
{
    // Filled inside the run and read after it; it stays empty when no HUD was seen.
    std::vector<std::pair<std::string, std::string>> windows;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the HUD is up"},
        [&](testkit::StepTrace& t) {
            VorlaneUI* ui = VorlaneUI::Get();
            HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
            // Check's result guards the copy, so Windows is given a HUD only when there is one.
            if (t.Check(hud != nullptr))
                windows = Windows(*hud);
        },
        kMaxFrames, kFrameMs);
    // Recorded ahead of the assertions, so the test report holds the steps reached even when one
    // of them fails.
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // 37 rows that need a page and 7 helpers without one. The number has to follow any row added
    // to or removed from Windows, and it keeps an empty list from slipping through the loop below,
    // which would then check nothing.
    ASSERT_EQ(windows.size(), 44u);
    for (const auto& [name, state] : windows) {
        if (state == "made")
            continue;
        // With position 0, rfind can match only at the very start: "page hud" gives 0, while "no
        // page" and "not made" give npos and fail under the window's name.
        EXPECT_EQ(state.rfind("page", 0), 0u) << name << ": " << state;
    }
}

} // namespace
