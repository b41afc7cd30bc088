// The small HUD popups on the shipped markup: the grief warning's late and blinking OK button on the game's
// scheduler, the training zone choices, the respawn countdown, the vehicle seat icons, the oxygen bars and
// the soul mark form with the note it sends.
#include "../comm/SenderFixture.h"
#include "ActiveItemsHarness.h"
#include "testkit/vlclient/StillClientObject.h"

#include "messages/ServiceMessages.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDGriefWarningDialog.h"
#include "vlclient/hud/HUDOxygenWindow.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDTrainingZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace hudtest {
namespace {

// A client avatar that notes its requests.
class RequestingAvatar final : public testkit::StillClientObject {
public:
    RequestingAvatar(GameObject* object, std::vector<std::string>& notes)
        : testkit::StillClientObject(object), mNotes(notes)
    {
        object->mClientObject = this;
    }
    void SendTrainingZone(int32_t type) override { mNotes.push_back("zone " + std::to_string(type)); }
    void DismountBuilding() override { mNotes.push_back("dismount"); }

private:
    std::vector<std::string>& mNotes;
};

// The soul mark form over a world client that keeps what it sends.
class WatchedSoulMark final : public HUDAddSoulMark {
public:
    sendertest::WatchedComm comm;

protected:
    VlComm* GetComm() override { return &comm; }
};

class HUDPopupsTest : public ActiveItemsHarness {
protected:
    void AddClasses(HUDClasses& classes) override
    {
        ActiveItemsHarness::AddClasses(classes);
        classes.griefWarningDialog = [this](HUD&) {
            auto made = std::make_unique<HUDGriefWarningDialog>();
            grief = made.get();
            return made;
        };
        classes.trainingZone = [this](HUD&) {
            auto made = std::make_unique<HUDTrainingZone>();
            zone = made.get();
            return made;
        };
        classes.respawnMenu = [this](HUD&) {
            auto made = std::make_unique<HUDRespawnMenu>();
            respawn = made.get();
            return made;
        };
        classes.addSoulMark = [this](HUD&) {
            auto made = std::make_unique<WatchedSoulMark>();
            soulMark = made.get();
            return made;
        };
        classes.avatarOxygen = [this](HUD&) {
            auto made = std::make_unique<HUDAvatarOxygen>();
            oxygen = made.get();
            return made;
        };
    }
    // Runs the HUD's scheduler to the time.
    void RunTo(uint32_t ms) { hud->scheduler.RunUntil(ms); }
    UIButton* OK() const { return Find<UIButton>("OKDialog.OKButton"); }
    // The player's soldier as the game gives it, with a client avatar that notes its requests.
    Avatar* GamePlayer()
    {
        Avatar* soldier = MakeSoldier();
        avatar = std::make_unique<RequestingAvatar>(soldier, notes);
        frontEndParts.game->player = soldier;
        return soldier;
    }

    HUDGriefWarningDialog* grief = nullptr;
    HUDTrainingZone* zone = nullptr;
    HUDRespawnMenu* respawn = nullptr;
    WatchedSoulMark* soulMark = nullptr;
    HUDAvatarOxygen* oxygen = nullptr;
    std::unique_ptr<RequestingAvatar> avatar;
    std::vector<std::string> notes;
};

TEST_F(HUDPopupsTest, GriefWarningRevealsItsOKLaterWithEveryShowingAndBlinksOnce)
{
    ASSERT_NE(grief, nullptr);
    EXPECT_EQ(Shown("OKDialog.Text"), "Mind your comrades");
    const UIColor white{255, 255, 255, 255};
    const UIColor red{255, 0, 0, 255};
    uint32_t now = 0;
    // Runs the scheduler on in 1 ms steps until the blink count reaches the value; the time reached.
    auto runToBlink = [&](int32_t count) {
        for (int step = 0; step < 30000 && grief->GetBlinkCount() < count; ++step)
            RunTo(++now);
        return now;
    };
    for (uint32_t reveal : {2000u, 3000u, 4000u}) {
        SCOPED_TRACE(reveal);
        const uint32_t shown = now;
        hud->SetGriefWarningVisible(true);
        ASSERT_TRUE(grief->IsVisible());
        RunTo(shown + reveal - 10);
        EXPECT_FALSE(OK()->IsVisible());
        RunTo(shown + reveal + 1);
        EXPECT_TRUE(OK()->IsVisible());
        now = shown + reveal + 1;
        if (reveal == 2000) {
            // The blink ticks every 350 ms once the button shows: white on odd ticks, red on even ones.
            EXPECT_LE(runToBlink(1), shown + 2101);
            EXPECT_EQ(OK()->GetColor(), white);
            runToBlink(2);
            EXPECT_EQ(OK()->GetColor(), red);
            // The fortieth tick ends white and the blinking stops.
            EXPECT_LE(runToBlink(40), shown + 2100 + 39 * 350 + 40);
            EXPECT_EQ(OK()->GetColor(), white);
            RunTo(now += 5000);
            EXPECT_EQ(grief->GetBlinkCount(), 40);
        } else {
            // The count is never reset: the first tick after the reveal sets white and ends the blinking.
            OK()->SetColor(red);
            const int32_t before = grief->GetBlinkCount();
            RunTo(now += 400);
            EXPECT_EQ(grief->GetBlinkCount(), before + 1);
            EXPECT_EQ(OK()->GetColor(), white);
            RunTo(now += 1000);
            EXPECT_EQ(grief->GetBlinkCount(), before + 1);
        }
        // Escape does not close it; its OK does.
        PressKey(UIMessage::Escape);
        EXPECT_TRUE(grief->IsVisible());
        OK()->Press();
        EXPECT_FALSE(grief->IsVisible());
        RunTo(now += 1000);
    }
    EXPECT_EQ(grief->GetRevealDelay(), 4000);
}

TEST_F(HUDPopupsTest, TrainingZoneChoicesRequestOrDismountThenClose)
{
    GamePlayer();
    struct Case {
        const char* typed;
        bool trainingMode;
        std::vector<std::string> notes;
    };
    for (const Case& c : {Case{"1", false, {"zone 1"}}, Case{"2", true, {"zone 2"}}, Case{"4", true, {}},
                          Case{"3", false, {"dismount"}}}) {
        SCOPED_TRACE(c.typed);
        notes.clear();
        frontEndParts.game->trainingMode = c.trainingMode;
        hud->SetTrainingZoneVisible(true);
        ASSERT_TRUE(zone->IsVisible());
        std::string runEngine;
        hud->GetPage()->GetPropertyNarrow("RunEngine", runEngine);
        EXPECT_EQ(runEngine, "False");
        UIMessage message;
        message.type = UIMessageCharacter;
        message.key = static_cast<uint16_t>(c.typed[0]);
        EXPECT_FALSE(zone->OnMessage(zone->GetPage(), message));
        EXPECT_EQ(notes, c.notes);
        EXPECT_FALSE(zone->IsVisible());
    }
    // The Shooting button does what "1" does.
    notes.clear();
    hud->SetTrainingZoneVisible(true);
    Find<UIButton>("TrainingZone.Select.Shooting")->Press();
    EXPECT_EQ(notes, std::vector<std::string>{"zone 1"});
}

TEST_F(HUDPopupsTest, RespawnCountdownFillsTheBarAndHidesRelease)
{
    hud->ShowRespawnMenu(30000, 30000);
    ASSERT_TRUE(respawn->IsVisible());
    auto* progress = Find<UIProgressbar>("RespawnMenu.Release.ReleaseProgress");
    progress->SetProgress(0.0f);
    respawn->Tick(1000);
    EXPECT_FLOAT_EQ(progress->GetProgress(), 0.0f);
    respawn->Tick(11000);
    EXPECT_FLOAT_EQ(progress->GetProgress(), 1.0f);
    EXPECT_TRUE(Visible("RespawnMenu.Release.OK"));
    respawn->Tick(41000);
    EXPECT_FALSE(Visible("RespawnMenu.Release.OK"));
    EXPECT_EQ(respawn->GetRemaining(), 0);

    // A total of 0 or below counts as 1, and the time left stays within it.
    hud->ShowRespawnMenu(0, 5000);
    EXPECT_EQ(respawn->GetTotal(), 1);
    EXPECT_EQ(respawn->GetRemaining(), 1);
    hud->ShowRespawnMenu(30000, -5);
    EXPECT_EQ(respawn->GetRemaining(), 0);

    // Release asks once and hides the button on the next tick.
    hud->ShowRespawnMenu(30000, 20000);
    respawn->Tick(50000);
    respawn->Tick(50016);
    ASSERT_TRUE(Visible("RespawnMenu.Release.OK"));
    frontEndParts.journal.clear();
    Find<UIButton>("RespawnMenu.Release.OK")->Press();
    respawn->Tick(50032);
    EXPECT_FALSE(Visible("RespawnMenu.Release.OK"));
    EXPECT_EQ(std::count(frontEndParts.journal.begin(), frontEndParts.journal.end(), "game RequestRelease"),
              1);
}

TEST_F(HUDPopupsTest, SeatIconsNameTheOccupantsAndHideEmptyAndLeavingSeats)
{
    Vehicle* buggy = MakeVehicle("buggy");
    Avatar* driver = MakeSoldier();
    driver->SetName(u"Aldo");
    Avatar* gunner = MakeSoldier();
    gunner->SetName(u"Bea");
    ASSERT_TRUE(buggy->AddChild(driver, 0));
    ASSERT_TRUE(buggy->AddChild(gunner, 1));
    Control(driver);
    ASSERT_EQ(icons->GetIconPage(), Find<UIPage>("VehicleIcons.buggy"));
    EXPECT_TRUE(Visible("VehicleIcons.buggy.Driver"));
    EXPECT_EQ(Narrow(Find("VehicleIcons.buggy.Gunner")->GetLocalTooltip()), "Bea");
    EXPECT_FALSE(Visible("VehicleIcons.buggy.Passenger"));
    EXPECT_FALSE(Visible("VehicleIcons.buggy.Bay"));

    // The gunner leaves: its seat hides in the same update.
    hud->RefreshVehicleIcons(gunner);
    EXPECT_FALSE(Visible("VehicleIcons.buggy.Gunner"));
    EXPECT_TRUE(Visible("VehicleIcons.buggy.Driver"));

    // A button naming no seat and no mount point hides.
    Find("VehicleIcons.buggy.Passenger")->SetProperty("MountPointName", u"roof");
    hud->RefreshVehicleIcons(nullptr);
    EXPECT_FALSE(Visible("VehicleIcons.buggy.Passenger"));
    // A class without an icon page shows none.
    EXPECT_FALSE(icons->ShowVehiclePage("ant"));
}

TEST_F(HUDPopupsTest, OxygenWindowLabelsItselfAndTakesTheFraction)
{
    EXPECT_EQ(Shown("AvatarOxygen.AvatarOxygenText"), "Air");
    oxygen->SetBarFraction(0.4f);
    EXPECT_FLOAT_EQ(Find<UIProgressbar>("AvatarOxygen.AvatarOxygenBar")->GetProgress(), 0.4f);
}

TEST_F(HUDPopupsTest, SoulMarkSendsTheChosenTypeAndTheTypedText)
{
    struct Case {
        int selected;
        const char* typed;
        int32_t kind;
    };
    // A world client that counts as connected.
    soulMark->comm.Init(false);
    // Index -1: nothing chosen, type 0.
    for (const Case& c : {Case{-1, "rude", 0}, Case{1, "", 2}, Case{0, "kind words", 1}}) {
        SCOPED_TRACE(c.typed);
        soulMark->comm.sent.clear();
        soulMark->SetTarget(4242);
        soulMark->SetVisible(true);
        Find<UIDropdownbox>("AddSoulMark.Type")->SetSelectedItemIndex(c.selected);
        Find<UITextbox>("AddSoulMark.Text")->SetLocalText(UIString(c.typed, c.typed + std::strlen(c.typed)));
        Find<UIButton>("AddSoulMark.OkButton")->Press();
        EXPECT_FALSE(soulMark->IsVisible());
        ASSERT_EQ(soulMark->comm.sent.size(), 1u);
        EXPECT_TRUE(soulMark->comm.sent[0].reliable);
        auto message = sendertest::Unpacked<SoulmarkMessage>(soulMark->comm.sent[0].bytes);
        EXPECT_EQ(message->GetSubjectId(), 4242);
        ASSERT_EQ(message->GetEntryCount(), 1u);
        SoulmarkMessage::Entry entry;
        ASSERT_TRUE(message->GetEntry(0, entry));
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(Narrow(entry.text), c.typed);
        EXPECT_EQ(entry.timeText, "");
        EXPECT_EQ(entry.authorId, 0);
    }
    // Cancel sends nothing.
    soulMark->comm.sent.clear();
    soulMark->SetVisible(true);
    Find<UIButton>("AddSoulMark.CancelButton")->Press();
    EXPECT_TRUE(soulMark->comm.sent.empty());
}

} // namespace
} // namespace hudtest
