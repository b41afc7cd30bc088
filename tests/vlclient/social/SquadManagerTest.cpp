// The squad manager through the world client's dispatcher: replies, member events and states, the rows of
// "/DataSources.SquadList", and the player's requests as the server reads them.
#include "SquadManagerFixture.h"

#include "ui/core/UINotification.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/map/OHI_UIOverlayObject.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace squadtest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Response = SquadMembershipResponseMessage;
using MemberEvent = SquadMemberEventMessage;

// Feeds the squad manager replies, member events and squad states and checks what comes out on
// three sides: lines in the journal, rows of the squad list, and requests captured in comm.
// Character 1 is the player, and most behaviour turns on whether he is the actor, the target or a
// member. Journals are cleared after the preparation so that whole contents can be compared,
// including that nothing was printed. Tests on member markers use a manager of their own, with a
// factory that supplies the markers.
TEST_F(SquadManagerTest, RefusalsPrintTheirKeyAndOnlyTwoNameThePlayer)
{
    // Indexed by result - 1: result 4 gives "already invited Zed" and 5 "already in a squad Zed",
    // the two whose template takes the name. The "(@...)" entries are keys without a test
    // template.
    const char* expected[] = {
        "chat (@SquadError)",
        "chat (@SquadErrorNoPlayer)",
        "chat (@SquadErrorSamePlayer)",
        "chat already invited Zed",
        "chat already in a squad Zed",
        "chat (@SquadErrorDifferentEmpires)",
        "chat (@SquadErrorNotInSameSquad)",
        "chat (@SquadErrorTooManySquads)",
        "chat (@SquadErrorTooManyMembers)",
        "chat (@SquadErrorNotSquadLeader)",
        "chat (@SquadErrorNotInvited)",
    };
    // Goes one past the known results to show that 12 prints nothing.
    for (int32_t result = 1; result <= 12; ++result) {
        journal.clear();
        // The player is the invitation's target: a refusal still shows no popup.
        Reply(Response::kInvite, result, 2, 1);
        // Also guards the array, which has 11 entries; result 12 must not index it.
        if (result <= 11)
            EXPECT_THAT(journal, ElementsAre(expected[result - 1])) << result;
        else
            EXPECT_THAT(journal, IsEmpty()) << result;
        EXPECT_FALSE(PopupShown("AcceptSquadInvitation"));
    }
}

// Each action as the player's own request, as its target and as neither; the squad invitation popup is
// shown beforehand, so that hiding it shows.
TEST_F(SquadManagerTest, RepliesByActionAndThePlayersPart)
{
    enum Part { kActor, kTarget, kNeither };
    // The last line of each row is the popup's state after the reply: "popup Old invites you"
    // means untouched, "popup Zed invites you" replaced, "popup hidden" closed.
    const struct {
        int32_t action;
        Part part;
        int32_t reason;
        std::vector<std::string> lines;
    } rows[] = {
        {Response::kInvite, kActor, 0, {"chat invited Zed", "popup Old invites you"}},
        {Response::kInvite, kTarget, 0, {"popup Zed invites you"}},
        {Response::kInvite, kNeither, 0, {"popup Old invites you"}},
        {Response::kAccept,
         kActor,
         0,
         {"chat (@SquadResponseMemberAcceptedInvitation)", "xp xpe_join_squad", "popup hidden"}},
        {Response::kAccept, kTarget, 0, {"chat accepted Zed", "xp xpe_form_squad", "popup Old invites you"}},
        {Response::kAccept, kNeither, 0, {"popup Old invites you"}},
        {Response::kReject, kActor, 0, {"chat (@SquadResponseMemberRejectedInvitation)", "popup hidden"}},
        {Response::kReject, kTarget, 0, {"chat rejected Zed", "popup Old invites you"}},
        {Response::kReject, kTarget, 2, {"chat timed out Zed", "popup Old invites you"}},
        {Response::kReject, kTarget, 3, {"chat gone Zed", "popup Old invites you"}},
        {Response::kReject, kNeither, 2, {"popup Old invites you"}},
        {Response::kCancel, kActor, 0, {"chat cancelled Zed", "popup Old invites you"}},
        {Response::kCancel, kTarget, 0, {"chat Zed cancelled", "popup hidden"}},
        {Response::kCancel, kTarget, 2, {"chat Zed timed out", "popup hidden"}},
        {Response::kCancel, kTarget, 3, {"chat Zed gone", "popup hidden"}},
        {Response::kCancel, kNeither, 0, {"popup Old invites you"}},
        {Response::kKick, kActor, 0, {"chat kicked Zed", "popup Old invites you"}},
        {Response::kKick, kTarget, 0, {"chat Zed kicked you", "popup hidden"}},
        {Response::kKick, kNeither, 0, {"popup Old invites you"}},
        {Response::kDisband, kActor, 0, {"chat (@SquadResponseLeaderDisbanded)", "popup Old invites you"}},
        {Response::kDisband, kTarget, 0, {"chat (@SquadResponseMemberDisbanded)", "popup hidden"}},
        {Response::kDisband, kNeither, 0, {"chat (@SquadResponseMemberDisbanded)", "popup hidden"}},
        {6, kActor, 0, {"popup Old invites you"}},
    };
    for (const auto& row : rows) {
        // Puts a known name in the popup, so that a popup left alone can be told from one shown
        // anew for Zed.
        hud->ShowSquadInvitation(u"Old");
        journal.clear();
        // With kNeither the ids are 2 and 3, so the player (1) is no part of the reply. With
        // kActor they are 1 and 3, with kTarget 2 and 1.
        const uint32_t actor = row.part == kActor ? 1 : 2;
        const uint32_t target = row.part == kTarget ? 1 : 3;
        Reply(row.action, 0, actor, target, row.reason);
        // Appended after the reply, so one comparison covers the printed lines, their order and
        // the popup. Journal order matters: for an accepted invitation the chat line comes before
        // the experience event.
        journal.push_back(PopupShown("AcceptSquadInvitation")
                              ? "popup " + Shown("AcceptSquadInvitation.InvitationText")
                              : "popup hidden");
        EXPECT_EQ(journal, row.lines) << "action " << row.action << " part " << row.part;
    }
}

TEST_F(SquadManagerTest, ACancelWithoutTargetAndAPlayerWhoLeftHimselfPrintNothing)
{
    // Target 0 means that nobody was named, so there is no one to report as cancelled.
    Reply(Response::kCancel, 0, 1, 0);
    // A member who leaves is sent as a kick with himself as actor and target. The reply stays
    // silent; the line about leaving comes with the delete event.
    Reply(Response::kKick, 0, 1, 1);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(SquadManagerTest, ThePlayerJoiningShowsTheListAndLeavingEmptiesIt)
{
    Add(2, u"Lead", 0);
    // Not in the squad yet: the lines wait for the player.
    EXPECT_THAT(Lines("chat"), IsEmpty());
    EXPECT_THAT(Rows("Internationalize"), IsEmpty());
    // The player's own arrival publishes the rows of members who were added before him, so both
    // appear at once though Lead came first.
    Add(1, u"Me", 1);
    // Lead gets no "joined" line of his own: he was there before the player. Looking for a squad
    // is switched off because the player joined someone else's squad.
    EXPECT_THAT(journal, ElementsAre("chat (@SquadEventYouJoined)", "looking for squad off"));
    EXPECT_TRUE(squadList->IsRequested());
    EXPECT_TRUE(squads->IsInSquad());
    EXPECT_THAT(Rows("Internationalize"), ElementsAre("Lead", "Me"));
    // MemberID is the slot plus one (slots 0 and 1 show as 1 and 2), while DatabaseID is the
    // character id.
    EXPECT_THAT(Rows("MemberID"), ElementsAre("1", "2"));
    EXPECT_THAT(Rows("DatabaseID"), ElementsAre("2", "1"));
    EXPECT_EQ(host->list->GetDataAt(1)->id, 1);

    journal.clear();
    Add(3, u"Kit", 2);
    Event(MemberEvent::kDelete, 3);
    EXPECT_THAT(journal, ElementsAre("chat Kit joined", "chat Kit left"));
    journal.clear();
    // The leader goes first, while the player is still a member and so still gets the line; his
    // own delete then drops the squad and empties the list.
    Event(MemberEvent::kDelete, 2);
    Event(MemberEvent::kDelete, 1);
    EXPECT_THAT(journal, ElementsAre("chat Lead left", "chat (@SquadEventYouLeft)"));
    EXPECT_FALSE(squadList->IsRequested());
    EXPECT_FALSE(squads->IsSquadMember());
    // The squad object itself is gone, so callers of GetSquad() must expect null outside a squad.
    EXPECT_EQ(squads->GetSquad(), nullptr);
    EXPECT_THAT(Rows("Internationalize"), IsEmpty());
}

TEST_F(SquadManagerTest, APlayerWhoFoundsTheSquadKeepsLookingForMembers)
{
    // Slot 0 in an empty squad makes the player its leader, and the "looking for squad off" line
    // that joining in slot 1 brought is absent.
    Add(1, u"Me", 0);
    EXPECT_THAT(journal, ElementsAre("chat (@SquadEventYouJoined)"));
}

TEST_F(SquadManagerTest, AddsThatChangeNothing)
{
    Add(1, u"Me", 0);
    // A character already in the squad is not updated by a second add: neither the new name nor
    // slot 4 is taken.
    Add(1, u"Renamed", 4);
    // Squad 6 is not the current one, so this add is dropped. Character 9 can still be added to
    // squad 5 in the loop below.
    Add(9, u"Other squad", 2, 6);
    // Ten more adds on top of the player make eleven, one over the limit of ten, so character 11
    // finds no place.
    for (uint32_t character = 2; character <= 11; ++character)
        Add(character, u"M", static_cast<int32_t>(character));
    EXPECT_EQ(squads->GetSquad()->GetMemberCount(), 10);
    EXPECT_EQ(squads->FindMember(1)->GetName(), u"Me");
    EXPECT_EQ(squads->FindMember(1)->GetSlot(), 0);
    EXPECT_EQ(squads->FindMember(9)->GetSquadId(), 5);
    // The eleventh is dropped; the squad stays.
    EXPECT_EQ(squads->FindMember(11), nullptr);
    EXPECT_EQ(squads->GetSquad()->GetId(), 5);
    EXPECT_EQ(Rows("Internationalize").size(), 10u);
    // A slot past 9 leaves the member where it was added.
    Event(MemberEvent::kDelete, 4);
    Add(12, u"Late", 12);
    // The full squad held slots 0 to 9, and deleting character 4 freed slot 4. The new member was
    // put in that gap, and since slot 12 is out of range he stays there.
    EXPECT_EQ(squads->FindMember(12)->GetSlot(), 4);
}

TEST_F(SquadManagerTest, PromotionSwapsWithTheLeaderAndWingThreeIsIgnored)
{
    Add(1, u"Me", 0);
    Add(2, u"Bo", 1);
    Add(3, u"Cy", 2);
    Add(4, u"Di", 3, 5, 1);
    journal.clear();
    Event(MemberEvent::kPromote, 4);
    EXPECT_THAT(Lines("chat"), ElementsAre("chat Di leads"));
    // Di moves from slot 3 to 0 and the old leader takes slot 3. Bo and Cy keep their slots, so a
    // promotion is a swap and not a shift.
    EXPECT_EQ(squads->GetMember(0)->GetId(), 4);
    EXPECT_EQ(squads->GetMember(3)->GetId(), 1);
    EXPECT_FALSE(squads->IsLocalPlayerLeader());
    EXPECT_THAT(Rows("Internationalize"), ElementsAre("Di", "Bo", "Cy", "Me"));
    EXPECT_THAT(Rows("MemberID"), ElementsAre("1", "2", "3", "4"));

    // Wing 3 leaves the wing; the rows are rebuilt all the same (a row's own mark goes with them).
    host->list->GetDataAt(0)->SetProperty("Mark", u"x");
    Event(MemberEvent::kChangeWing, 4, 3);
    // The wing is still the 1 that Di was added with.
    EXPECT_EQ(squads->FindMember(4)->GetWing(), 1);
    UIString mark;
    // The mark is lost because the rebuild puts new row objects in the list. Row pointers must not
    // be kept across member events.
    EXPECT_FALSE(host->list->GetDataAt(0)->GetProperty("Mark", mark));
    Event(MemberEvent::kChangeWing, 4, 2);
    EXPECT_EQ(squads->FindMember(4)->GetWing(), 2);
    Event(MemberEvent::kChangeZone, 4, 11);
    EXPECT_EQ(squads->FindMember(4)->GetZone(), 11);
    // Earlier events may have asked for refreshes too, so the count is compared with its value
    // just before the message.
    const int refreshes = host->outfitRefreshes;
    // Built by hand because Event() always sends 0 as the outfit id.
    SquadMemberEventMessage outfit(MemberEvent::kChangeOutfitId, 5, 4, u"", 0, 0, 0, 77);
    Receive(outfit);
    EXPECT_EQ(squads->FindMember(4)->GetOutfitId(), 77);
    EXPECT_EQ(host->outfitRefreshes, refreshes + 1);
    // Kinds above 5 and unknown members are ignored.
    journal.clear();
    Event(6, 4);
    Event(MemberEvent::kPromote, 99);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(squads->GetMember(0)->GetId(), 4);
}

// Counts the writes to the rows it listens to.
class WriteCounter final : public UINotification {
public:
    // Does not look at which row or property changed; each notification counts as one write.
    void Notify(UINotificationServer*, UIBaseObject*, int) override { ++writes; }
    int writes = 0;
};

TEST_F(SquadManagerTest, RowValuesFollowTheStateEveryFifthOfASecondAndOnlyWhenChanged)
{
    Add(1, u"Me", 0);
    Add(2, u"Bo", 1);
    // A new member starts at health 100, shown as a fraction with two decimals.
    EXPECT_THAT(Rows("Health"), ElementsAre("1.00", "1.00"));
    WriteCounter counter;
    // Attached to the row objects as they are now. The counts hold only while no member event
    // rebuilds the list.
    for (UIData* row : host->list->GetItems())
        row->Attach(&counter);

    SquadStateMessage state(5);
    SquadStateMessage::Member bo;
    bo.character = 2;
    bo.health = 50.0f;
    bo.armor = 30.0f;
    bo.position = {1, 2, 3};
    bo.valueA = 4;
    bo.waypoint = 6;
    // AddMember() returns the index that SetMember() needs; the entry is then filled as a whole.
    state.SetMember(state.AddMember(2), bo);
    SquadStateMessage::Member stranger;
    // Character 42 is not in the squad; his entry must neither create a member nor disturb the
    // others.
    stranger.character = 42;
    state.SetMember(state.AddMember(42), stranger);
    Receive(state);
    // Visible right after the message, with no Update() in between: 50 becomes "0.50", and the
    // armor of 30 becomes "0.30".
    EXPECT_THAT(Rows("Health"), ElementsAre("1.00", "0.50"));
    EXPECT_THAT(Rows("Armor"), ElementsAre("1.00", "0.30"));
    // Two writes, Bo's health and armor. The position, status word and waypoint reach the member,
    // as checked next, without a write to a row.
    EXPECT_EQ(counter.writes, 2);
    EXPECT_EQ(squads->FindMember(2)->GetPosition()->z, 3.0f);
    EXPECT_EQ(squads->FindMember(2)->GetStatusWord(), 4);
    EXPECT_EQ(squads->FindMember(2)->GetWaypointZone(), 6);

    // The same state again, and the frame's refreshes: nothing written.
    Receive(state);
    // Thirty frames of 0.1 s are 3 s, about fifteen refreshes at one per 0.2 s. None may write,
    // since the values are unchanged.
    for (int frame = 0; frame < 30; ++frame)
        squads->Update(0.1f);
    EXPECT_EQ(counter.writes, 2);

    // Another squad's state is ignored.
    SquadStateMessage other(6);
    SquadStateMessage::Member me;
    me.character = 1;
    other.SetMember(other.AddMember(1), me);
    Receive(other);
    // The foreign state carried an entry for the player's own character, so it is the squad id
    // that keeps it out.
    EXPECT_FLOAT_EQ(squads->FindMember(1)->GetHealth(), 100.0f);

    // A change made between states shows at the next refresh, 0.2 s on.
    squads->FindMember(1)->SetHealth(25.0f);
    // Half of the 0.2 s interval: the member already has 25, the row still shows the old value.
    // The second 0.1 s completes the interval.
    squads->Update(0.1f);
    EXPECT_THAT(Rows("Health"), ElementsAre("1.00", "0.50"));
    squads->Update(0.1f);
    EXPECT_THAT(Rows("Health"), ElementsAre("0.25", "0.50"));
    // The counter is a local while the rows live on until TearDown, so it must be detached before
    // it goes out of scope.
    for (UIData* row : host->list->GetItems())
        row->Detach(&counter);
}

TEST_F(SquadManagerTest, SpeakingLastsTenRefreshes)
{
    Add(1, u"Me", 0);
    // Marked once and never renewed, so the display has to run out by itself.
    squads->FindMember(1)->MarkSpeaking();
    std::vector<std::string> shown;
    for (int refresh = 0; refresh < 12; ++refresh) {
        // Each step is one whole refresh interval. Ten refreshes show "true", about 2 s, and the
        // eleventh is the first to show "false".
        squads->Update(0.2f);
        shown.push_back(Rows("Speaking")[0]);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"true", "true", "true", "true", "true", "true", "true", "true",
                                               "true", "true", "false", "false"}));
}

TEST_F(SquadManagerTest, RowSizesFollowTheSquadListPageWidth)
{
    const struct {
        int32_t width;
        const char* name;
        const char* progress;
        // Each size moves with the page width: the progress width is 20 more than the name width
        // and the border 25 more (5, 25, 30 at width 400). At width 50 they go negative and are
        // written as they are, not cut off at zero.
        const char* border;
    } cases[] = {{400, "5,16", "25", "30,31"}, {50, "-29,16", "-9", "-4,31"}};
    Add(1, u"Me", 0);
    for (const auto& c : cases) {
        squadList->GetPage()->SetSize({c.width, 120});
        // Adding a member rebuilds all rows, which is when the page width is read. That is why the
        // page is resized first and why the player's row changes too.
        Add(2, u"Bo", 1);
        EXPECT_THAT(Rows("namesize"), ElementsAre(c.name, c.name)) << c.width;
        EXPECT_THAT(Rows("progresssize"), ElementsAre(c.progress, c.progress)) << c.width;
        EXPECT_THAT(Rows("bordersize"), ElementsAre(c.border, c.border)) << c.width;
        // Takes Bo out again so that the next width gets its own add; a second add of a present
        // member would change nothing.
        Event(MemberEvent::kDelete, 2);
    }
}

TEST_F(SquadManagerTest, NamedRequestsSendTheMembersIdOrTheName)
{
    Add(1, u"Me", 0);
    Add(2, u"Rex", 1);
    // Shows the latest request as "action requester target name". A request without a name ends in
    // a blank.
    const auto sent = [&] {
        std::unique_ptr<SquadMembershipRequestMessage> request = comm.Last<SquadMembershipRequestMessage>();
        return std::to_string(request->GetAction()) + " " + std::to_string(request->GetRequesterId()) + " " +
               std::to_string(request->GetTargetId()) + " " + Narrow(request->GetPlayerName());
    };
    // Names are matched without regard to case. The member found is sent by id 2 with an empty
    // name.
    squads->RemoveByName(u"rEX");
    EXPECT_EQ(sent(), "4 1 2 ");
    // "Rexa" begins like Rex but is no member: the whole name must match. With no match, id 0 and
    // the name as typed are sent, leaving it to the receiver to find the player.
    squads->RemoveByName(u"Rexa");
    EXPECT_EQ(sent(), "4 1 0 Rexa");
    squads->PromoteByName(u"REX");
    EXPECT_EQ(sent(), "5 1 2 ");
    squads->PromoteByName(u"Nobody");
    EXPECT_EQ(sent(), "5 1 0 Nobody");

    // Fixes the action numbers of the requests, 0 to 6. They are not those of the replies, where 6
    // is an unknown action, so the two sets must not be mixed. Leave() is a removal (4) of the
    // player himself.
    const struct {
        std::function<void()> call;
        const char* request;
    } requests[] = {
        {[&] { squads->InvitePlayer(8); }, "0 1 8 "},
        {[&] { squads->InviteByName(u"Al"); }, "0 1 0 Al"},
        {[&] { squads->AcceptInvitation(); }, "1 1 0 "},
        {[&] { squads->RejectInvitation(); }, "2 1 0 "},
        {[&] { squads->CancelInvitationOf(u"Al"); }, "3 1 0 Al"},
        {[&] { squads->CancelInvitation(); }, "3 1 0 "},
        {[&] { squads->RemoveMember(2); }, "4 1 2 "},
        {[&] { squads->PromoteMember(2); }, "5 1 2 "},
        {[&] { squads->Disband(); }, "6 1 0 "},
        {[&] { squads->Leave(); }, "4 1 1 "},
    };
    for (const auto& r : requests) {
        r.call();
        EXPECT_EQ(sent(), r.request);
        // Checked on the message just captured: a lost request would leave the player waiting for
        // a reply.
        EXPECT_TRUE(comm.sent.back().reliable);
    }
    // Requests change nothing here.
    EXPECT_EQ(squads->GetSquad()->GetMemberCount(), 2);
}

TEST_F(SquadManagerTest, TheConnectionClosingEmptiesTheSquad)
{
    Add(1, u"Me", 0);
    Add(2, u"Bo", 1);
    // Empties everything at once, without a delete event for each member.
    squads->ResetSquad();
    EXPECT_EQ(squads->GetSquad(), nullptr);
    EXPECT_FALSE(squads->IsSquadMember());
    EXPECT_THAT(Rows("Internationalize"), IsEmpty());
    // A new session starts a new squad.
    Add(1, u"Me", 0, 9);
    // Squad 9 is accepted because no squad is current; while squad 5 existed, an add for another
    // id would have been ignored.
    EXPECT_EQ(squads->GetSquad()->GetId(), 9);
}

TEST_F(SquadManagerTest, ATextAskingForMoreThanTheNamePrintsAsItStands)
{
    // Replaces two texts. The first asks for a number the manager does not have, so it is printed
    // raw with "%s" included. The second needs no argument, and its "%%" comes out as a single
    // percent sign.
    stringMap->Parse("@SquadEventJoined=%s joined at %d\n@SquadError=100%% sure\n");
    Add(1, u"Me", 0);
    journal.clear();
    Add(2, u"Bo", 1);
    Reply(Response::kInvite, 1, 1, 2);
    EXPECT_THAT(Lines("chat"), ElementsAre("chat %s joined at %d", "chat 100% sure"));
}

// Members with an overhead-map marker each, under one layer the test holds.
class MarkedMember final : public ClientSquadMember {
public:
    // The marker is created as a child of the layer, so hiding the layer can affect it. The member
    // only points to it, and the layer must outlive the member.
    explicit MarkedMember(OHI_UIOverlayObject& layer) : m_marker(new OHI_UIOverlayObject(&layer)) {}
    OHI_UIOverlayObject* GetMemberMarker() override { return m_marker; }

private:
    OHI_UIOverlayObject* m_marker; // the layer's
};
class MarkedMemberFactory final : public ClientSquadFactory {
public:
    std::unique_ptr<ClientSquadMember> CreateMember() override
    {
        return std::make_unique<MarkedMember>(layer);
    }
    // Lives inside the factory, and so as long as the manager that owns the factory.
    OHI_UIOverlayObject layer;
};

TEST_F(SquadManagerTest, MarkedMembersAreTheShownOnes)
{
    auto madeHost = std::make_unique<FakeSquadHost>(journal);
    // Only the string table is set; HUD, world client and list stay null, as nothing here is shown
    // or sent.
    madeHost->strings = stringMap.get();
    auto madeFactory = std::make_unique<MarkedMemberFactory>();
    // Taken before the factory is moved into the manager. The object does not move with the
    // pointer, so the reference stays good while marked exists.
    OHI_UIOverlayObject& layer = madeFactory->layer;
    SquadManager marked(std::move(madeHost), std::move(madeFactory));
    // Starts with a junk entry to show that the vector is emptied even when the call returns false
    // for want of a squad.
    std::vector<ClientSquadMember*> collected{nullptr};
    EXPECT_FALSE(marked.CollectMarkedMembers(collected));
    EXPECT_THAT(collected, IsEmpty());
    for (uint32_t character = 1; character <= 4; ++character) {
        SquadMemberEventMessage add(MemberEvent::kAdd, 5, character, u"M", int32_t(character - 1), 0, 0, 0);
        // Called directly because the dispatcher's target is the fixture's manager, not this one.
        marked.HandleSquadEvent(add);
    }
    for (int32_t slot : {0, 2, 3})
        marked.GetMember(slot)->GetMemberMarker()->SetSelected(true);
    // Slot 2 stays selected but is hidden, so of 0, 2 and 3 only 0 and 3 remain. A member must be
    // both selected and shown.
    marked.GetMember(2)->GetMemberMarker()->SetShown(false);
    EXPECT_TRUE(marked.CollectMarkedMembers(collected));
    EXPECT_THAT(collected, ElementsAre(marked.GetMember(0), marked.GetMember(3)));
    layer.SetShown(false);
    // True says that there is a squad, not that something was collected: the result is empty
    // because the hidden layer hides its markers.
    EXPECT_TRUE(marked.CollectMarkedMembers(collected));
    EXPECT_THAT(collected, IsEmpty());
    // Shown again first, so that the empty result below can come only from the unmarking.
    layer.SetShown(true);
    marked.UnmarkMemberIcons();
    EXPECT_TRUE(marked.CollectMarkedMembers(collected));
    EXPECT_THAT(collected, IsEmpty());
}

TEST_F(SquadManagerTest, TheShippedListShowsTheManagersRows)
{
    const auto* listbox = Find<UIListbox>("SquadList.SquadListbox");
    ASSERT_NE(listbox, nullptr);
    // Compares the pointers: the list box must use the very object the manager fills, not another
    // source with equal rows.
    EXPECT_EQ(listbox->GetDataSource(), host->list);
}

// The shipped string table has every text the manager prints, each naming the player where it is given one.
TEST_F(SquadManagerTest, ShippedTextsNameThePlayer)
{
    std::ifstream file(testkit::StartupDataDir() + "/english.str", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    // Parsed over the short test templates, so that from here on the shipped texts are used for
    // the keys both define.
    stringMap->Parse(text);
    for (int32_t result = 1; result <= 11; ++result)
        Reply(Response::kInvite, result, 1, 2);
    // Six actions with four reasons, each once with the player as actor and once as target, are 48
    // replies. An invitation to the player prints no line, only the popup, which takes away 4 and
    // leaves 44.
    for (int32_t action = 0; action <= 5; ++action) {
        for (int32_t reason = 0; reason <= 3; ++reason) {
            Reply(action, 0, 1, 2, reason);
            Reply(action, 0, 2, 1, reason);
        }
    }
    // Prints nothing, as the player is not in the squad yet. The six events after it print one
    // line each: two adds, two promotions and two deletes.
    Add(2, u"Zed", 0);
    Add(1, u"Me", 1);
    Add(3, u"Zed", 2);
    Event(MemberEvent::kPromote, 3);
    Event(MemberEvent::kPromote, 1);
    Event(MemberEvent::kDelete, 3);
    Event(MemberEvent::kDelete, 1);
    const std::vector<std::string> lines = Lines("chat");
    EXPECT_EQ(lines.size(), 11u + 44u + 6u); // refusals, replies to the player, member events
    for (const std::string& line : lines) {
        // "(@" marks a key that has no text in the table.
        EXPECT_EQ(line.find("(@"), std::string::npos) << line;
        // A percent sign left over shows a template that wanted more than the name and was
        // therefore printed raw.
        EXPECT_EQ(line.find('%'), std::string::npos) << line;
    }
}

} // namespace
} // namespace squadtest
