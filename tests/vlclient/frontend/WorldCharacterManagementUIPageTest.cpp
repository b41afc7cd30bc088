// The character list page from the shipped markup: records filling the slots, the selected character's
// zone picture, entering, deleting, going back, the per-account character file and the empire incentives.
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/CharacterMessages.h"
#include "messages/LoginMessages.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "udp/UdpManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VlComm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using testkit::FrontEndHarness;

namespace {

using Bytes = std::vector<uint8_t>;

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// An avatar of an empire's class name ("trmdef", "ncfdef", "vsmdef") and a name.
struct TestAvatar {
    TestAvatar(const char* className, const char16_t* name, uint16_t guid)
    {
        properties.name = InternedName(className);
        avatar = std::make_unique<Avatar>(&properties, guid);
        avatar->SetName(name);
    }
    AvatarProperties properties;
    std::unique_ptr<Avatar> avatar;
};

class WorldCharacterManagementTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        clock.ticks = 1000;
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(engine.directory.Path()));
    }
    void TearDown() override
    {
        ui.reset();
        platform::ChangeDirectory(m_start);
        ClientOptions::Global().CommandLineCharacterName.clear();
        FrontEndHarness::TearDown();
    }

    WorldCharacterManagementUIPage& Page() const { return *frontEndParts.characterPage; }
    // A character the game knows by its guid.
    Avatar* Known(const char* className, const char16_t* name, uint16_t guid)
    {
        m_avatars.push_back(std::make_unique<TestAvatar>(className, name, guid));
        frontEndParts.game->objectsByGuid[guid] = m_avatars.back()->avatar.get();
        return m_avatars.back()->avatar.get();
    }
    // The records as the world connection's dispatcher hands them over, then the end of the list.
    void Records(const std::vector<std::array<int32_t, 3>>& records)
    {
        for (const auto& r : records)
            ui->ShowCharacterManagement(r[0], r[1], r[2]);
        ui->ShowCharacterManagement(0, 0, 0);
    }
    UIButton* Button(const std::string& path) const
    {
        return static_cast<UIButton*>(ui->FindObject("WorldCharacterManagement." + path, UITypeButton));
    }
    UIButton* Slot(int n) const
    {
        return Button("CharacterSelect.Character" + std::to_string(n + 1) + ".Button");
    }
    std::string SlotProperty(int n, const char* name) const
    {
        std::string value;
        Slot(n)->GetPropertyNarrow(name, value);
        return value;
    }
    // A single click, apart in time from the last one (a second press soon after is a double click).
    bool ClickSlot(int n)
    {
        Advance(1000);
        return Click(SlotPath(n));
    }
    std::string SlotPath(int n) const
    {
        return "WorldCharacterManagement.CharacterSelect.Character" + std::to_string(n + 1) + ".Button";
    }
    std::string Text(const std::string& path) const
    {
        auto* text = static_cast<UIText*>(ui->FindObject("WorldCharacterManagement." + path, UITypeText));
        return text != nullptr ? Narrow(text->GetLocalText()) : "<none>";
    }
    UIImage* Image(const std::string& path) const
    {
        return static_cast<UIImage*>(
            ui->FindObject("WorldCharacterManagement.CharacterView." + path, UITypeImage));
    }
    std::string ActivePage() const
    {
        std::string name;
        ui->GetActivePageName(name);
        return name;
    }
    // The confirmation's OK; its own script (which the harness's script engine does not run) hides it.
    void ConfirmDelete()
    {
        ASSERT_TRUE(Click("Dialogs.FrontendOKCancelDialog.OK"));
        ui->HideDialog(static_cast<UIPage*>(ui->FindObject("Dialogs.FrontendOKCancelDialog", UITypePage)));
    }
    std::string TopDialogText() const
    {
        UIText* text = nullptr;
        if (ui->GetTopDialog(nullptr, &text) == nullptr || text == nullptr)
            return "";
        return Narrow(text->GetText());
    }
    static std::string Localized(const char* key)
    {
        return Narrow(VorlaneStringMap::Instance()->Lookup(key));
    }

    // Connects the world client to a loopback world server named "alpha"; what it sends is read there.
    void ConnectWorld()
    {
        VlComm* comm = ui->GetVlComm();
        ASSERT_EQ(comm, frontEndParts.worldClient);
        if (comm->GetConnection() == nullptr) {
            ASSERT_TRUE(comm->Init(false));
        }
        net.Add([comm] { comm->Update(0); },
                [comm] {
                    NetConnection* c = comm->GetConnection();
                    return c && c->Manager() ? c->Manager()->SocketHandle() : -1;
                });
        net.Add([this] { world.Pump(); }, [this] { return world.Socket(); });
        ConnectToWorldMessage there("alpha", world.Port(), "127.0.0.1");
        const Bytes order = testkit::LoopbackServer::Frame({&there});
        comm->OnConnectToWorld(order.data(), static_cast<int>(order.size()));
        ASSERT_TRUE(net.RunUntil([&] { return comm->IsConnected() && !world.Received().empty(); }));
        m_seen = world.Received().size();
    }
    // The character requests the world server received since the last call.
    std::vector<Bytes> Requests()
    {
        net.RunUntil([] { return false; }, 60);
        std::vector<Bytes> out(world.Received().begin() + static_cast<long>(m_seen), world.Received().end());
        m_seen = world.Received().size();
        return out;
    }
    static Bytes Request(uint32_t id, uint32_t action)
    {
        CharacterRequestMessage message(id, action);
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    }

    testkit::LoopbackNet net;
    testkit::LoopbackWorldServer world;

private:
    std::string m_start;
    size_t m_seen = 0;
    std::vector<std::unique_ptr<TestAvatar>> m_avatars;
};

TEST_F(WorldCharacterManagementTest, RecordsFillTheSlotsInOrderAndTheFirstIsSelected)
{
    testkit::CapturingUILog log;
    Start();
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    ASSERT_NE(frontEndParts.characterPage, nullptr);
    Known("trmdef", u"Ash", 11);
    Known("trmdef", u"Birch", 12);
    Known("trmdef", u"Cedar", 13);
    Known("trmdef", u"Dogwood", 14);
    Known("trmdef", u"Elm", 15);
    Records({{101, 11, 0}, {102, 12, 10000}, {103, 13, 2 * 65536 + 5}, {104, 14, 7}, {105, 15, 3}});

    EXPECT_EQ(ActivePage(), "WorldCharacterManagement");
    const char* names[4] = {"Ash", "Birch", "Cedar", "Dogwood"};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(SlotProperty(n, "CharacterName"), names[n]);
        EXPECT_EQ(Narrow(Slot(n)->GetText()), names[n]);
        EXPECT_EQ(SlotProperty(n, "CharacterId"), std::to_string(101 + n));
    }
    // Zone 0 is a newcomer at the empire's sanctuary; 10000 is only moved there.
    struct Case {
        int slot;
        const char* zone;
        const char* noob;
    } cases[] = {{0, "12", "true"}, {1, "12", "false"}, {2, "131077", "false"}, {3, "7", "false"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SlotProperty(c.slot, "ZoneId"), c.zone) << c.slot;
        EXPECT_EQ(SlotProperty(c.slot, "CharacterNoob"), c.noob) << c.slot;
    }
    EXPECT_EQ(Text("CharacterSelect.Character3.Continent"), Localized("@VRDriving"));
    EXPECT_EQ(Text("CharacterSelect.Character1.Battle"), "Battle rank 1");

    EXPECT_EQ(Page().GetSelectedSlot(), 0);
    EXPECT_EQ(Page().GetAccountEmpire(), 0);
    EXPECT_TRUE(Button("FrontendBasic.NextButton")->IsEnabled());
    EXPECT_TRUE(Button("delete")->IsEnabled());
    EXPECT_EQ(Slot(0)->GetStyle(), ui->FindObject("/Buttons.FrontendButton.selected", UITypeButtonStyle));
    EXPECT_EQ(Slot(1)->GetStyle(), ui->FindObject("/Buttons.FrontendButton.style", UITypeButtonStyle));
}

TEST_F(WorldCharacterManagementTest, TheSelectedZoneShowsItsPictureOrTheEmpireBackground)
{
    Start();
    Known("ncfdef", u"Ash", 11);
    Known("ncfdef", u"Birch", 12);
    Known("ncfdef", u"Cedar", 13);
    Known("ncfdef", u"Dogwood", 14);
    Records({{101, 11, 2 * 65536 + 5}, {102, 12, 7}, {103, 13, 999}, {104, 14, 0}});

    struct Case {
        int slot;
        const char* style; // null: the empire background shows instead
    } cases[] = {{0, "/Frontend.ZoneImages.TrainingDRStyle"},
                 {1, "/Frontend.ZoneImages.Map07Style"},
                 {2, nullptr},
                 {3, "/Frontend.ZoneImages.Map11Style"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ClickSlot(c.slot)) << c.slot;
        EXPECT_EQ(Page().GetSelectedSlot(), c.slot);
        if (c.style != nullptr) {
            EXPECT_TRUE(Image("MapImage")->IsVisible()) << c.slot;
            EXPECT_EQ(Image("MapImage")->GetStyle(), ui->FindObject(c.style, UITypeImageStyle)) << c.slot;
            EXPECT_FALSE(Image("NCBackground")->IsVisible()) << c.slot;
        } else {
            EXPECT_FALSE(Image("MapImage")->IsVisible()) << c.slot;
            EXPECT_TRUE(Image("NCBackground")->IsVisible()) << c.slot;
        }
    }
}

TEST_F(WorldCharacterManagementTest, EnteringSendsTheRequestUnlessTheCharacterIsANewcomer)
{
    Start();
    ConnectWorld();
    Known("vsmdef", u"Ash", 11);
    Known("vsmdef", u"Birch", 12);
    Records({{101, 11, 4}, {102, 12, 0}});

    // The newcomer goes to the instant-action page, which sends the request itself.
    ASSERT_TRUE(ClickSlot(1));
    EXPECT_EQ(Page().GetSelectedSlot(), 1);
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.NextButton"));
    EXPECT_EQ(ActivePage(), "InstantAction");
    EXPECT_EQ(Requests(), std::vector<Bytes>{});
    ui->FindPopup("WorldCharacterManagement");
    Advance(1000);
    ASSERT_TRUE(DoubleClick(SlotPath(0)));
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(101, CharacterRequestMessage::kEnterGame)});
    EXPECT_NE(std::find(frontEndParts.journal.begin(), frontEndParts.journal.end(), "game OnBeginZoning"),
              frontEndParts.journal.end());
}

TEST_F(WorldCharacterManagementTest, TheCommandLineCharacterMatchesOnlyWithTheSameCase)
{
    struct Case {
        const char* name;
        bool entered;
    } cases[] = {{"Ash", true}, {"ash", false}, {"Oak", false}};
    for (const Case& c : cases) {
        Start();
        Known("trmdef", u"Ash", 11);
        ClientOptions::Global().CommandLineCharacterName = c.name;
        const size_t mark = frontEndParts.journal.size();
        Records({{101, 11, 4}});
        const bool zoning =
            std::find(frontEndParts.journal.begin() + static_cast<long>(mark), frontEndParts.journal.end(),
                      "game OnBeginZoning") != frontEndParts.journal.end();
        EXPECT_EQ(zoning, c.entered) << c.name;
        if (!c.entered) {
            EXPECT_EQ(ActivePage(), "WorldCharacterManagement") << c.name;
        }
        ui.reset();
    }
}

TEST_F(WorldCharacterManagementTest, DeletingAsksSendsAndClearsTheSlotOnlyOnSuccess)
{
    Start();
    ConnectWorld();
    Known("trmdef", u"Ash", 11);
    Known("trmdef", u"Birch", 12);
    Records({{101, 11, 4}, {102, 12, 4}});
    ASSERT_TRUE(ClickSlot(1));

    ASSERT_TRUE(Click("WorldCharacterManagement.delete"));
    EXPECT_EQ(TopDialogText(), Localized("@ConfirmCharDeletion"));
    ConfirmDelete();
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(102, CharacterRequestMessage::kDelete)});
    EXPECT_EQ(TopDialogText(), Localized("@CharDeleting"));

    // Refused: the wait dialog closes, the character stays, the first one is selected, nothing is said.
    ui->OnActionResult(false, 7);
    EXPECT_EQ(TopDialogText(), "");
    EXPECT_EQ(SlotProperty(1, "CharacterId"), "102");
    EXPECT_EQ(Page().GetSelectedSlot(), 0);
    // A result with no delete pending changes nothing.
    ui->OnActionResult(true, 0);
    EXPECT_EQ(SlotProperty(1, "CharacterId"), "102");

    ASSERT_TRUE(ClickSlot(1));
    ASSERT_TRUE(Click("WorldCharacterManagement.delete"));
    ConfirmDelete();
    ui->OnActionResult(true, 0);
    EXPECT_EQ(SlotProperty(1, "CharacterId"), "");
    EXPECT_EQ(Narrow(Slot(1)->GetText()), Localized("@createcharacter"));
    EXPECT_EQ(Page().GetSelectedSlot(), 0);

    // The last one goes: nothing is selected.
    ASSERT_TRUE(Click("WorldCharacterManagement.delete"));
    ConfirmDelete();
    ui->OnActionResult(true, 0);
    EXPECT_EQ(Page().GetSelectedSlot(), -1);
    EXPECT_FALSE(Button("FrontendBasic.NextButton")->IsEnabled());
    EXPECT_FALSE(Button("delete")->IsEnabled());
}

TEST_F(WorldCharacterManagementTest, BackGoesToTheEmpiresWithoutCharactersElseAsksToDisconnect)
{
    Start();
    // The empire selection page's own markup is not shipped yet: a bare page of its name stands in.
    auto* empires = new UIPage;
    empires->SetName("SelectEmpire");
    empires->SetVisible(false);
    ASSERT_TRUE(ui->GetRootPage()->AddChild(empires));
    Records({});
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.BackButton"));
    EXPECT_EQ(TopDialogText(), "");
    EXPECT_EQ(ActivePage(), "SelectEmpire");

    ui.reset();
    Start();
    Known("trmdef", u"Ash", 11);
    Records({{101, 11, 4}});
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.BackButton"));
    EXPECT_EQ(TopDialogText(), Localized("@CheckDisconnect"));
    EXPECT_EQ(Page().GetSelectedSlot(), 0);
}

TEST_F(WorldCharacterManagementTest, TheCharacterFileKeepsOtherWorldsAndMarksTheEnteredCharacter)
{
    Start();
    ConnectWorld();
    Page().SetAccountName("player_1");
    {
        std::ofstream file("characters_player_1.txt");
        file << "Beta,Rowan,1,1,beta\n"
                "Gamma,Yew,2,0,gamma\n"
                "(@alpha),Old,0,1,alpha\n"
                "Short,line,0,1\n"
                ",,Delta,,Fir,2,0,delta,extra\n";
    }
    Known("trmdef", u"Ash", 11);
    Known("trmdef", u"Birch", 12);
    Records({{101, 11, 4}, {102, 12, 4}});
    auto read = [] {
        std::ifstream file("characters_player_1.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    // This world's old line and the four-field line go; the other worlds keep their marks.
    EXPECT_EQ(read(), "Beta,Rowan,1,0,beta\n"
                      "Gamma,Yew,2,0,gamma\n"
                      "Delta,Fir,2,0,delta\n"
                      "(@alpha),Ash,0,0,alpha\n"
                      "(@alpha),Birch,0,0,alpha\n");
    EXPECT_EQ(Page().GetCharacterCount(), 2);

    ASSERT_TRUE(ClickSlot(1));
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.NextButton"));
    EXPECT_EQ(read(), "Beta,Rowan,1,0,beta\n"
                      "Gamma,Yew,2,0,gamma\n"
                      "Delta,Fir,2,0,delta\n"
                      "(@alpha),Ash,0,0,alpha\n"
                      "(@alpha),Birch,0,1,alpha\n");
    // Rewritten with nothing entered, the mark stays where it is.
    Page().ExportCharacterList(0);
    EXPECT_NE(read().find("(@alpha),Birch,0,1,alpha\n"), std::string::npos);
}

TEST_F(WorldCharacterManagementTest, AnAccountNameThatIsNotAPlainNameWritesNoFile)
{
    Start();
    Known("trmdef", u"Ash", 11);
    for (const char* name : {"", "../escape", "a/b", "dot.name", std::string(65, 'a').c_str()}) {
        Page().SetAccountName(name);
        Records({{101, 11, 4}});
        ui->OnWorldConnecting();
    }
    std::ifstream escaped("../characters_escape.txt");
    EXPECT_FALSE(escaped.good());
    std::ifstream dotted("characters_dot.name.txt");
    EXPECT_FALSE(dotted.good());
}

TEST_F(WorldCharacterManagementTest, IncentivesShowPercentTextsAndBarsHeldToAHundred)
{
    Start();
    Records({});
    struct Case {
        float experience, hitPoints, population;
        const char* label;
        int percent;
        float bar; // a half share fills the bar, which holds its value to 0..1
    } cases[] = {
        {0.0f, 0.05f, 0.6f, "EXP +0%, HP +5%", 60, 1.0f},
        {0.1f, 0.0f, 1.2f, "EXP +10%", 100, 1.0f},
        {0.0f, 0.0f, 0.3f, "No incentives", 30, 0.6f},
        {0.0f, 0.0f, -0.5f, "No incentives", 0, 0.0f},
        {0.125f, 0.0f, 0.125f, "EXP +12%", 12, 0.24f},
        {std::nanf(""), 1e30f, std::nanf(""), "EXP +0%, HP +2147483647%", 0, 0.0f},
    };
    const char* labels[3] = {"TRIncentive", "NCINcentive", "VSIncentive"};
    const char* texts[3] = {"XP_TR", "XP_NC", "XP_VS"};
    const char* bars[3] = {"TRProgress", "NCProgress", "VSProgress"};
    for (const Case& c : cases) {
        for (int e = 0; e < 3; ++e)
            frontEndParts.game->incentives[e] = {c.experience, c.hitPoints, c.population};
        Page().NotifyObjectChanged(GameObjectEvent(nullptr, 1));
        for (int e = 0; e < 3; ++e) {
            EXPECT_EQ(Narrow(Button(std::string("EmpireIncentives.") + labels[e])->GetLocalText()), c.label);
            EXPECT_EQ(Text(std::string("EmpireIncentives.") + texts[e]), std::to_string(c.percent) + "%");
            auto* bar = static_cast<UIProgressbar*>(ui->FindObject(
                std::string("WorldCharacterManagement.EmpireIncentives.") + bars[e], UITypeProgressbar));
            EXPECT_FLOAT_EQ(bar->GetProgress(), c.bar) << c.label;
        }
    }
}

} // namespace
