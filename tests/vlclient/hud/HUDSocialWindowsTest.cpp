// The squad list, the context help popup, the soul mark pane, the invitation windows and the friends window
// on the shipped HUD markup, over squad and outfit managers that note what they are asked.
#include "HUDHarness.h"

#include "game_objects/model/GameObjectEvent.h"
#include "messages/ServiceMessages.h"
#include "testkit/TempDir.h"
#include "testkit/ui/CapturingUILog.h"
#include "ui/widgets/UIButton.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDFriends.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

// A squad manager that notes the player's answers; the squad's members are the test's.
class NotingSquad final : public SquadManager {
public:
    explicit NotingSquad(Journal& journal) : mJournal(journal) {}
    // The message handlers do nothing, so the squad changes only through SetMembers.
    void HandleSquadReply(SquadMembershipResponseMessage&) override {}
    void HandleSquadEvent(SquadMemberEventMessage&) override {}
    void HandleSquadState(SquadStateMessage&) override {}
    void HandleWaypointEvent(SquadWaypointEventMessage&) override {}
    // A slot is a position in the list. A negative one or one past the end gives null, as for a
    // squad smaller than the number key pressed. The size is cast to signed so that both bounds
    // compare as plain integers.
    ClientSquadMember* GetMember(int32_t slot) const override
    {
        return slot >= 0 && slot < static_cast<int32_t>(members.size()) ? members[slot].get() : nullptr;
    }
    // Replaces the whole squad, in slot order. Pointers that GetMember gave out before are dead
    // afterwards.
    void SetMembers(const std::vector<std::pair<int32_t, UIString>>& list)
    {
        members.clear();
        for (const auto& [id, name] : list) {
            members.push_back(std::make_unique<ClientSquadMember>());
            members.back()->SetId(id);
            members.back()->SetName(name);
        }
    }
    // Each answer leaves its own line in the journal, so a test can tell which button reached
    // which manager.
    void AcceptInvitation() override { mJournal.push_back("squad request 1"); }
    void RejectInvitation() override { mJournal.push_back("squad request 2"); }
    void ConnectVoice() override { mJournal.push_back("voice connect"); }

    std::vector<std::unique_ptr<ClientSquadMember>> members;

private:
    Journal& mJournal;
};

// The same for outfits: messages are ignored, and the two answers are noted under texts that
// differ from the squad's.
class NotingOutfits final : public OutfitManager {
public:
    explicit NotingOutfits(Journal& journal) : mJournal(journal) {}
    void HandleMembershipResponse(OutfitMembershipResponseMessage&) override {}
    void HandleOutfitEvent(OutfitEventMessage&) override {}
    void HandleMemberEvent(OutfitMemberEventMessage&) override {}
    void HandleMemberUpdate(OutfitMemberUpdateMessage&) override {}
    void HandleListEvent(OutfitListEventMessage&) override {}
    void AcceptInvitation() override { mJournal.push_back("outfit request 3"); }
    void RejectInvitation() override { mJournal.push_back("outfit request 4"); }

private:
    Journal& mJournal;
};

// The windows over the test's managers; the player is character 7.
class TestSquadList final : public HUDSquadList {
public:
    // The HUD's factory makes the window without arguments, so the manager is set afterwards, in
    // SetUp; until then it is null.
    SquadManager* squad = nullptr;

protected:
    SquadManager* GetSquadManager() override { return squad; }
    // The id of the first member in the number key test, which makes that member the player.
    int32_t GetPlayerCharacterId() override { return 7; }
};
class TestVoiceInvitation final : public HUDVoiceInvitation {
public:
    SquadManager* squad = nullptr;

protected:
    SquadManager* GetSquadManager() override { return squad; }
};
class TestSquadInvitation final : public HUDSquadInvitation {
public:
    SquadManager* squad = nullptr;

protected:
    SquadManager* GetSquadManager() override { return squad; }
};
class TestOutfitInvitation final : public HUDOutfitInvitation {
public:
    OutfitManager* outfits = nullptr;

protected:
    OutfitManager* GetOutfitManager() override { return outfits; }
};
// The popup on the HUD's scheduler without an object model.
class TestExclamation final : public HUDExclamation {
protected:
    // Both give null, so the popup's timing depends on the scheduler alone.
    GameObjectManager* GetObjectManager() override { return nullptr; }
    GameObject* GetControlledObject() override { return nullptr; }
};

// Gives a factory that makes a T, remembers its address in kept and hands the ownership to the
// HUD. It holds a reference to the pointer variable itself, so that variable must still exist when
// the factory runs; here it is a member of the fixture.
template <class T> auto Keep(T*& kept)
{
    return [&kept](HUD&) {
        auto made = std::make_unique<T>();
        kept = made.get();
        return made;
    };
}

class HUDSocialWindowsTest : public HUDHarness {
protected:
    HUDSocialWindowsTest()
    {
        // Only stored here. The factories run during HUDHarness::SetUp, when the HUD is built, and
        // fill the window pointers then.
        moreClasses = [this](HUDClasses& classes) {
            classes.squadList = Keep(squadList);
            classes.soulMark = Keep(soulMarks);
            classes.addSoulMark = Keep(addSoulMark);
            classes.voiceInvitation = Keep(voice);
            classes.squadInvitation = Keep(squadInvitation);
            classes.outfitInvitation = Keep(outfitInvitation);
            classes.friends = Keep(friends);
            classes.exclamation = Keep(exclamation);
        };
        // Each key has its own wording, so the expected texts show which key was used. Only the
        // squad invitation has a %s for the name, and Help40 is exactly 40 characters long, which
        // the typing test counts on.
        table += "@sm_h=Marks of\n@sm_t=When\n@sm_a=By\n@sm_p=Kind\n@sm_pn=Note\n@sm_pv=Violation\n"
                 "@sm_pp=Praise\n@sm_n=None on file\n"
                 "@SquadResponseMemberInvited=%s asks you into a squad\n"
                 "@OutfitResponseMemberInvited=Outfit invitation\n"
                 "@VoiceInvitation=Join the squad voice?\n"
                 "@Help40=abcdefghijklmnopqrstuvwxyz0123456789ABCD\n";
    }
    void SetUp() override
    {
        // Must come first: it builds the HUD, and before that the window pointers below are null.
        HUDHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        squadList->squad = &squad;
        voice->squad = &squad;
        squadInvitation->squad = &squad;
        outfitInvitation->outfits = &outfits;
    }

    // A member, so that it is already capturing when SetUp loads the markup.
    testkit::CapturingUILog log;
    // The journal belongs to the base class and so exists before the two managers that keep a
    // reference to it.
    NotingSquad squad{journal};
    NotingOutfits outfits{journal};
    // The HUD owns the windows; these pointers only reach them.
    TestSquadList* squadList = nullptr;
    HUDSoulMarkPane* soulMarks = nullptr;
    HUDAddSoulMark* addSoulMark = nullptr;
    TestVoiceInvitation* voice = nullptr;
    TestSquadInvitation* squadInvitation = nullptr;
    TestOutfitInvitation* outfitInvitation = nullptr;
    HUDFriends* friends = nullptr;
    TestExclamation* exclamation = nullptr;
};

TEST_F(HUDSocialWindowsTest, SquadListDocksByItsCentreAndSavesTheEdge)
{
    UIPage* page = Find<UIPage>("SquadList");
    ASSERT_TRUE(squadList->IsAtTop());
    const int32_t screen = hud->GetPage()->GetHeight();
    // With its top edge at the middle of the screen, the window's centre lies in the lower half,
    // so it docks at the bottom.
    page->SetLocation(0, screen / 2);
    // The rect passed is empty: the edge is worked out from where the page is now.
    squadList->OnWindowRectChanged(page, UIRect{});
    EXPECT_FALSE(squadList->IsAtTop());
    EXPECT_EQ(page->GetLocation().y, screen - page->GetHeight());

    testkit::TempDir folder;
    IniFile file(folder.File("layout.ini"));
    squadList->WriteLayout(file);
    // The default is true, so false can only come from what WriteLayout stored.
    EXPECT_FALSE(file.ReadBool("SquadList", "bartop", true));

    // Back in the upper half it docks at the top.
    page->SetLocation(0, 10);
    squadList->OnWindowRectChanged(page, UIRect{});
    EXPECT_TRUE(squadList->IsAtTop());
    EXPECT_EQ(page->GetLocation().y, 0);
    // The stored edge is taken again on load.
    squadList->ReadLayout(file);
    // The file was written while the list was at the bottom, so loading it overrides the top edge
    // it has just docked at.
    EXPECT_FALSE(squadList->IsAtTop());
}

TEST_F(HUDSocialWindowsTest, SquadListShowsWhileAskedForOrWhileTheKeyIsHeld)
{
    UIPage* page = Find<UIPage>("SquadList");
    // SetVisible only records the request. UpdateVisibility then shows the page if there is a
    // request or the key is held, so each change below needs that call to take effect.
    squadList->SetVisible(false);
    squadList->UpdateVisibility();
    EXPECT_FALSE(page->IsVisible());
    hud->SetSquadListKeyHeld(true);
    squadList->UpdateVisibility();
    EXPECT_TRUE(page->IsVisible());
    hud->SetSquadListKeyHeld(false);
    squadList->UpdateVisibility();
    EXPECT_FALSE(page->IsVisible());
    // Escape and the close request only clear the request.
    squadList->SetVisible(true);
    // Still hidden: the request counts from the next update on.
    EXPECT_FALSE(page->IsVisible());
    squadList->UpdateVisibility();
    EXPECT_TRUE(page->IsVisible());
}

TEST_F(HUDSocialWindowsTest, NumberKeysTellSquadMembersButNeverThePlayer)
{
    // These fill slots 0 to 2: the player, a named member and one without a name.
    squad.SetMembers({{7, u"Me"}, {8, u"Bea"}, {9, u""}});
    // Clears the journal first and returns a copy, so each result holds only what that one action
    // caused.
    const auto tell = [&](int32_t action) {
        journal.clear();
        squadList->TellMember(action);
        return journal;
    };
    // Hidden: nothing.
    EXPECT_EQ(tell(95), Journal{});
    squadList->SetVisible(true);
    squadList->UpdateVisibility();
    // Action 94 is the first key and so slot 0, which holds character 7, the player.
    EXPECT_EQ(tell(94), Journal{});
    // The same action that did nothing while the list was hidden now reaches slot 1.
    EXPECT_EQ(tell(95), Journal{"tell Bea"});
    // A member without a name, a number past the squad, actions outside the keys.
    for (int32_t action : {96, 103, 93, 104})
        EXPECT_EQ(tell(action), Journal{}) << action;
}

TEST_F(HUDSocialWindowsTest, SoulMarksListEachEntryWithItsKind)
{
    SoulmarkMessage message;
    message.SetSubjectId(4242);
    message.AddEntry("2003-05-01", 12, u"Aldo", 2, u"Team killing");
    message.AddEntry("2003-05-02", 13, u"@sm_h", 7, u"Strange");
    hud->ShowSoulmark(message);
    ASSERT_TRUE(soulMarks->IsVisible());
    const std::string separator = std::string(71, '-') + "\n";
    // A separator stands before each entry and none after the last. The second author is called
    // @sm_h and stays that way, while the heading's own @sm_h is translated to "Marks of".
    EXPECT_EQ(Shown("SoulMark.text"),
              "Marks of 4242\n" + separator +
                  "When\t2003-05-01\nBy\tAldo (12)\nKind\tViolation\n\nTeam killing\n" + separator +
                  "When\t2003-05-02\nBy\t@sm_h (13)\nKind\t??? (7)\n\nStrange");

    // Add hands the character to the form.
    Find<UIButton>("SoulMark.AddButton")->Press();
    // The form gets the subject of the message on show, not the id of an entry's author.
    EXPECT_EQ(addSoulMark->GetTarget(), 4242);
    EXPECT_TRUE(addSoulMark->IsVisible());
    Find<UIButton>("SoulMark.OKButton")->Press();
    EXPECT_FALSE(soulMarks->IsVisible());

    // The second message replaces the text of the first, and a list without entries ends in the
    // string table's text for none.
    SoulmarkMessage empty;
    empty.SetSubjectId(5);
    hud->ShowSoulmark(empty);
    EXPECT_EQ(Shown("SoulMark.text"), "Marks of 5" + separator + "None on file");
}

TEST_F(HUDSocialWindowsTest, InvitationAnswersGoToTheirManagersAndCloseTheWindow)
{
    struct Case {
        const char* button;
        HUDWindow* window;
        Journal sent;
    };
    const std::string voicePath = "AcceptVoiceInvitation.";
    // Declining the voice invitation sends nothing, hence the empty journal; the other buttons
    // each send one line.
    for (const Case& c :
         {Case{"AcceptVoiceInvitation.DeclineButton", voice, {}},
          Case{"AcceptVoiceInvitation.AcceptButton", voice, {"voice connect"}},
          Case{"AcceptSquadInvitation.AcceptButton", squadInvitation, {"squad request 1"}},
          Case{"AcceptSquadInvitation.DeclineButton", squadInvitation, {"squad request 2"}},
          Case{"AcceptOutfitInvitation.AcceptButton", outfitInvitation, {"outfit request 3"}},
          Case{"AcceptOutfitInvitation.DeclineButton", outfitInvitation, {"outfit request 4"}}}) {
        SCOPED_TRACE(c.button);
        // Shown again for each row, since the press before may have closed this same window.
        c.window->SetVisible(true);
        // Cleared just before the press, so that only the button's own effect is compared.
        journal.clear();
        Find<UIButton>(c.button)->Press();
        EXPECT_EQ(journal, c.sent);
        EXPECT_FALSE(c.window->IsVisible());
    }
}

TEST_F(HUDSocialWindowsTest, InvitationTextsNameThePlayerAsTextAndAreCut)
{
    hud->ShowVoiceInvitation();
    EXPECT_EQ(Shown("AcceptVoiceInvitation.InvitationText"), "Join the squad voice?");
    // The name is shown as it is, even when it looks like a key or a format.
    hud->ShowSquadInvitation(u"@sm_h %s");
    // The name goes in after the lookup and isn't formatted again: its @sm_h isn't translated and
    // its %s stays as it is.
    EXPECT_EQ(Shown("AcceptSquadInvitation.InvitationText"), "@sm_h %s asks you into a squad");
    // A text without a placeholder is shown unchanged.
    hud->ShowOutfitInvitation(u"Bea");
    // The string has no %s, so the name Bea doesn't appear at all.
    EXPECT_EQ(Shown("AcceptOutfitInvitation.InvitationText"), "Outfit invitation");
    // A name that makes the text longer than 1,023 characters is cut there.
    hud->ShowSquadInvitation(UIString(2000, u'x'));
    // The 2,000 letters alone pass the limit, so nothing of the wording behind the name is left.
    EXPECT_EQ(Text("AcceptSquadInvitation.InvitationText")->GetLocalText(), UIString(1023, u'x'));
}

TEST_F(HUDSocialWindowsTest, FriendsCancelClosesAndHelpOpensItsTopic)
{
    hud->ShowFriends();
    ASSERT_TRUE(hud->IsFriendsVisible());
    Find<UIButton>("FriendsList.HelpButton")->Press();
    // Looked up from the UI itself by its own name, not with Find as the HUD's widgets are.
    auto* help = static_cast<UIPage*>(ui->FindObject("Help", UIPage::TypeId));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->IsVisible());
    Find<UIButton>("FriendsList.CancelButton")->Press();
    EXPECT_FALSE(hud->IsFriendsVisible());
}

TEST_F(HUDSocialWindowsTest, HelpPopupTypesItsTextAfterASecondAndClosesAfterItsHold)
{
    // The same 40 characters as the @Help40 entry in the string table.
    const std::string full = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    // As the callers do: close, then the speed, the text, the hold, and show.
    exclamation->Close(true);
    // Twenty characters a second, so one every 1000 / 20 = 50 ms.
    exclamation->SetTypeSpeed(20);
    exclamation->SetHelpText("@Help40");
    exclamation->SetHoldMs(20000);
    exclamation->SetVisible(true);
    ASSERT_TRUE(exclamation->IsVisible());
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "");
    // Typing starts 1,000 ms after the popup shows; 999 and 1001 check both sides of that moment.
    hud->scheduler.RunUntil(999);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "");
    hud->scheduler.RunUntil(1001);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "a");
    // One character every 50 ms.
    hud->scheduler.RunUntil(1049);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "a");
    hud->scheduler.RunUntil(1051);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "ab");
    // Character n appears at 1000 + (n - 1) * 50 ms, so the fortieth comes at 2950 and is there at
    // 2951.
    hud->scheduler.RunUntil(1000 + 39 * 50 + 1);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), full);
    hud->scheduler.RunUntil(5000);
    EXPECT_EQ(Shown("ExclamationHelp.Text"), full);
    // Typing stopped at the end of the text, although much more time has passed.
    EXPECT_EQ(exclamation->GetTypedCount(), 40);
    // The hold counts from the moment the popup shows, not from the last character at 2950 ms: it
    // is still open just before 20,000 ms and closed just after.
    hud->scheduler.RunUntil(19999);
    EXPECT_TRUE(exclamation->IsVisible());
    hud->scheduler.RunUntil(20001);
    EXPECT_FALSE(exclamation->IsVisible());

    // Without a typing speed the text shows at once; a change of the controlled object drops the credit
    // and closes it.
    hud->ShowExclamationText("@Help40", 20000);
    // The full text is there with no scheduler run in between, so the speed of 20 set earlier no
    // longer applies.
    EXPECT_EQ(Shown("ExclamationHelp.Text"), full);
    // Leaves a credit pending, so that the check after the object change has something to see
    // dropped.
    exclamation->Credit(3, 4);
    exclamation->NotifyObjectChanged(GameObjectEvent(nullptr, 0));
    EXPECT_FALSE(exclamation->HasPendingCredit());
    EXPECT_FALSE(exclamation->IsVisible());
}

// An object whose help message is the default "null" has no help: the popup hides as soon as it shows (and
// performs the credit), where the string table would have shown the missing key as "(null)".
TEST_F(HUDSocialWindowsTest, HelpPopupWithoutAMessageHidesAtOnce)
{
    exclamation->Close(true);
    exclamation->Credit(3, 4);
    // The word "null" as text, not a null pointer.
    exclamation->SetHelpText("null");
    exclamation->SetHoldMs(20000);
    exclamation->SetVisible(true);
    // Already hidden when SetVisible returns: the scheduler hasn't run, so neither the typing
    // delay nor the hold plays a part.
    EXPECT_FALSE(exclamation->IsVisible());
    EXPECT_FALSE(exclamation->HasPendingCredit());
    EXPECT_EQ(Shown("ExclamationHelp.Text"), "");
}

} // namespace
} // namespace hudtest
