// The outfit manager through the world client's receive dispatcher on the shipped HUD: membership answers as
// chat lines and popups, state and listing bursts, the pane-open flags, the player's requests and standing,
// and the rows of the four outfit data sources.
#include "OutfitManagerFixture.h"

#include <gtest/gtest.h>

namespace outfittest {
namespace {

// The lines of the chat window and the experience hints, in order.
std::vector<std::string> Said(const Journal& journal)
{
    std::vector<std::string> said;
    for (const std::string& line : journal) {
        // With position 0, rfind can match only at the start of the line, so this is a prefix
        // test. Pane and creation lines are left out.
        if (line.rfind("chat ", 0) == 0 || line.rfind("xp ", 0) == 0)
            said.push_back(line);
    }
    return said;
}

// Sends codes 1 to 31 in order and compares the chat as one list. It has 20 lines, so 11 of the 31
// codes print nothing. Two texts carry the name from the message, and the rest show as their bare
// keys because the fixture has no template for them.
TEST_F(OutfitManagerTest, ErrorCodesPrintTheirTextsAndCode21Nothing)
{
    const std::vector<std::string> expected = {
        "chat (@OutfitError)",
        "chat (@OutfitErrorNotInitialized)",
        "chat (@OutfitErrorNoPlayer)",
        "chat (@OutfitErrorSamePlayer)",
        "chat already invited Zed",
        "chat (@OutfitErrorAlreadyCreatingOutfit)",
        "chat already in an outfit Zed",
        "chat (@OutfitErrorDifferentEmpires)",
        "chat (@OutfitErrorNotInSameOutfit)",
        "chat (@OutfitErrorTooManyOutfits)",
        "chat (@OutfitErrorTooManyMembers)",
        "chat (@OutfitErrorNotOutfitLeader)",
        "chat (@OutfitErrorNotOutfitOfficer)",
        "chat (@OutfitErrorNotOutfitMember)",
        "chat (@OutfitErrorNotInvited)",
        "chat (@OutfitErrorNameIsInvalid)",
        "chat (@OutfitErrorNameAlreadyTaken)",
        "chat (@OutfitErrorNotSquadLeader)",
        "chat (@OutfitErrorNotEnoughSquadMembers)",
        "chat (@OutfitErrorSquadMembersInOutfit)",
    };
    for (int32_t code = 1; code <= 31; ++code)
        Response(1, code, 1, 2); // an error code ends the answer whatever its kind
    // With code 0 the same kind and ids would print "invited Zed". That line's absence shows that
    // the error ends the handling.
    EXPECT_EQ(Said(journal), expected);
    EXPECT_FALSE(PopupShown("AcceptOutfitInvitation"));
}

// Runs each kind of answer from the side of the actor, the other and a bystander. The expected
// lines show what the numbers mean here: 1 invited, 2 accepted, 3 rejected, 4 cancelled, 5 kicked,
// with 6 and 7 silent.
TEST_F(OutfitManagerTest, AnswersByKindAndSide)
{
    // Where the reason matters, 2 gives the timed-out text, 4 the disconnected text and 3 no line
    // at all. The player's own rejection or cancellation keeps its plain text even with reason 4.
    // The holdsOutfit column is needed because an inviter hears of a rejection only while he holds
    // an outfit.
    const struct {
        int32_t kind;
        uint32_t actor;
        uint32_t other;
        int32_t reason;
        bool holdsOutfit;
        std::vector<std::string> said;
    } cases[] = {
        {1, 1, 2, 0, false, {"chat invited Zed"}},
        {1, 1, 1, 0, false, {"chat invited Zed"}}, // both ids the player's: the actor column
        {1, 3, 4, 0, false, {}},
        {2, 1, 2, 0, false, {"chat (@OutfitResponseMemberAcceptedInvitation)", "xp xpe_join_outfit"}},
        {2, 2, 1, 0, false, {"chat accepted Zed", "xp xpe_form_outfit"}},
        {3, 1, 2, 4, false, {"chat (@OutfitResponseMemberRejectedInvitation)"}},
        {3, 2, 1, 0, false, {}}, // no outfit held
        {3, 2, 1, 0, true, {"chat rejected Zed"}},
        {3, 2, 1, 2, true, {"chat timed out Zed"}},
        {3, 2, 1, 3, true, {}},
        {3, 2, 1, 4, true, {"chat gone Zed"}},
        {4, 1, 2, 0, false, {}},
        {4, 1, 2, 4, true, {"chat cancelled Zed"}},
        {4, 1, 0, 0, true, {}}, // no other id: nothing at all
        {4, 2, 1, 0, false, {"chat Zed cancelled"}},
        {4, 2, 1, 2, false, {"chat Zed timed out"}},
        {4, 2, 1, 3, false, {}},
        {4, 2, 1, 4, false, {"chat Zed gone"}},
        {5, 1, 2, 0, false, {"chat kicked Zed"}},
        {5, 1, 1, 0, false, {}}, // the player left
        {5, 2, 1, 0, false, {"chat Zed kicked you"}},
        {6, 1, 2, 0, true, {}},
        {7, 2, 1, 0, true, {}},
    };
    for (const auto& c : cases) {
        // Drops the outfit of the case before, so each row starts with none unless it asks for
        // one.
        outfits->Reset();
        if (c.holdsOutfit)
            State(OutfitEventMessage::kState, 77, false);
        // Cleared after the set-up steps, so neither their lines nor the chat of the previous case
        // count.
        journal.clear();
        Response(c.kind, 0, c.actor, c.other, c.reason);
        EXPECT_EQ(Said(journal), c.said) << c.kind << " " << c.actor << " " << c.other << " " << c.reason;
        // No row raises the popup: the single invitation that names the player as the other also
        // names him as the actor, and the actor's side wins.
        EXPECT_FALSE(PopupShown("AcceptOutfitInvitation"));
    }
}

// Covers the three ways the popup closes: the accept button, the decline button and an acceptance
// reported by the server.
TEST_F(OutfitManagerTest, AnInvitationShowsThePopupWhoseButtonsAnswerAndHideIt)
{
    // Another character invites the player, so the text goes into the popup and not into the chat.
    Response(1, 0, 2, 1);
    EXPECT_EQ(Said(journal), std::vector<std::string>{});
    ASSERT_TRUE(PopupShown("AcceptOutfitInvitation"));
    EXPECT_EQ(Shown("AcceptOutfitInvitation.InvitationText"), "Zed invites you");
    // The handler is called directly with the real button from the markup, so the popup has to
    // tell accept from decline by the widget it is given.
    invitation->OnButtonPressed(Find<UIButton>("AcceptOutfitInvitation.AcceptButton"));
    EXPECT_FALSE(PopupShown("AcceptOutfitInvitation"));
    // Kind 3 accepts. Target and rank are 0 and both names empty, so the request names nobody but
    // the player who sends it.
    EXPECT_EQ(Requests(), std::vector<std::string>{"140 3 0 0 | from 1"});

    Response(1, 0, 2, 1);
    invitation->OnButtonPressed(Find<UIButton>("AcceptOutfitInvitation.DeclineButton"));
    EXPECT_FALSE(PopupShown("AcceptOutfitInvitation"));
    // Accepting hides the popup of another invitation too.
    Response(1, 0, 2, 1);
    // The player is the actor here, so this is his own acceptance coming back from the server.
    Response(2, 0, 1, 2);
    EXPECT_FALSE(PopupShown("AcceptOutfitInvitation"));
    // The last request is still the decline from the second popup, kind 4, so hiding the popup by
    // the server's answer sent nothing further.
    EXPECT_EQ(Requests().back(), "140 4 0 0 | from 1");
}

// Kind 0 is taken without comparing ids: neither 5 nor 6 is the player.
TEST_F(OutfitManagerTest, CreationStartedShowsTheCreationPaneForAnyone)
{
    // Opened first, so the test can see that the creation pane takes its place.
    hud->ShowOutfitListPane();
    Response(0, 0, 5, 6);
    EXPECT_TRUE(creationPane->IsVisible());
    EXPECT_FALSE(hud->IsOutfitListPaneVisible());
}

// Between begin and end the records follow each event at once while rows, header and notifications
// wait. The test reads the records through FindMember and the display through the data source, and
// expects them to differ until the end arrives.
TEST_F(OutfitManagerTest, AStateBurstChangesRecordsButRedrawsOnlyAtItsEnd)
{
    JoinOutfit();
    ASSERT_TRUE(outfits->IsOutfitMember());
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Internationalize"),
              (std::vector<std::string>{"Me", "Ann"}));
    // One header line for the whole join, although the burst held five events.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "pane name Red Dawn"), 1);

    // A second burst: Ann goes (the begin deletes every member), Bo comes, Me changes.
    ResetNotifications();
    journal.clear();
    State(OutfitEventMessage::kBeginBatch);
    Member(1, u"Me", 7, 70000);
    Member(3, u"Bo", 4);
    Standing(1, 7, true);
    // The records are already the new ones: Bo is there and Ann is gone.
    ASSERT_NE(outfits->GetOutfit()->FindMember(3), nullptr);
    EXPECT_EQ(outfits->GetOutfit()->FindMember(2), nullptr);
    for (const char* path : {OutfitManager::kMemberListPath, OutfitManager::kCreationListPath,
                             OutfitManager::kTitleListPath, OutfitManager::kListingPath})
        EXPECT_EQ(Notifications(path), 0) << path;
    // The rows still show the old burst, 50000 and 12345 points, although the record for Me
    // already has 70000.
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Points"), (std::vector<std::string>{"500", "123"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "pane name Red Dawn"), 0);

    State(OutfitEventMessage::kEndBatch);
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Internationalize"),
              (std::vector<std::string>{"Me", "Bo"}));
    // After the end event 70000 reads as 700, and Bo, sent without points, as 0.
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Points"), (std::vector<std::string>{"700", "0"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "pane name Red Dawn"), 1);
    EXPECT_GT(Notifications(OutfitManager::kMemberListPath), 0);

    // Outside a burst a member event redraws only its own row; an unchanged one notifies nothing.
    ResetNotifications();
    // Exactly the values Bo already has, so no property changes and no listener is called.
    Member(3, u"Bo", 4);
    EXPECT_EQ(Notifications(OutfitManager::kMemberListPath), 0);
    // From 0 to 500 points the row text goes from "0" to "5", which is the single notification
    // expected next.
    Member(3, u"Bo", 4, 500);
    EXPECT_EQ(Notifications(OutfitManager::kMemberListPath), 1); // "Points" alone
}

// These three events change a held outfit and do not make one. A member event differs: for an
// unknown id it creates the outfit.
TEST_F(OutfitManagerTest, AStandingUpdateBeforeAnyOutfitDoesNothing)
{
    Standing(1, 7, true);
    Renumber(77, 78);
    RemoveMember(2);
    EXPECT_EQ(outfits->GetOutfit(), nullptr);
    // Neither pane was told anything, not even to clear itself.
    EXPECT_TRUE(journal.empty());
    // SetUp has entered all four data sources in the map, so this loop covers each of them, also
    // those no event here concerns.
    for (const auto& [path, counter] : counters)
        EXPECT_EQ(counter.count, 0) << path;
}

// An outfit event carries the id it is meant for, and the manager compares it with the held one. A
// stale standing or removal is ignored, while a member of an unknown outfit starts a new record.
TEST_F(OutfitManagerTest, EventsForAnotherOutfitReplaceOrMissTheHeldOne)
{
    JoinOutfit();
    // The id changes in place. Rank 7 and Ann, checked below, survive the change.
    Renumber(77, 90);
    EXPECT_EQ(outfits->GetOutfit()->GetId(), 90);
    EXPECT_EQ(outfits->FindById(90), outfits->GetOutfit());
    Standing(1, 3, true, 77); // the old id: ignored
    // The stale event carried rank 3, so a rank of 7 shows it was dropped.
    EXPECT_EQ(outfits->GetOutfit()->GetPlayerRank(), 7);
    RemoveMember(2, 77);
    EXPECT_NE(outfits->GetOutfit()->FindMember(2), nullptr);

    // A member of another outfit replaces the held outfit, which is not yet joined.
    Member(5, u"Cy", 1, 0, 0, true, 0, 91);
    ASSERT_NE(outfits->GetOutfit(), nullptr);
    EXPECT_EQ(outfits->GetOutfit()->GetId(), 91);
    // Just Cy: the members of the replaced outfit went with it.
    EXPECT_EQ(outfits->GetOutfit()->GetMemberCount(), 1);
    // No standing has arrived for outfit 91, so it counts as one still being created.
    EXPECT_TRUE(outfits->IsCreatingOutfit());
}

// Opens everything that depends on an outfit, then removes it and checks each window, the member
// rows and the button in turn.
TEST_F(OutfitManagerTest, AnOutfitRemovedHidesItsWindowsAndEmptiesItsRows)
{
    JoinOutfit();
    ASSERT_TRUE(Find<UIButton>("SoldierManagement.button_stats")->IsEnabled());
    // The popup appears even though the player already has an outfit, which leaves something for
    // the removal to hide.
    Response(1, 0, 2, 1);
    pane->SetVisible(true);
    journal.clear();
    // The held outfit is 77, so a removal for 76 must leave it alone.
    State(OutfitEventMessage::kGone, 76); // another id: nothing
    EXPECT_NE(outfits->GetOutfit(), nullptr);
    State(OutfitEventMessage::kGone);
    EXPECT_EQ(outfits->GetOutfit(), nullptr);
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_FALSE(PopupShown("AcceptOutfitInvitation"));
    EXPECT_EQ(Source(OutfitManager::kMemberListPath)->GetChildCount(), 0);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "pane clear"), journal.end());
    // The creation pane is told of a failure on each removal, even for an outfit that was already
    // formed, as this one was.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "creation failed"), journal.end());
    // The player's own outfit has its own colour in the listing, so losing it calls for a redraw
    // there.
    EXPECT_TRUE(outfits->IsListingDirty());
    EXPECT_FALSE(Find<UIButton>("SoldierManagement.button_stats")->IsEnabled());
}

// Listing events change the entries and at most mark them for redraw. The rows are built in
// Update, so a burst of any length costs one redraw at the next frame after it ends.
TEST_F(OutfitManagerTest, AListingBurstIsCompactedAndRedrawnOnceAtTheNextFrame)
{
    Listing(OutfitListEventMessage::kBeginList);
    Listing(OutfitListEventMessage::kAddOrUpdate, 10, u"Alpha", 150000, 9);
    Listing(OutfitListEventMessage::kAddOrUpdate, 11, u"Bravo", 100, 2);
    Listing(OutfitListEventMessage::kAddOrUpdate, 12, u"Charlie", 99, 4);
    // Removes the middle entry and leaves a gap between Alpha and Charlie, which the redraw has to
    // close.
    Listing(OutfitListEventMessage::kRemove, 11);
    outfits->Update(0.016f); // the burst has not ended: no rows yet
    EXPECT_EQ(Source(OutfitManager::kListingPath)->GetChildCount(), 0);
    Listing(OutfitListEventMessage::kListComplete);
    // The end event itself touches no row. It just lets the next Update do so.
    EXPECT_EQ(Notifications(OutfitManager::kListingPath), 0);

    outfits->Update(0.016f);
    EXPECT_EQ(Column(OutfitManager::kListingPath, "OutfitName"),
              (std::vector<std::string>{"Alpha", "Charlie"}));
    // Whole hundreds again: 150000 becomes 1500, and 99 becomes 0.
    EXPECT_EQ(Column(OutfitManager::kListingPath, "Points"), (std::vector<std::string>{"1500", "0"}));
    EXPECT_EQ(Column(OutfitManager::kListingPath, "OutfitLeader"),
              (std::vector<std::string>{"Boss", "Boss"}));
    EXPECT_EQ(Column(OutfitManager::kListingPath, "MemberCount"), (std::vector<std::string>{"9", "4"}));
    const std::vector<OutfitListingEntry*>& entries = outfits->GetListingEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]->id, 12);
    // Charlie was added third and has moved up to slot 1 after the gap was closed, so code that
    // keeps a slot must read it again after a redraw.
    EXPECT_EQ(entries[1]->slot, 1);
    const int redraw = Notifications(OutfitManager::kListingPath);
    outfits->Update(0.016f);
    // With nothing marked, a further frame leaves the rows untouched.
    EXPECT_EQ(Notifications(OutfitManager::kListingPath), redraw);

    // An unknown removal marks nothing; a change is made in place at the next frame.
    Listing(OutfitListEventMessage::kRemove, 99);
    EXPECT_FALSE(outfits->IsListingDirty());
    // Kept to compare with the row found after the change: the same pointer means it was updated
    // and not replaced.
    UIData* charlie = Row(OutfitManager::kListingPath, 12);
    Listing(OutfitListEventMessage::kAddOrUpdate, 12, u"Charlie", 5000, 5);
    outfits->Update(0.016f);
    EXPECT_EQ(Row(OutfitManager::kListingPath, 12), charlie);
    EXPECT_EQ(Property(charlie, "Points"), "50");
    // The player's own outfit is marked once he is its member.
    JoinOutfit();
    Listing(OutfitListEventMessage::kAddOrUpdate, 77, u"Red Dawn", 0, 2);
    outfits->Update(0.016f);
    // The third row is the player's outfit, in the same colour as his own row in the member list.
    EXPECT_EQ(Column(OutfitManager::kListingPath, "Color"),
              (std::vector<std::string>{"#FFFFFF", "#FFFFFF", "#FFFF80"}));
}

// The limit counts occupied entries. The 2501st is dropped without closing the listing, and a
// removal frees a place for a later one.
TEST_F(OutfitManagerTest, TheListingStopsAt2500Outfits)
{
    Listing(OutfitListEventMessage::kBeginList);
    for (uint32_t id = 1; id <= 2501; ++id)
        Listing(OutfitListEventMessage::kAddOrUpdate, id, u"O");
    EXPECT_EQ(outfits->GetListingEntries().size(), 2500u);
    // Emptied slots make room again.
    Listing(OutfitListEventMessage::kRemove, 3);
    // With 3 gone there are 2499 outfits, so this one is admitted and brings the total back to
    // 2500.
    Listing(OutfitListEventMessage::kAddOrUpdate, 3000, u"Late");
    Listing(OutfitListEventMessage::kListComplete);
    outfits->Update(0.016f);
    EXPECT_EQ(Source(OutfitManager::kListingPath)->GetChildCount(), 2500);
    // The count alone could not tell 3000 from the dropped 2501, so the row itself is looked up.
    EXPECT_NE(Row(OutfitManager::kListingPath, 3000), nullptr);
}

// Update compares the panes' visibility with what was last sent and reports a difference. In the
// requests, 4 is the list pane and 3 the outfit pane.
TEST_F(OutfitManagerTest, PaneOpenFlagsAreSentOncePerChange)
{
    // Both panes are closed, which is the starting assumption, so nothing is sent.
    outfits->Update(0.016f);
    hud->ShowOutfitListPane();
    outfits->Update(0.016f);
    // The second frame with the list pane open must not send the flag again.
    outfits->Update(0.016f);
    hud->HideOutfitListPane();
    outfits->Update(0.016f);
    // The outfit pane counts only while an outfit is held.
    pane->SetVisible(true);
    // The pane is visible but no outfit is held, so it still counts as closed. Joining, with the
    // pane untouched, is what produces "142 3 open".
    outfits->Update(0.016f);
    JoinOutfit();
    outfits->Update(0.016f);
    outfits->Update(0.016f);
    pane->Hide();
    outfits->Update(0.016f);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"142 4 open", "142 4 shut", "142 3 open", "142 3 shut"}));
}

// Cancelling means something different for each standing, so the table expects a different request
// for an invitee, a founding member and a founding leader. Once the outfit has been formed,
// nothing is sent.
TEST_F(OutfitManagerTest, CancelCreationByStanding)
{
    const struct {
        bool holds;
        bool created;
        int32_t rank;
        bool member;
        std::vector<std::string> sent;
    } cases[] = {
        {false, false, 0, false, {}},
        {true, false, 0, false, {"140 4 0 0 | from 1"}}, // a pending invitee rejects
        {true, false, 3, true, {"140 6 1 0 | from 1"}},  // a founding member leaves
        {true, true, 3, true, {}},
        {true, false, 7, true, {"140 5 0 0 | from 1"}}, // the founding leader withdraws every invitation
        {true, true, 7, true, {}},
    };
    for (const auto& c : cases) {
        // Returns to no outfit, so the standing of one case cannot affect the next.
        outfits->Reset();
        if (c.holds) {
            State(OutfitEventMessage::kState, 77, c.created);
            Standing(1, c.rank, c.member);
        }
        // Requests reads everything sent so far, hence the clearing right before the call under
        // test.
        comm.sent.clear();
        outfits->CancelCreation();
        EXPECT_EQ(Requests(), c.sent) << c.holds << c.created << c.rank << c.member;
    }
}

// Creating needs a squad led by the player, no outfit of his own, and at least one other squad
// member without an outfit. Each squad below breaks one of these.
TEST_F(OutfitManagerTest, CanCreateOutfitOverTheSquad)
{
    // Each tuple is character id, squad slot and outfit id. Slot 0 leads, and outfit 0 means none.
    // The reset keeps members of the previous squad from staying on.
    const auto squad = [this](std::vector<std::tuple<uint32_t, int32_t, uint32_t>> members) {
        squads->ResetSquad();
        for (const auto& [character, slot, outfit] : members) {
            SquadMemberEventMessage event(SquadMemberEventMessage::kAdd, 5, character, u"M", slot, 0, 7,
                                          outfit);
            Receive(event);
        }
    };
    EXPECT_FALSE(outfits->CanCreateOutfit()); // no squad
    // The smallest squad that qualifies: the player and one other, both without an outfit.
    squad({{1, 0, 0}, {2, 1, 0}});
    EXPECT_TRUE(outfits->CanCreateOutfit());
    squad({{1, 0, 0}, {2, 1, 9}});
    EXPECT_FALSE(outfits->CanCreateOutfit()); // nobody else without an outfit
    squad({{2, 0, 0}, {1, 1, 0}});
    EXPECT_FALSE(outfits->CanCreateOutfit()); // not the leader
    squad({{1, 0, 4}, {2, 1, 0}, {3, 2, 0}});
    EXPECT_FALSE(outfits->CanCreateOutfit()); // the player has an outfit
    squad({{3, 0, 0}, {2, 1, 0}});
    EXPECT_FALSE(outfits->CanCreateOutfit()); // the player is not in the squad
    squad({{1, 0, 0}, {2, 1, 0}});
    // Same qualifying squad as just before, so the refusal can come only from the outfit now held.
    State(OutfitEventMessage::kState, 77, false);
    EXPECT_FALSE(outfits->CanCreateOutfit()); // an outfit is held
    EXPECT_TRUE(outfits->IsCreatingOutfit());
    EXPECT_FALSE(outfits->IsOutfitMember());
}

// Covers each column for a leader, an ordinary member, a pending invitee and two members who are
// offline. An invitee has a row only when the player invited him, so Hidden is missing from every
// column.
TEST_F(OutfitManagerTest, MemberRows)
{
    JoinOutfit();
    Member(3, u"Newb", 0, 0, 0, false, 1);   // the player's invitee
    Member(4, u"Hidden", 0, 0, 0, false, 2); // Ann's invitee
    // 90000 seconds are one day and one hour, which reads as yesterday. The 172800 of the next
    // member are exactly two days and give "2 days".
    Member(5, u"Yester", 5, 0, 90000);
    Member(6, u"Away", 1, 0, 172800);
    const char* list = OutfitManager::kMemberListPath;
    EXPECT_EQ(Column(list, "Internationalize"),
              (std::vector<std::string>{"Me", "Ann", "Newb", "Yester", "Away"}));
    EXPECT_EQ(Column(list, "Title"), (std::vector<std::string>{"Leader", "(@OutfitTitle5)", "Recruit",
                                                               "Captain", "(@OutfitTitle7)"}));
    // The id is 8 minus rank: rank 7 gives 1, rank 3 gives 5, rank 0 gives 8.
    EXPECT_EQ(Column(list, "TitleID"), (std::vector<std::string>{"1", "5", "8", "3", "7"}));
    EXPECT_EQ(Column(list, "Points"), (std::vector<std::string>{"500", "123", "0", "0", "0"}));
    EXPECT_EQ(Column(list, "LastOn"),
              (std::vector<std::string>{"(@OutfitOnline)", "(@OutfitOnline)", "(@OutfitInvited)",
                                        "(@OutfitOfflineYesterday)", "2 days"}));
    // The hidden sort key behind the text: 0 while online, a fixed offset plus the seconds when
    // offline, and the largest int for an invitee. Sorting by it puts the longest absent late and
    // invitees last.
    EXPECT_EQ(Column(list, "LastOnValue"),
              (std::vector<std::string>{"0", "0", "2147483647", std::to_string(5184000 + 90000),
                                        std::to_string(5184000 + 172800)}));
    // The player's own row is yellow and the invitee's grey. The rest are white.
    EXPECT_EQ(Column(list, "Color"),
              (std::vector<std::string>{"#FFFF80", "#FFFFFF", "#808080", "#FFFFFF", "#FFFFFF"}));
    EXPECT_EQ(Column(list, "DatabaseID"), (std::vector<std::string>{"1", "2", "3", "5", "6"}));

    // The invitee accepts: his row keeps its place; one who is removed loses his.
    Member(3, u"Newb", 0, 0, 0, true);
    EXPECT_EQ(Property(Row(list, 3), "Color"), "#FFFFFF");
    RemoveMember(5);
    EXPECT_EQ(Row(list, 5), nullptr);
    // Five rows less one. Hidden still has a record but no row.
    EXPECT_EQ(Source(list)->GetChildCount(), 4);
}

// The manager matches rows to members by id and not by position, so the rows stay right when the
// data source sorts them or when other code adds or clears rows.
TEST_F(OutfitManagerTest, MemberRowsReconcileWithTheSortOnAndRowsMadeElsewhere)
{
    UIDataSource* list = Source(OutfitManager::kMemberListPath);
    list->SetSort(UISortAscending, UISortText, "Internationalize");
    // A row the manager did not make, of nobody, goes at the next full redraw.
    auto* stray = new UIData;
    stray->SetProperty("DatabaseID", u"999");
    list->AddChild(stray);
    // The end of the burst makes the full redraw that removes the stray row. The names come out
    // sorted, although Me was sent before Ann.
    JoinOutfit();
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Internationalize"),
              (std::vector<std::string>{"Ann", "Me"}));
    // Reconciling the rows must leave the user's chosen sort in force.
    EXPECT_EQ(list->GetSortOrder(), UISortAscending);
    // A single new row also lands in sorted position, between the other two.
    Member(7, u"Bea", 1);
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Internationalize"),
              (std::vector<std::string>{"Ann", "Bea", "Me"}));
    // Rows cleared behind the manager's back are made again when a member changes.
    list->Clear();
    // Outside a burst just the changed member is redrawn, so Bea alone returns. The others stay
    // away until the next full redraw.
    Member(7, u"Bea", 2);
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Internationalize"), (std::vector<std::string>{"Bea"}));
}

// A rank is enabled only when the player may give it to the selected member, which depends on the
// player's rank, the member's rank and whether the member has accepted.
TEST_F(OutfitManagerTest, TitleRowsFollowTheSelectedMember)
{
    JoinOutfit(5);
    const char* titles = OutfitManager::kTitleListPath;
    // Rows run from rank 7 down, and TitleID here is the rank itself, unlike the member list,
    // where it is 8 minus rank. Row index 3 is therefore rank 4.
    EXPECT_EQ(Column(titles, "TitleID"), (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1", "0"}));
    EXPECT_EQ(Column(titles, "Index"), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Column(titles, "Internationalize"),
              (std::vector<std::string>{"Leader", "(@OutfitTitle2)", "Captain", "Sergeant", "(@OutfitTitle5)",
                                        "Soldier", "(@OutfitTitle7)", "Recruit"}));
    // Nobody is selected yet, so no rank can be given.
    EXPECT_EQ(Column(titles, "Enabled"), std::vector<std::string>(8, "false"));
    EXPECT_EQ(Column(titles, "Color"), std::vector<std::string>(8, "#808080"));

    // An officer of rank 5 and a rank-2 member: ranks 3 and 4.
    OutfitMember* ann = outfits->GetOutfit()->FindMember(2);
    pane->selected = ann;
    // This event lowers Ann from rank 3 to 2 and also refreshes the title rows, so the new
    // selection takes effect without a separate call.
    Member(2, u"Ann", 2);
    // Rows 3 and 4 are ranks 4 and 3, the ones above Ann's 2 and below the player's 5. An officer
    // can give neither his own rank nor a lower one than she has.
    EXPECT_EQ(Column(titles, "Enabled"), (std::vector<std::string>{"false", "false", "false", "true", "true",
                                                                   "false", "false", "false"}));
    EXPECT_EQ(Column(titles, "Color")[3], "#FFFFFF");
    // The leader: every rank but 2; himself selected: none.
    Standing(1, 7, true);
    // Row 5 is rank 2, which Ann already holds. As leader the player may also hand on rank 7.
    EXPECT_EQ(Column(titles, "Enabled"),
              (std::vector<std::string>{"true", "true", "true", "true", "true", "false", "true", "true"}));
    pane->selected = outfits->GetOutfit()->FindMember(1);
    // Changing the selection sends no event to the manager, so the rows have to be refreshed by
    // hand.
    outfits->RefreshTitleList();
    EXPECT_EQ(Column(titles, "Enabled"), std::vector<std::string>(8, "false"));
    // A pending member cannot be promoted.
    Member(3, u"Newb", 0, 0, 0, false, 1);
    pane->selected = outfits->GetOutfit()->FindMember(3);
    outfits->RefreshTitleList();
    EXPECT_EQ(Column(titles, "Enabled"), std::vector<std::string>(8, "false"));
    EXPECT_FALSE(outfits->CanPromote(pane->selected));
    EXPECT_TRUE(outfits->CanPromote(ann));
    EXPECT_TRUE(outfits->CanKick(ann));
}

// While an outfit is being formed, a founder who leaves keeps a row marked as declined, although
// his record is gone. That row lasts until the pane is shown again.
TEST_F(OutfitManagerTest, CreationRowsKeepDepartedFoundersAsDeclined)
{
    State(OutfitEventMessage::kState, 77, false, 0, 120000);
    // The whole journal in order: both panes are first cleared of the earlier state, and only then
    // do the new name and remaining time arrive.
    EXPECT_EQ(journal, (std::vector<std::string>{"creation failed", "pane clear", "creation name Red Dawn",
                                                 "creation time 120000"}));
    Member(1, u"Me", 7);
    // Ann and Bo are invited but have not accepted, so their rows say they have not replied.
    Member(2, u"Ann", 0, 0, 0, false, 1);
    Member(3, u"Bo", 0, 0, 0, false, 1);
    const char* list = OutfitManager::kCreationListPath;
    EXPECT_EQ(Column(list, "MemberID"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(list, "HasNotReplied"), (std::vector<std::string>{"false", "true", "true"}));
    RemoveMember(2);
    Member(3, u"Bo", 0);
    EXPECT_EQ(Column(list, "Internationalize"), (std::vector<std::string>{"Me", "Ann", "Bo"}));
    // Ann's removal reads as a refusal, while Bo's second event, with the member flag set, reads
    // as an acceptance.
    EXPECT_EQ(Column(list, "HasDeclined"), (std::vector<std::string>{"false", "true", "false"}));
    EXPECT_EQ(Column(list, "HasAccepted"), (std::vector<std::string>{"true", "false", "true"}));
    EXPECT_EQ(Column(list, "Color"), (std::vector<std::string>{"#FFFFFF", "#FFFFFF", "#FFFFFF"}));
    // A redraw keeps the departed row; showing the pane clears and rebuilds.
    outfits->RefreshCreationList(false);
    EXPECT_EQ(Source(list)->GetChildCount(), 3);
    journal.clear();
    outfits->OnCreationPaneShown();
    EXPECT_EQ(Column(list, "Internationalize"), (std::vector<std::string>{"Me", "Bo"}));
    // MemberID numbers the rows and is not a character id: Bo is character 3 but gets 2 after the
    // rebuild. Before it, the two numberings happened to agree.
    EXPECT_EQ(Column(list, "MemberID"), (std::vector<std::string>{"1", "2"}));
    // The clock has not been moved, so the full 120000 is shown again.
    EXPECT_EQ(journal.back(), "creation time 120000");
    // Created: the result; its members no longer pending.
    State(OutfitEventMessage::kState, 77, true);
    EXPECT_EQ(journal.back(), "creation done");
}

// Calls each request method once and compares the packets in order, so a changed kind, target or
// name shows at its place in the list.
TEST_F(OutfitManagerTest, RequestsCarryThePlayerAndCleanedTexts)
{
    // The name is trimmed, its double space reduced to one and the tilde removed, which leaves
    // "Red Dawn".
    outfits->RequestCreate(u"  Red  Dawn~ ", false);
    outfits->RequestCreateFromPane(u"ab");
    outfits->RequestInvite(u"Zed");
    // The overloads differ in how they name the invitee: an id goes out as the target with no
    // name, and a name goes out with target 0.
    outfits->CancelInvitation(4);
    outfits->CancelInvitation(u"Zed");
    outfits->Kick(u"Zed");
    // Leaving is sent as kind 6 against the player's own id, the same kind that Kick uses with a
    // name.
    outfits->Leave();
    // The rank is sent as 5, which is 13 modulo 8, so a value out of range still ends up between 0
    // and 7.
    outfits->SetMemberRank(2, 13);
    // Line break, space and tab around the text are stripped, while the space inside it stays.
    outfits->SetMessageOfTheDay(u"\n Meet up \t");
    EXPECT_EQ(Requests(), (std::vector<std::string>{
                              "140 0 0 0 |Red Dawn from 1", "140 1 0 0 |ab from 1", "140 2 0 0 Zed| from 1",
                              "140 5 4 0 | from 1", "140 5 0 0 Zed| from 1", "140 6 0 0 Zed| from 1",
                              "140 6 1 0 | from 1", "140 7 2 5 | from 1", "142 0 Meet upshut"}));
    comm.sent.clear();
    // One title for each of the eight ranks, indexed from 0. They are cleaned like the names: the
    // spaces around "Boss" and the tilde in "a~b" go.
    outfits->SetTitles({u" Boss ", u"", u"a~b", u"", u"", u"", u"", u""});
    auto titles = comm.Last<OutfitRequestMessage>();
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->GetRankTitles()[0], u"Boss");
    EXPECT_EQ(titles->GetRankTitles()[2], u"ab");
    // The host is asked at the time of the request, so the change applies at once.
    outfitHost->player = 0; // no avatar: the requests carry 0
    outfits->AcceptInvitation();
    EXPECT_EQ(Requests().back(), "140 3 0 0 | from 0");
}

// Reset empties the manager but leaves it in place: the outfit, its rows and the pane contents go,
// while the same object remains the registered instance.
TEST_F(OutfitManagerTest, ResetDropsTheOutfitAndItsRows)
{
    JoinOutfit();
    journal.clear();
    outfits->Reset();
    EXPECT_EQ(outfits->GetOutfit(), nullptr);
    EXPECT_EQ(Source(OutfitManager::kMemberListPath)->GetChildCount(), 0);
    // Exactly these two lines, in this order. A reset clears the outfit pane and ends any
    // creation, and writes nothing to the chat.
    EXPECT_EQ(journal, (std::vector<std::string>{"pane clear", "creation failed"}));
    EXPECT_FALSE(outfits->CanLeave());
    EXPECT_EQ(OutfitManager::Instance(), outfits.get());
}

} // namespace
} // namespace outfittest
