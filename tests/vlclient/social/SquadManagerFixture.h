// The squad manager as the player meets it: over the shipped HUD markup with a chat window that records its
// lines, the real squad list window and invitation popups, the shipped "/DataSources.SquadList", and server
// messages packed by the message library and handed to the world client's receive dispatcher.
#pragma once

#include "../hud/HUDHarness.h"

#include "messages/SocialCommandMessages.h"
#include "messages/SquadMessages.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/social/SquadManager.h"

#include <memory>
#include <string>
#include <vector>

namespace squadtest {

using hudtest::Journal;
using hudtest::Narrow;

// The test's side of the manager: the player's character id, the hooks written into the journal, the HUD,
// world client and string table of the harness.
class FakeSquadHost final : public SquadManagerHost {
public:
    // Keeps a reference to the journal, which must therefore outlive the host and the manager that
    // owns it.
    explicit FakeSquadHost(Journal& journal) : m_journal(journal) {}
    // Messages about character 1 are thereby the player's own; the tests use other ids for
    // everybody else.
    int32_t player = 1;
    // These pointers are borrowed and start null. SetUp fills them in before the manager is built;
    // a test that makes its own host sets just what its manager will use.
    HUD* hud = nullptr;
    VlComm* comm = nullptr;
    UIDataSource* list = nullptr;
    // Localize() dereferences this without a check, so it must be set before the manager prints
    // its first text.
    VorlaneStringMap* strings = nullptr;
    // Counted rather than journalled, so that outfit refreshes do not turn up in the exact journal
    // comparisons.
    int outfitRefreshes = 0;

    int32_t GetPlayerCharacterId() override { return player; }
    void SetLookingForSquad(bool looking) override
    {
        m_journal.push_back(std::string("looking for squad ") + (looking ? "on" : "off"));
    }
    void TriggerXpEvent(const char* name) override { m_journal.push_back(std::string("xp ") + name); }
    void RefreshOutfitButton() override { ++outfitRefreshes; }
    HUD* GetHud() override { return hud; }
    VlComm* GetComm() override { return comm; }
    UIDataSource* FindSquadList() override { return list; }
    // There is no voice client in these tests; the manager has to work with null here.
    VoiceClient* GetVoiceClient() override { return nullptr; }
    UIString Localize(std::string_view key) override { return strings->LookupString(key); }

private:
    Journal& m_journal;
};

// Short templates of the keys the manager prints; keys without one show as "(key)".
inline constexpr const char* kSquadTemplates =
    "@SquadErrorAlreadyInvited=already invited %s\n"
    "@SquadErrorAlreadyInSquad=already in a squad %s\n"
    "@SquadResponseLeaderInvited=invited %s\n"
    "@SquadResponseMemberInvited=%s invites you\n"
    "@SquadResponseLeaderAcceptedInvitation=accepted %s\n"
    "@SquadResponseLeaderRejectedInvitation=rejected %s\n"
    "@SquadResponseLeaderRejectedInvitationTimedOut=timed out %s\n"
    "@SquadResponseLeaderRejectedInvitationDisconnected=gone %s\n"
    "@SquadResponseLeaderCancelledInvitation=cancelled %s\n"
    "@SquadResponseMemberCancelledInvitation=%s cancelled\n"
    "@SquadResponseMemberCancelledInvitationTimedOut=%s timed out\n"
    "@SquadResponseMemberCancelledInvitationDisconnected=%s gone\n"
    "@SquadResponseLeaderKicked=kicked %s\n"
    "@SquadResponseMemberKicked=%s kicked you\n"
    "@SquadEventJoined=%s joined\n"
    "@SquadEventLeft=%s left\n"
    "@SquadEventPromoted=%s leads\n";

// Carries a test from message to result: Receive() frames a message, comm dispatches it to the
// manager, and the manager acts through FakeSquadHost on the HUD, the list and the journal. Tests
// then read the journal, the rows through Rows() and the popups.
class SquadManagerTest : public hudtest::HUDHarness {
protected:
    // Runs before SetUp, so the extra texts and the window factories are in place by the time the
    // harness is set up.
    SquadManagerTest()
    {
        table += kSquadTemplates;
        moreClasses = [this](HUDClasses& classes) {
            classes.squadList = [this](HUD&) {
                auto made = std::make_unique<HUDSquadList>();
                // The raw pointer is taken before ownership leaves with the return value; the
                // window itself belongs to the caller.
                squadList = made.get();
                return made;
            };
            classes.squadInvitation = [](HUD&) { return std::make_unique<HUDSquadInvitation>(); };
            classes.voiceInvitation = [](HUD&) { return std::make_unique<HUDVoiceInvitation>(); };
        };
    }
    void SetUp() override
    {
        // Comes first because hud, ui and stringMap, used below, belong to the harness.
        HUDHarness::SetUp();
        auto madeHost = std::make_unique<FakeSquadHost>(journal);
        // The manager takes the host over a few lines down; this pointer stays usable only as long
        // as squads lives.
        host = madeHost.get();
        host->hud = hud;
        host->comm = &comm;
        host->strings = stringMap.get();
        host->list =
            static_cast<UIDataSource*>(ui->FindObject(SquadManager::kSquadListPath, UIDataSource::TypeId));
        // Stops here if the shipped markup lacks the data source, before the manager could be
        // bound to null.
        ASSERT_NE(host->list, nullptr);
        squads = std::make_unique<SquadManager>(std::move(madeHost));
        // Needs host->list, since the manager asks the host for the list through FindSquadList().
        squads->BindSquadList();
        WorldMessageTargets targets;
        targets.squads = squads.get();
        comm.SetTargets(targets);
        // Drops whatever setting up wrote, so that tests can compare the whole journal.
        journal.clear();
    }
    void TearDown() override
    {
        // The manager goes before the harness because its host holds raw pointers to the harness's
        // HUD, list and string table.
        squads.reset();
        HUDHarness::TearDown();
    }

    // The message as the server sends it, through the world client's receive dispatcher.
    void Receive(GameMessage& message)
    {
        // The bytes live in this local until OnReceive returns, so the message is handled within
        // the call and tests can check results right after it.
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        comm.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    // Squad 5 is the default throughout, matching Event(); pass another number to play a foreign
    // or a new squad.
    void Add(uint32_t character, const char16_t* name, int32_t slot = 0, uint16_t squad = 5, int32_t wing = 0)
    {
        SquadMemberEventMessage event(SquadMemberEventMessage::kAdd, squad, character, name, slot, wing, 7,
                                      0);
        Receive(event);
    }
    void Event(int32_t kind, uint32_t character, int32_t value = 0)
    {
        // The value goes into the slot, wing and zone places at once, so each kind finds it where
        // it looks. The last argument, the outfit id, stays 0, and a test of that kind builds its
        // own message.
        SquadMemberEventMessage event(kind, 5, character, u"", value, value, value, 0);
        Receive(event);
    }
    void Reply(int32_t action, int32_t result, uint32_t actor, uint32_t target, int32_t reason = 0)
    {
        // The reason is the last parameter of the helper but the third of the message. The name is
        // always Zed, whoever the ids point at.
        SquadMembershipResponseMessage reply(action, result, reason, actor, target, u"Zed");
        Receive(reply);
    }
    // The journal's lines that start with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal) {
            // A line shorter than the prefix simply does not match. "chat" selects printed lines,
            // leaving out the "xp" and "looking for squad" ones.
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> Rows(const char* property) const
    {
        std::vector<std::string> values;
        for (UIData* row : host->list->GetItems()) {
            // Declared inside the loop so that a row without the property cannot repeat the value
            // of the row before it.
            UIString value;
            row->GetProperty(property, value);
            values.push_back(Narrow(value));
        }
        return values;
    }
    // The page must exist in the markup: the result of Find() is used unchecked.
    bool PopupShown(const char* page) const { return Find<UIPage>(page)->IsVisible(); }

    testkit::CapturingVlComm comm;
    FakeSquadHost* host = nullptr;
    std::unique_ptr<SquadManager> squads;
    // Owned by the HUD; set when the HUD calls the factory given in the constructor.
    HUDSquadList* squadList = nullptr;
};

} // namespace squadtest
