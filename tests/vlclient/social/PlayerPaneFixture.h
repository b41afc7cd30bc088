// The player pane as the player meets it: the shipped HUD markup and dialogs, the real squad manager and
// friends list fed by packed server messages through the world client's dispatcher, the player's avatar
// from the object model, and clicks through the UI manager.
#pragma once

#include "SquadManagerFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/FriendsResponseMessage.h"
#include "messages/PlayerSearchMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StubVorlaneGame.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDPlayerPane.h"

#include <memory>
#include <string>
#include <vector>

namespace playerpanetest {

using hudtest::Narrow;

// The real friends list with its connection swapped for the test's. The pointer is not owned and
// stays null until the fixture's SetUp fills it.
class TestFriends final : public FriendsList {
public:
    VlComm* comm = nullptr;

protected:
    VlComm* GetComm() override { return comm; }
};

// The real pane, with the lookups of its surroundings answered from public pointers. The HUD
// creates it through the fixture's factory before those pointers are set; SetUp fills them
// afterwards. It owns none of them.
class TestPlayerPane final : public HUDPlayerPane {
public:
    GameObject* player = nullptr;
    GameObjectServices* services = nullptr;
    SquadManager* squads = nullptr;
    VlComm* comm = nullptr;
    FriendsList* friends = nullptr;

protected:
    GameObject* GetPlayerObject() override { return player; }
    GameObjectServices* GetObjectServices() override { return services; }
    SquadManager* GetSquadManager() override { return squads; }
    VlComm* GetComm() override { return comm; }
    FriendsList* GetFriendsList() override { return friends; }
};

// The game controller the dispatcher looks the search's avatar up in.
class PaneGame final : public testkit::StubVorlaneGame {
public:
    std::unique_ptr<testkit::StillClientObject> avatar;
    ClientGameObject* GetObjectByGuid(uint16_t guid) override
    {
        // A reply addressed to another guid, or one that comes before the avatar is set, finds
        // null here.
        return avatar && avatar->GetGameObject()->GetGuid() == guid ? avatar.get() : nullptr;
    }
};

class ManagerServices final : public GameObjectManagerServices {
public:
    using GameObjectManagerServices::GameObjectManagerServices;
    // Reports an empty active stack for whatever object is asked about; the empty span refers to
    // no storage that would have to be kept alive.
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
};

// One "@key=text" entry per line; the literals join into a single string, so each needs its own
// line break. The buggy has entries with an empire suffix alone, which the find test relies on for
// empire 3.
inline constexpr const char* kPaneTexts = "@PlayerAvatarSearchAnyCertificationsLeader=Any (leader)\n"
                                          "@PlayerAvatarSearchAnyCertificationsSolo=Any\n"
                                          "@PlayerAvatarSearchSquadLeaderTitle=Leaders\n"
                                          "@PlayerAvatarSearchSoloPlayerTitle=Solo\n"
                                          "@PlayerAvatarSearchSquadInfo=Squad\n"
                                          "@PlayerAvatarSearchLookingFor=Looking for\n"
                                          "@Cert_Title_Weapons=Weapons\n"
                                          "@Cert_Title_Armor=Armor\n"
                                          "@Cert_Title_Vehicles=Vehicles\n"
                                          "@Cert_Title_Equipment=Equipment\n"
                                          "@Cert_standard_assault=Standard assault\n"
                                          "@Cert_empire_issue=Empire issue\n"
                                          "@Cert_Medical=Medical\n"
                                          "@Cert_Repair=Repair\n"
                                          "@Cert_buggy_assault_tr=Buggy TR\n"
                                          "@Cert_buggy_assault_nc=Buggy NC\n"
                                          "@Cert_buggy_assault_vs=Buggy VS\n"
                                          "@ConfirmRemoveFriend=Remove %s?\n"
                                          "@ConfirmPromoteNewSquadLeader=Promote %s?\n"
                                          "@ConfirmKickSquadMember=Kick %s?\n"
                                          "@ConfirmLeaveSquad=Leave?\n";

// The constructor registers texts and the pane's factory, the base SetUp builds the HUD with them,
// and this SetUp then creates the avatar and connects pane, friends list and message targets.
// Tests act through clicks and Results, and read the outcome from data sources, comm.sent and the
// journal.
class PlayerPaneTest : public squadtest::SquadManagerTest {
protected:
    PlayerPaneTest()
    {
        // Both this and the class hook are set in the constructor because the base SetUp uses
        // them; by the time it returns the pane must exist.
        table += kPaneTexts;
        // Keeps a copy of the earlier hook so the new one can run it first. Calling moreClasses
        // from inside the lambda would call the lambda itself.
        auto squadClasses = moreClasses;
        moreClasses = [this, squadClasses](HUDClasses& classes) {
            squadClasses(classes);
            classes.playerPane = [this](HUD&) {
                auto made = std::make_unique<TestPlayerPane>();
                // Ownership passes to the HUD with the return, so the plain pointer is noted
                // before that.
                pane = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        SquadManagerTest::SetUp();
        // The definition has to exist before Create asks for a "soldier", and its avatar type is
        // what makes the cast to Avatar below valid.
        definitions.Define("soldier").Set("type", "avatar");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        services = std::make_unique<ManagerServices>(*manager);
        avatar = static_cast<Avatar*>(manager->Create("soldier", 20));
        ASSERT_NE(avatar, nullptr);
        // Empire 0 is the one whose buggy text reads "Buggy TR" in the expected rows.
        avatar->mEmpire = 0;
        game.avatar = std::make_unique<testkit::StillClientObject>(avatar);
        friends.comm = &comm;
        friends.SetDataSource(
            static_cast<UIDataSource*>(ui->FindObject(FriendsList::kDataSourcePath, UIDataSource::TypeId)));
        // Fails here if the HUD did not use the factory, rather than at the first use of the
        // pointer below.
        ASSERT_NE(pane, nullptr);
        pane->player = avatar;
        pane->services = services.get();
        pane->squads = squads.get();
        pane->comm = &comm;
        pane->friends = &friends;
        // Tells the dispatcher who receives the server's messages. It comes last, when the objects
        // it points to have been made.
        WorldMessageTargets targets;
        targets.game = &game;
        targets.hud = hud;
        targets.squads = squads.get();
        targets.friends = &friends;
        comm.SetTargets(targets);
    }
    void TearDown() override
    {
        // Users go before what they use: the UI first, then the client object that wraps the
        // avatar, then the services built on the manager, and the manager last. The base then
        // tears down the rest.
        ui.reset();
        game.avatar.reset();
        services.reset();
        manager.reset();
        SquadManagerTest::TearDown();
    }

    // The pane shown on a tab, as the player opens it.
    void Open(const char* tab)
    {
        hud->ShowPlayerPane();
        ASSERT_TRUE(Click(std::string("hud.PlayerPane.") + tab));
        // Showing the pane and its tab may itself cause messages or journal entries; they are
        // dropped so that tests can compare exact lists.
        journal.clear();
        comm.sent.clear();
    }
    // A dialog's button pressed; its script ("ui_hidedialog", which the test's script engine only notes)
    // hides the dialog after the button's callbacks ran.
    bool Answer(const std::string& button)
    {
        // If the button cannot be clicked, the dialog is left as it is and the caller's ASSERT
        // reports it.
        if (!Click(button))
            return false;
        ui->HideDialog();
        return true;
    }
    // A click on row index of a list box (rows 20 high).
    bool ClickRow(const std::string& listbox, int row) { return ClickAt(listbox, 30, row * 20 + 10); }
    UIWidget* W(const std::string& path) const { return Widget("hud.PlayerPane." + path); }
    bool Enabled(const std::string& path) const { return W(path)->IsEnabled(); }
    bool Visible(const std::string& path) const { return W(path)->IsVisible(); }
    UIDataSource* SourceOf(const std::string& listbox) const
    {
        // The cast is unchecked, so the path must name an existing list box.
        return static_cast<UIListbox*>(Widget(listbox))->GetDataSource();
    }
    // Reads the rows from the data source in their order, not from what is drawn. A row without
    // the property gives "-", which keeps indexes equal to row numbers.
    std::vector<std::string> RowTexts(const std::string& listbox, const char* property = "Internationalize")
    {
        std::vector<std::string> texts;
        for (UIData* row : SourceOf(listbox)->GetItems()) {
            UIString value;
            texts.push_back(row->GetProperty(property, value) ? Narrow(value) : "-");
        }
        return texts;
    }
    void Results(bool first, std::vector<AvatarSearchResponseMessage::Avatar> found)
    {
        // The reply carries the avatar's guid because the dispatcher looks the object up through
        // PaneGame::GetObjectByGuid.
        AvatarSearchResponseMessage reply(avatar->GetGuid());
        // True starts a new result list; false adds this part to the results already held.
        reply.SetClearResults(first);
        for (const auto& one : found)
            reply.AddAvatar(one.name, one.criteria, one.lookingFor);
        Receive(reply);
    }

    // Declared before the manager, which is built on its database, so it is also destroyed after
    // it.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::unique_ptr<ManagerServices> services;
    // Made by the manager, so it must not be used once TearDown has reset that.
    Avatar* avatar = nullptr;
    PaneGame game;
    TestFriends friends;
    // Owned by the HUD; set by the factory in the constructor's hook.
    TestPlayerPane* pane = nullptr;
};

} // namespace playerpanetest
