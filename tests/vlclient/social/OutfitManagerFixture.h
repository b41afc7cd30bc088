// The outfit manager as the player meets it: over the shipped HUD markup and its outfit data sources, with a
// chat window that records its lines, outfit and creation panes that record what they are told, the real
// invitation popup and button bar, a real squad manager, and server messages packed by the message library
// and handed to the world client's receive dispatcher.
#pragma once

#include "SquadManagerFixture.h"

#include "messages/OutfitMessages.h"
#include "testkit/FakeTimerClock.h"
#include "ui/widgets/UIButton.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDSoldierManagement.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/OutfitManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace outfittest {

using hudtest::Journal;
using hudtest::Narrow;

// The answers come from plain fields that a test may change between calls, and experience events
// go into the same journal as the pane lines, so their order against each other can be checked.
// SetUp moves the host into the manager and keeps a raw pointer to it, which holds only while the
// manager keeps the host.
class FakeOutfitHost final : public OutfitManagerHost {
public:
    explicit FakeOutfitHost(Journal& journal) : m_journal(journal) {}
    // Read afresh at each call, so a test can set it to 0 midway and the next request carries 0.
    // The message helpers below take 1 for the player.
    int32_t player = 1;
    HUD* hud = nullptr;
    VlComm* comm = nullptr;
    SquadManager* squads = nullptr;
    // Must be assigned before the manager asks for a data source, since calling an empty
    // std::function throws.
    std::function<UIDataSource*(std::string_view)> find;
    // Localize dereferences this without a check, so SetUp fills it before Initialize.
    VorlaneStringMap* strings = nullptr;

    int32_t GetPlayerCharacterId() override { return player; }
    HUD* GetHud() override { return hud; }
    VlComm* GetComm() override { return comm; }
    SquadManager* GetSquadManager() override { return squads; }
    UIDataSource* FindDataSource(std::string_view path) override { return find(path); }
    // Said in the test file picks these lines out by their "xp " prefix.
    void TriggerXpEvent(const char* name) override { m_journal.push_back(std::string("xp ") + name); }
    UIString Localize(std::string_view key) override { return strings->LookupString(key); }

private:
    Journal& m_journal;
};

// The overrides record and do not call the base class, so a test sees what the manager asked of
// the pane and in what order, not what the markup would show.
class RecordingOutfitPane final : public HUDOutfitPane {
public:
    explicit RecordingOutfitPane(Journal& journal) : m_journal(journal) {}
    // Borrowed from the outfit's records. A test must point it at a member that is still held,
    // because the title rows are worked out from it.
    OutfitMember* selected = nullptr;
    void SetOutfitName(const UIString& name) override { m_journal.push_back("pane name " + Narrow(name)); }
    void SetOutfitPoints(uint32_t points) override
    {
        m_journal.push_back("pane points " + std::to_string(points));
    }
    void SetMessageOfTheDay(const UIString& text) override
    {
        m_journal.push_back("pane message " + Narrow(text));
    }
    void SetFormationDate(uint32_t date) override
    {
        m_journal.push_back("pane date " + std::to_string(date));
    }
    void ClearHeader() override { m_journal.push_back("pane clear"); }
    OutfitMember* GetSelectedMember() override { return selected; }

private:
    Journal& m_journal;
};

// Records in the same way under the prefix "creation", which keeps its lines apart from the "pane"
// lines in the shared journal.
class RecordingCreationPane final : public HUDOutfitCreationPane {
public:
    explicit RecordingCreationPane(Journal& journal) : m_journal(journal) {}
    void SetOutfitName(const UIString& name) override
    {
        m_journal.push_back("creation name " + Narrow(name));
    }
    void ShowRemainingTime(uint32_t ms) override
    {
        m_journal.push_back("creation time " + std::to_string(ms));
    }
    void ShowResult(bool success) override
    {
        m_journal.push_back(success ? "creation done" : "creation failed");
    }

private:
    Journal& m_journal;
};

// Replaces just the lookup of the manager, so the button handling under test is the real one. The
// pointer is null until SetUp assigns it, after the manager has been built.
class TestOutfitInvitation final : public HUDOutfitInvitation {
public:
    OutfitManager* outfits = nullptr;

protected:
    OutfitManager* GetOutfitManager() override { return outfits; }
};

// Same lookup replacement for the button bar. The inherited constructor is needed because the bar
// is made with its owning HUD.
class TestButtonBar final : public HUDSoldierManagement {
public:
    using HUDSoldierManagement::HUDSoldierManagement;
    OutfitManager* outfits = nullptr;

protected:
    OutfitManager* GetOutfitManager() override { return outfits; }
};

// Counts what a data source tells its listeners.
class NotificationCounter final : public UINotification {
public:
    // Counts calls without looking at what changed, so two properties changed on one row may count
    // twice. Tests compare with 0 or 1, or with an earlier reading.
    void Notify(UINotificationServer*, UIBaseObject*, int) override { ++count; }
    int count = 0;
};

// Short templates of the keys the manager prints; keys without one show as "(key)".
inline constexpr const char* kOutfitTemplates =
    "@OutfitErrorAlreadyInvited=already invited %s\n"
    "@OutfitErrorAlreadyInOutfit=already in an outfit %s\n"
    "@OutfitResponseLeaderInvited=invited %s\n"
    "@OutfitResponseMemberInvited=%s invites you\n"
    "@OutfitResponseLeaderAcceptedInvitation=accepted %s\n"
    "@OutfitResponseLeaderRejectedInvitation=rejected %s\n"
    "@OutfitResponseLeaderRejectedInvitationTimedOut=timed out %s\n"
    "@OutfitResponseLeaderRejectedInvitationDisconnected=gone %s\n"
    "@OutfitResponseLeaderCancelledInvitation=cancelled %s\n"
    "@OutfitResponseMemberCancelledInvitation=%s cancelled\n"
    "@OutfitResponseMemberCancelledInvitationTimedOut=%s timed out\n"
    "@OutfitResponseMemberCancelledInvitationDisconnected=%s gone\n"
    "@OutfitResponseLeaderKicked=kicked %s\n"
    "@OutfitResponseMemberKicked=%s kicked you\n"
    "@OutfitTitle1=Leader\n"
    "@OutfitTitle4=Sergeant\n"
    "@OutfitTitle6=Soldier\n"
    "@OutfitTitle8=Recruit\n"
    "@OutfitOfflineDays=%u days\n";

// The constructor installs templates and window factories, and SetUp then lets the squad fixture
// start before it builds the manager. That order matters, because SetUp writes through the
// invitation and bar pointers without a check, and those are filled by the factories.
class OutfitManagerTest : public squadtest::SquadManagerTest {
protected:
    OutfitManagerTest()
    {
        // Appended to the squad fixture's templates, not assigned, so the squad texts stay
        // available.
        table += kOutfitTemplates;
        // The earlier hook is copied first and called inside the new one, so the squad fixture's
        // classes stay registered. Calling moreClasses itself from the lambda would recurse
        // without end.
        auto squadClasses = moreClasses;
        moreClasses = [this, squadClasses](HUDClasses& classes) {
            squadClasses(classes);
            classes.outfitPane = [this](HUD&) {
                auto made = std::make_unique<RecordingOutfitPane>(journal);
                // Ownership goes to the caller with the return, and the fixture keeps a borrowed
                // pointer. If the factory ran again, the pointer would name the newest pane.
                pane = made.get();
                return made;
            };
            classes.outfitCreationPane = [this](HUD&) {
                auto made = std::make_unique<RecordingCreationPane>(journal);
                creationPane = made.get();
                return made;
            };
            // A bare window is enough here, since the tests look at nothing but whether the list
            // pane is visible.
            classes.outfitListPane = [](HUD&) { return std::make_unique<HUDWindow>(); };
            classes.outfitInvitation = [this](HUD&) {
                auto made = std::make_unique<TestOutfitInvitation>();
                invitation = made.get();
                return made;
            };
            classes.soldierManagement = [this](HUD& owner) {
                auto made = std::make_unique<TestButtonBar>(&owner);
                bar = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        // The old timer instance is dropped and the fake clock installed before the base SetUp, so
        // that code run from there on finds the test's clock and no timer state left by an earlier
        // test.
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        SquadManagerTest::SetUp();
        auto madeHost = std::make_unique<FakeOutfitHost>(journal);
        // Taken before the move into the manager, after which madeHost is null. The fields are
        // filled next because Initialize may already ask the host for them.
        outfitHost = madeHost.get();
        outfitHost->hud = hud;
        outfitHost->comm = &comm;
        outfitHost->squads = squads.get();
        outfitHost->strings = stringMap.get();
        outfitHost->find = [this](std::string_view path) {
            // The cast relies on the type id passed to FindObject. A path that finds nothing gives
            // null.
            return static_cast<UIDataSource*>(ui->FindObject(path, UIDataSource::TypeId));
        };
        outfits = std::make_unique<OutfitManager>(std::move(madeHost));
        outfits->Initialize();
        // The two widgets can be linked only here, as the manager did not exist when their
        // factories were written into the HUD classes.
        invitation->outfits = outfits.get();
        bar->outfits = outfits.get();
        WorldMessageTargets targets;
        // The squad manager is named again because the targets are passed as one struct and tests
        // here also send squad member events.
        targets.squads = squads.get();
        targets.outfits = outfits.get();
        comm.SetTargets(targets);
        for (const char* path : {OutfitManager::kMemberListPath, OutfitManager::kCreationListPath,
                                 OutfitManager::kTitleListPath, OutfitManager::kListingPath}) {
            UIDataSource* source = Source(path);
            ASSERT_NE(source, nullptr) << path;
            // The address stays valid while further paths are added, because std::map does not
            // move its elements. The entry is made only after the assertion has found the source,
            // so TearDown can detach each path that SetUp added.
            source->Attach(static_cast<UINotification*>(&counters[path]));
        }
        // Drops whatever start-up wrote, so a test can compare the whole journal with its own
        // expected lines.
        journal.clear();
    }
    void TearDown() override
    {
        // The counters are members of this fixture, so the data sources must let go of them before
        // the fixture is destroyed.
        for (auto& [path, counter] : counters)
            Source(path.c_str())->Detach(static_cast<UINotification*>(&counter));
        // The host holds raw pointers to the HUD, the connection and the squad manager, so the
        // outfit manager goes before the base fixture takes its own objects down.
        outfits.reset();
        SquadManagerTest::TearDown();
        Timer::Destroy();
        // The clock is a member too. Clearing the static pointer keeps it from outliving the test.
        Timer::SetInstanceClock(nullptr);
    }

    // Gives null for an unknown path. Column and Row use the result unchecked and rely on the
    // assertion in SetUp, which covers the four outfit paths.
    UIDataSource* Source(const char* path) const
    {
        return static_cast<UIDataSource*>(ui->FindObject(path, UIDataSource::TypeId));
    }
    int Notifications(const char* path) { return counters[path].count; }
    void ResetNotifications()
    {
        for (auto& [path, counter] : counters)
            counter.count = 0;
    }
    // One property of every row of a source, in row order.
    std::vector<std::string> Column(const char* path, const char* property) const
    {
        std::vector<std::string> values;
        for (UIData* row : Source(path)->GetItems()) {
            // A fresh string for each row, so one row's text cannot carry over into the next.
            UIString value;
            row->GetProperty(property, value);
            values.push_back(Narrow(value));
        }
        return values;
    }
    // The row of the id (by "DatabaseID" or "OutfitID"), or null.
    UIData* Row(const char* path, int32_t id) const
    {
        for (UIData* row : Source(path)->GetItems()) {
            int value = 0;
            // Member rows answer to the first key and listing rows to the second, which is tried
            // only when the first is missing or not a number. The first match wins, and returning
            // the row itself lets a test check that a redraw reused it.
            if ((row->GetPropertyInteger("DatabaseID", value) ||
                 row->GetPropertyInteger("OutfitID", value)) &&
                value == id)
                return row;
        }
        return nullptr;
    }
    std::string Property(UIData* row, const char* property) const
    {
        UIString value;
        return row != nullptr && row->GetProperty(property, value) ? Narrow(value) : "<none>";
    }

    // Messages as the server sends them.
    void Response(int32_t kind, int32_t code, uint32_t actor, uint32_t other, int32_t reason = 0,
                  const char16_t* name = u"Zed")
    {
        // The side is decided by which id is the player's: kind 1 with actor 1 and other 2 prints
        // "invited Zed", while actor 2 and other 1 raises the invitation popup. The name is that
        // of the other person in both cases.
        OutfitMembershipResponseMessage message;
        message.SetAction(kind);
        message.SetResult(code);
        message.SetReason(reason);
        message.SetFirstId(actor);
        message.SetSecondId(other);
        message.SetName(name);
        Receive(message);
    }
    void State(int32_t kind, uint32_t id = 77, bool created = true, uint32_t points = 250000,
               uint32_t remaining = 0)
    {
        // Each field is filled whatever the kind, so begin and end events carry the full outfit as
        // well. Passing created as false gives an outfit still being formed.
        OutfitEventMessage message;
        message.SetAction(kind);
        message.SetOutfitId(id);
        message.SetOutfitName(u"Red Dawn");
        message.SetMessageOfTheDay(u"Hold the line");
        message.SetPoints(points);
        message.SetFormed(created);
        message.SetFormationTimeLeft(remaining);
        message.SetOutfitValue(20240101);
        OutfitRankTitles titles;
        // The one custom title. Rank 5 therefore reads "Captain", while other ranks fall back to
        // the key numbered 8 minus rank, for example rank 7 to @OutfitTitle1, "Leader".
        titles[5] = u"Captain";
        message.SetRankTitles(titles);
        Receive(message);
    }
    void Renumber(uint32_t id, uint32_t newId)
    {
        OutfitEventMessage message;
        message.SetAction(OutfitEventMessage::kNewValue);
        message.SetOutfitId(id);
        message.SetNewValue(newId);
        Receive(message);
    }
    // The defaults describe an accepted member who is online. Passing accepted as false makes a
    // pending invitee, whose inviter then decides whether the player sees the row.
    void Member(uint32_t id, const char16_t* name, int32_t rank, uint32_t points = 0,
                uint32_t secondsOffline = 0, bool accepted = true, uint32_t inviter = 0, uint32_t outfit = 77)
    {
        OutfitMemberEventMessage message;
        message.SetAction(OutfitMemberEventMessage::kAddOrUpdate);
        message.SetOutfitId(outfit);
        message.SetCharacterId(id);
        message.SetMemberName(name);
        message.SetRank(rank);
        message.SetPoints(points);
        message.SetLastOnline(secondsOffline);
        message.SetMember(accepted);
        message.SetInviterId(inviter);
        Receive(message);
    }
    void RemoveMember(uint32_t id, uint32_t outfit = 77)
    {
        OutfitMemberEventMessage message;
        message.SetAction(OutfitMemberEventMessage::kRemove);
        message.SetOutfitId(outfit);
        message.SetCharacterId(id);
        Receive(message);
    }
    // Sets the player's own rank and membership, which a Member event for his id does not replace:
    // JoinOutfit sends both.
    void Standing(uint32_t memberId, int32_t rank, bool member, uint32_t outfit = 77)
    {
        OutfitMemberUpdateMessage message;
        message.SetOutfitId(outfit);
        message.SetCharacterId(memberId);
        message.SetRank(rank);
        message.SetMember(member);
        Receive(message);
    }
    // Begin and end events need just the kind. Every entry has the leader "Boss".
    void Listing(int32_t kind, uint32_t id = 0, const char16_t* name = u"", uint32_t points = 0,
                 uint32_t members = 0)
    {
        OutfitListEventMessage message;
        message.SetAction(kind);
        message.SetOutfitId(id);
        message.SetOutfitName(name);
        message.SetLeaderName(u"Boss");
        message.SetPoints(points);
        message.SetMemberCount(members);
        Receive(message);
    }
    // The player (1) leads a joined outfit 77 with himself as its leader and Ann (2, rank 3).
    void JoinOutfit(int32_t playerRank = 7)
    {
        // All in one burst, so the windows are redrawn once at its end. The points are chosen to
        // show the division by 100 without rounding: 50000 is displayed as 500 and 12345 as 123.
        State(OutfitEventMessage::kBeginBatch);
        Member(1, u"Me", playerRank, 50000);
        Member(2, u"Ann", 3, 12345);
        Standing(1, playerRank, true);
        State(OutfitEventMessage::kEndBatch);
    }
    // The outfit requests sent, each as "kind target rank name outfit-name" (140) or "kind text|open" (142).
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> requests;
        // Reads the sent packets without consuming them, so a test that wants just the later ones
        // clears comm.sent first.
        for (size_t at = 0; at < comm.sent.size(); ++at) {
            // The first byte is the message type. An empty packet becomes -1 and is skipped, as
            // are packets of other types.
            const int type = comm.sent[at].bytes.empty() ? -1 : comm.sent[at].bytes[0];
            if (type == 140) {
                auto m = comm.Unpacked<OutfitMembershipRequestMessage>(at);
                requests.push_back("140 " + std::to_string(m->GetAction()) + " " +
                                   std::to_string(m->GetTargetId()) + " " + std::to_string(m->GetRank()) +
                                   " " + Narrow(m->GetPlayerName()) + "|" + Narrow(m->GetOutfitName()) +
                                   " from " + std::to_string(m->GetRequesterId()));
            } else if (type == 142) {
                auto m = comm.Unpacked<OutfitRequestMessage>(at);
                // The flag follows the text with no space between: "Meet up" without the flag
                // reads "142 0 Meet upshut", and an empty text with it reads "142 4 open".
                requests.push_back("142 " + std::to_string(m->GetAction()) + " " + Narrow(m->GetMessage()) +
                                   (m->GetOpen() ? "open" : "shut"));
            }
        }
        return requests;
    }

    testkit::FakeTimerClock clock;
    FakeOutfitHost* outfitHost = nullptr;
    std::unique_ptr<OutfitManager> outfits;
    // This and the three pointers below are filled by the factories and borrowed. The windows
    // belong to whoever called the factory.
    RecordingOutfitPane* pane = nullptr;
    RecordingCreationPane* creationPane = nullptr;
    TestOutfitInvitation* invitation = nullptr;
    TestButtonBar* bar = nullptr;
    std::map<std::string, NotificationCounter> counters;
};

} // namespace outfittest
