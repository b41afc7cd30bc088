// The player interaction menu on the shipped HUD markup over the object model: its entry set by the squad
// relation, its entries, and its closing when the other soldier walks out of reach or goes away.
#include "ActiveItemsHarness.h"

#include "testkit/ui/CapturingUILog.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/objects/UpdateSet.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace hudtest {
namespace {

class NoSquadHost final : public SquadManagerHost {
public:
    int32_t GetPlayerCharacterId() override { return 0; }
    void SetLookingForSquad(bool) override {}
    void TriggerXpEvent(const char*) override {}
    void RefreshOutfitButton() override {}
    HUD* GetHud() override { return nullptr; }
    VlComm* GetComm() override { return nullptr; }
    UIDataSource* FindSquadList() override { return nullptr; }
    VoiceClient* GetVoiceClient() override { return nullptr; }
    UIString Localize(std::string_view) override { return {}; }
};

// A squad of the test's character ids (the first one the leader) that notes the player's requests.
class NotingSquad final : public SquadManager {
public:
    explicit NotingSquad(Journal& journal) : SquadManager(std::make_unique<NoSquadHost>()), mJournal(journal)
    {
    }
    void InvitePlayer(int32_t id) override { mJournal.push_back("invite " + std::to_string(id)); }
    void RemoveMember(int32_t id) override { mJournal.push_back("remove " + std::to_string(id)); }
    bool IsLeader(int32_t id) const override { return !members.empty() && members.front() == id; }
    bool IsMember(int32_t id) const override
    {
        return std::find(members.begin(), members.end(), id) != members.end();
    }
    std::vector<int32_t> members;

private:
    Journal& mJournal;
};

class NotingFriends final : public FriendsList {
public:
    explicit NotingFriends(Journal& journal) : mJournal(journal) {}
    void HandleServerReply(FriendsResponseMessage&) override {}
    void AddFriend(const UIString& name) override { mJournal.push_back("friend " + Narrow(name)); }

private:
    Journal& mJournal;
};

// The menu over the test's squad, friends, update set, player and character ids.
class TestPlayerMenu final : public HUDPlayerInterfaceMenu {
public:
    GameObject* player = nullptr;
    SquadManager* squad = nullptr;
    FriendsList* friends = nullptr;
    UpdateSet* updates = nullptr;
    std::map<GameObject*, int32_t> ids;

protected:
    GameObject* GetPlayerObject() override { return player; }
    SquadManager* GetSquadManager() override { return squad; }
    FriendsList* GetFriendsList() override { return friends; }
    UpdateSet* GetUpdateSet() override { return updates; }
    int32_t GetCharacterId(GameObject* avatar) override
    {
        const auto found = ids.find(avatar);
        return found != ids.end() ? found->second : 0;
    }
};

class HUDPlayerInterfaceMenuTest : public ActiveItemsHarness {
protected:
    void AddClasses(HUDClasses& classes) override
    {
        ActiveItemsHarness::AddClasses(classes);
        classes.playerInterfaceMenu = [this](HUD&) {
            auto made = std::make_unique<TestPlayerMenu>();
            menu = made.get();
            return made;
        };
        table += "@PlayerMenuTitle=Soldier\n@PlayerMenuTrade=&Trade\n@PlayerMenuInvite=&Invite\n"
                 "@PlayerMenuKick=&Kick\n@PlayerMenuAddFriend=Add &friend\n@PlayerMenuClose=&Close\n";
    }
    void SetUp() override
    {
        ActiveItemsHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(menu, nullptr);
        me = MakeSoldier();
        mate = MakeSoldier();
        stranger = MakeSoldier();
        menu->player = me;
        menu->squad = &squad;
        menu->friends = &friends;
        menu->updates = &updates;
        menu->ids = {{me, 100}, {mate, 200}, {stranger, 300}};
    }
    void TearDown() override
    {
        menu->Hide();
        ActiveItemsHarness::TearDown();
    }

    bool Shown() const { return menu->GetPage()->IsVisible(); }
    // The names of the entries the menu shows.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        if (UIDataSource* shown = menu->GetShownEntries()) {
            UIObjectList rows;
            shown->GetChildren(rows);
            for (UIBaseObject* row : rows)
                names.push_back(row->GetName());
        }
        return names;
    }
    void NextFrame() { updates.UpdateAll(*Timer::Instance()); }
    void TypeCharacter(char16_t c)
    {
        UIMessage message;
        message.type = UIMessageCharacter;
        message.key = c;
        UIManager::Instance().ProcessMessage(message);
    }

    const std::vector<std::string> kKick{"Trade", "Kick", "AddFriend", "Close"};
    const std::vector<std::string> kInvite{"Trade", "Invite", "AddFriend", "Close"};
    const std::vector<std::string> kMember{"Trade", "AddFriend", "Close"};

    testkit::CapturingUILog log;
    NotingSquad squad{journal};
    NotingFriends friends{journal};
    UpdateSet updates;
    TestPlayerMenu* menu = nullptr;
    Avatar* me = nullptr;
    Avatar* mate = nullptr;
    Avatar* stranger = nullptr;
};

TEST_F(HUDPlayerInterfaceMenuTest, EntrySetFollowsTheSquadRelation)
{
    // The leader: kick entries for a squad mate, invite entries for a stranger.
    squad.members = {100, 200};
    hud->OpenPlayerInterfaceMenu(mate);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Entries(), kKick);
    hud->OpenPlayerInterfaceMenu(stranger);
    EXPECT_EQ(Entries(), kInvite);
    // A member who does not lead: the member entries for anyone.
    squad.members = {200, 100};
    hud->OpenPlayerInterfaceMenu(mate);
    EXPECT_EQ(Entries(), kMember);
    hud->OpenPlayerInterfaceMenu(stranger);
    EXPECT_EQ(Entries(), kMember);
    // No squad: invite.
    squad.members.clear();
    hud->OpenPlayerInterfaceMenu(mate);
    EXPECT_EQ(Entries(), kInvite);
    // The entries are the menu's items.
    EXPECT_NE(Find("PlayerInterfaceMenu.MenuPage.Menu.Invite"), nullptr);
    EXPECT_EQ(Find("PlayerInterfaceMenu.MenuPage.Menu.Kick"), nullptr);
}

TEST_F(HUDPlayerInterfaceMenuTest, ReachingTheUseRadiusClosesIt)
{
    // The soldiers' class has the default use radius of 5.
    me->SetPosition({0.0f, 0.0f, 0.0f});
    stranger->SetPosition({4.9f, 0.0f, 0.0f});
    hud->OpenPlayerInterfaceMenu(stranger);
    NextFrame();
    EXPECT_TRUE(Shown());
    stranger->SetPosition({5.0f, 0.0f, 0.0f});
    NextFrame();
    EXPECT_FALSE(Shown());
    // Hidden, it has left the update set and follows nobody.
    EXPECT_FALSE(updates.Contains(menu));
    EXPECT_TRUE(menu->mObservationRecords.empty());
}

TEST_F(HUDPlayerInterfaceMenuTest, InviteKeepsItOpenAndTheNextFrameShowsTheAnswer)
{
    squad.members = {100};
    hud->OpenPlayerInterfaceMenu(stranger);
    ASSERT_EQ(Entries(), kInvite);
    journal.clear();
    TypeCharacter(u'i');
    EXPECT_EQ(journal, Journal{"invite 300"});
    EXPECT_TRUE(Shown());
    // The server accepted: the stranger is a squad mate now.
    squad.members.push_back(300);
    NextFrame();
    EXPECT_EQ(Entries(), kKick);
    journal.clear();
    EXPECT_TRUE(Click("hud.PlayerInterfaceMenu.MenuPage.Menu.Kick"));
    EXPECT_EQ(journal, Journal{"remove 300"});
}

TEST_F(HUDPlayerInterfaceMenuTest, TradeAndCloseHideItFriendsKeepItOpen)
{
    hud->OpenPlayerInterfaceMenu(stranger);
    journal.clear();
    TypeCharacter(u'f');
    EXPECT_EQ(journal, Journal{"friend " + Narrow(stranger->GetName())});
    EXPECT_TRUE(Shown());
    TypeCharacter(u'c');
    EXPECT_FALSE(Shown());
    // Without the player's soldier there are no entries, and the next frame closes it.
    menu->player = nullptr;
    hud->OpenPlayerInterfaceMenu(stranger);
    EXPECT_EQ(Entries(), std::vector<std::string>{});
    NextFrame();
    EXPECT_FALSE(Shown());
}

TEST_F(HUDPlayerInterfaceMenuTest, TheTargetGoingAwayClosesIt)
{
    hud->OpenPlayerInterfaceMenu(stranger);
    ASSERT_TRUE(Shown());
    // Removed: the manager's next update announces it (event 22) and deletes it.
    manager->DestroyGameObject(stranger, false);
    manager->Update();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(menu->GetTarget(), nullptr);
    NextFrame();
    EXPECT_FALSE(Shown());
}

} // namespace
} // namespace hudtest
