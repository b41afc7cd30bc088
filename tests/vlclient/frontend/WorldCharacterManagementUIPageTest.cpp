// The character list page from the shipped markup: records filling the slots, the selected character's
// zone picture, entering, deleting, going back, the per-account character file and the empire incentives.
#include "CharacterPagesFixture.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "vlclient/objects/GameObjectView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fakes::Bytes;
using fakes::Narrow;
using WorldCharacterManagementTest = fakes::CharacterPagesFixture;

TEST_F(WorldCharacterManagementTest, RecordsFillTheSlotsInOrderAndTheFirstIsSelected)
{
    // Created before Start so that whatever the loading of the pages logs is captured, and the
    // next check can demand that nothing unexpected is in it.
    testkit::CapturingUILog log;
    Start();
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    ASSERT_NE(frontEndParts.characterPage, nullptr);
    Known("trmdef", u"Ash", 11);
    Known("trmdef", u"Birch", 12);
    Known("trmdef", u"Cedar", 13);
    Known("trmdef", u"Dogwood", 14);
    Known("trmdef", u"Elm", 15);
    // Each record holds a character id, the guid that ties it to a Known avatar, and a zone. The
    // fifth record goes past the four slots checked below. 2 * 65536 + 5 is 131077, and slot 2
    // must keep that whole number as its ZoneId.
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
    // The markup counts characters from 1 and the slots count from 0, so Character3 is slot 2, the
    // one whose zone is 131077.
    EXPECT_EQ(Text("CharacterSelect.Character3.Continent"), Localized("@VRDriving"));
    EXPECT_EQ(Text("CharacterSelect.Character1.Battle"), "Battle rank 1");

    EXPECT_EQ(Page().GetSelectedSlot(), 0);
    EXPECT_EQ(Page().GetAccountEmpire(), 0);
    EXPECT_TRUE(Button("FrontendBasic.NextButton")->IsEnabled());
    EXPECT_TRUE(Button("delete")->IsEnabled());
    // The selection is visible only through the button style, so the selected slot and an
    // unselected one are both compared with the styles the markup defines.
    EXPECT_EQ(Slot(0)->GetStyle(), ui->FindObject("/Buttons.FrontendButton.selected", UITypeButtonStyle));
    EXPECT_EQ(Slot(1)->GetStyle(), ui->FindObject("/Buttons.FrontendButton.style", UITypeButtonStyle));
}

// Zone pictures as a content pack would bring them beside the shipped markup, which names none: a training
// kind's wide picture and two maps'.
void AddZonePictures(UIPage& root)
{
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer(
        "<Namespace name='Frontend'><Namespace name='ZoneImages'>"
        "<ImageStyle name='Map07Style'><ImageFrame><ImageFragment SourceRect='0,0,256,256'/>"
        "</ImageFrame></ImageStyle>"
        "<ImageStyle name='Map11Style'><ImageFrame><ImageFragment SourceRect='0,0,256,256'/>"
        "</ImageFrame></ImageStyle>"
        "<ImageStyle name='TrainingDRStyle'><ImageFrame><ImageFragment "
        "SourceRect='0,0,320,200'/></ImageFrame></ImageStyle>"
        "</Namespace></Namespace>",
        tops, false));
    // Both namespaces are nested, so loading must give exactly one top object. The check also
    // guards the front() call below, which is undefined on an empty list.
    ASSERT_EQ(tops.size(), 1u);
    root.AddChild(tops.front());
}

TEST_F(WorldCharacterManagementTest, TheSelectedZoneShowsItsPictureOrTheEmpireBackground)
{
    Start();
    // A fatal assertion inside a helper only returns from that helper. This wrapper ends the test
    // as well, so the cases never run against missing styles.
    ASSERT_NO_FATAL_FAILURE(AddZonePictures(*UIManager::Instance().GetRootPage()));
    Known("ncfdef", u"Ash", 11);
    Known("ncfdef", u"Birch", 12);
    Known("ncfdef", u"Cedar", 13);
    Known("ncfdef", u"Dogwood", 14);
    // These avatars are ncfdef, so zone 0 resolves to map 11, where the trmdef newcomer of the
    // first test gets 12. No style exists for zone 999, which makes it the fallback case.
    Records({{101, 11, 2 * 65536 + 5}, {102, 12, 7}, {103, 13, 999}, {104, 14, 0}});

    // The picture takes its style's size and is centred in the 472 x 420 view area.
    struct Case {
        int slot;
        const char* style; // null: the empire background shows instead
        // The location is half of what the picture leaves free: (472 - 320) / 2 = 76 and (420 -
        // 200) / 2 = 110 for the training picture, (472 - 256) / 2 = 108 and (420 - 256) / 2 = 82
        // for the maps.
        UIPoint size, location;
    } cases[] = {{0, "/Frontend.ZoneImages.TrainingDRStyle", {320, 200}, {76, 110}},
                 {1, "/Frontend.ZoneImages.Map07Style", {256, 256}, {108, 82}},
                 {2, nullptr, {}, {}},
                 {3, "/Frontend.ZoneImages.Map11Style", {256, 256}, {108, 82}}};
    // The order matters: slot 2 follows a slot with a picture, so the page has to hide that
    // picture again, and slot 3 then has to bring one back over the empire background.
    for (const Case& c : cases) {
        ASSERT_TRUE(ClickSlot(c.slot)) << c.slot;
        EXPECT_EQ(Page().GetSelectedSlot(), c.slot);
        if (c.style != nullptr) {
            EXPECT_TRUE(Image("MapImage")->IsVisible()) << c.slot;
            EXPECT_EQ(Image("MapImage")->GetStyle(), ui->FindObject(c.style, UITypeImageStyle)) << c.slot;
            EXPECT_EQ(Image("MapImage")->GetSize(), c.size) << c.slot;
            EXPECT_EQ(Image("MapImage")->GetLocation(), c.location) << c.slot;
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
    EXPECT_EQ(frontEndParts.instantActionPage->GetCharacterId(), 102);
    EXPECT_EQ(Requests(), std::vector<Bytes>{});
    // Brings the character page back to the front, since the newcomer's click left InstantAction
    // active.
    ui->FindPopup("WorldCharacterManagement");
    Advance(1000);
    // Slot 1 was the selected one until here, so a request for 101 shows that a double click both
    // selects the slot and enters with it.
    ASSERT_TRUE(DoubleClick(SlotPath(0)));
    // Comparing the whole list also proves that the detour through the instant-action page added
    // no request of its own.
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
        // Set before the records are delivered, because their arrival is what makes the page look
        // for the named character.
        ClientOptions::Global().CommandLineCharacterName = c.name;
        // Only journal entries after this mark count. Otherwise an OnBeginZoning left by the "Ash"
        // case could make the later names look as if they had entered too.
        const size_t mark = frontEndParts.journal.size();
        Records({{101, 11, 4}});
        const bool zoning =
            std::find(frontEndParts.journal.begin() + static_cast<long>(mark), frontEndParts.journal.end(),
                      "game OnBeginZoning") != frontEndParts.journal.end();
        EXPECT_EQ(zoning, c.entered) << c.name;
        if (!c.entered) {
            // The player stays on the page, the dialog that says the name was not found in front of it.
            const auto* page = static_cast<UIPage*>(ui->FindObject("WorldCharacterManagement", UITypePage));
            EXPECT_TRUE(page != nullptr && page->IsVisible()) << c.name;
            EXPECT_EQ(ActivePage(), "Dialogs") << c.name;
        }
        // Drops this pass's UI so that the next Start builds a fresh one, without the dialog or
        // the zoning of this case.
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
    // The id is that of the selected slot 1. The slot itself is cleared later, when the result
    // arrives.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(102, CharacterRequestMessage::kDelete)});
    EXPECT_EQ(TopDialogText(), Localized("@CharDeleting"));

    // Refused: the wait dialog closes, the character stays, the first one is selected, nothing is said.
    ui->OnActionResult(false, 7);
    EXPECT_EQ(TopDialogText(), "");
    EXPECT_EQ(SlotProperty(1, "CharacterId"), "102");
    EXPECT_EQ(Page().GetSelectedSlot(), 0);
    // A result with no delete pending changes nothing.
    ui->OnActionResult(true, 0);
    // The refusal above already ended the pending delete, so even a successful result must not
    // clear a slot now.
    EXPECT_EQ(SlotProperty(1, "CharacterId"), "102");

    // The refusal moved the selection to slot 0. Without this click the delete would be sent for
    // character 101.
    ASSERT_TRUE(ClickSlot(1));
    ASSERT_TRUE(Click("WorldCharacterManagement.delete"));
    ConfirmDelete();
    ui->OnActionResult(true, 0);
    EXPECT_EQ(SlotProperty(1, "CharacterId"), "");
    // A cleared slot does not stay blank: it offers the creation of a new character again.
    EXPECT_EQ(Narrow(Slot(1)->GetText()), Localized("@createcharacter"));
    EXPECT_EQ(Page().GetSelectedSlot(), 0);

    // The last one goes: nothing is selected.
    ASSERT_TRUE(Click("WorldCharacterManagement.delete"));
    ConfirmDelete();
    ui->OnActionResult(true, 0);
    // With no character left the selection is -1, and both buttons that act on the selected
    // character have to be disabled.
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
    // Hidden at first, so that the page can only become the active one through the back button.
    empires->SetVisible(false);
    ASSERT_TRUE(ui->GetRootPage()->AddChild(empires));
    Records({});
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.BackButton"));
    EXPECT_EQ(TopDialogText(), "");
    EXPECT_EQ(ActivePage(), "SelectEmpire");

    // The second half needs an account with a character, so it starts over with a new UI instead
    // of reusing the page that was just left.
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
    ui->GetVlComm()->SetLoginName("player_1");
    {
        // The inner block closes the stream, which puts the text on disk before Records makes the
        // page read the file.
        std::ofstream file("characters_player_1.txt");
        // The fields are world, character name, empire, entered mark and a second world name.
        // Empty fields are skipped and those past the fifth are dropped, so
        // ",,Delta,,Fir,2,0,delta,extra" is read as Delta,Fir,2,0,delta.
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
        // Opens the file anew on each call, so every comparison sees the latest rewrite.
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
    // The lines kept for other worlds are not counted as characters of this page.
    EXPECT_EQ(Page().GetCharacterCount(), 2);

    ASSERT_TRUE(ClickSlot(1));
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.NextButton"));
    // Entering rewrites the file once more, and now Birch's line, the one of the selected
    // character, carries the mark.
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
    // Each name fails in its own way: empty, a step to the parent directory, a path separator, a
    // dot, and 65 letters.
    for (const std::string& name : {std::string(), std::string("../escape"), std::string("a/b"),
                                     std::string("dot.name"), std::string(65, 'a')}) {
        ui->GetVlComm()->SetLoginName(name);
        Records({{101, 11, 4}});
        // Run for each name as well, so that connecting gets the same chance to write the file as
        // the arrival of the records.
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
        // All three are shares, where 1 means 100%. The label drops the HP part when it is 0 but
        // keeps "EXP +0%" in front of a nonzero HP part, and says "No incentives" when both are 0.
        float experience, hitPoints, population;
        const char* label;
        int percent;
        // The bar is computed from the whole percent, not from the raw share: 0.125 gives 12%, and
        // 12 / 50 = 0.24 rather than 0.25. NaN and negative shares count as 0, and 1.2 is held to
        // 100%.
        float bar; // a half share fills the bar, which holds its value to 0..1
    } cases[] = {
        {0.0f, 0.05f, 0.6f, "EXP +0%, HP +5%", 60, 1.0f},
        {0.1f, 0.0f, 1.2f, "EXP +10%", 100, 1.0f},
        {0.0f, 0.0f, 0.3f, "No incentives", 30, 0.6f},
        {0.0f, 0.0f, -0.5f, "No incentives", 0, 0.0f},
        {0.125f, 0.0f, 0.125f, "EXP +12%", 12, 0.24f},
        {std::nanf(""), 1e30f, std::nanf(""), "EXP +0%, HP +2147483647%", 0, 0.0f},
    };
    // The three arrays run in the same empire order as game->incentives, so index e picks the
    // label, text and bar that belong to incentives[e].
    const char* labels[3] = {"TRIncentive", "NCINcentive", "VSIncentive"};
    const char* texts[3] = {"XP_TR", "XP_NC", "XP_VS"};
    const char* bars[3] = {"TRProgress", "NCProgress", "VSProgress"};
    for (const Case& c : cases) {
        for (int e = 0; e < 3; ++e)
            frontEndParts.game->incentives[e] = {c.experience, c.hitPoints, c.population};
        // Handed straight to the page, so this test does not depend on the event subscription,
        // which the next test covers.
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

TEST_F(WorldCharacterManagementTest, IncentivesFollowTheirEventOnlyWhileThePageIsShown)
{
    Start();
    Records({});
    auto label = [this] { return Narrow(Button("EmpireIncentives.TRIncentive")->GetLocalText()); };
    auto raise = [this](float experience) {
        // The value has to be stored before the event is raised, because the event carries no
        // numbers and the page reads them from the game.
        frontEndParts.game->incentives[0] = {experience, 0.0f, 0.5f};
        frontEndParts.objects.Raise(GameObjectEvent(nullptr, 1));
    };
    raise(0.1f);
    EXPECT_EQ(label(), "EXP +10%");
    // Another event changes nothing.
    frontEndParts.game->incentives[0] = {0.3f, 0.0f, 0.5f};
    // The stored value is already 0.3 here, so a page that reacted to the wrong event would show
    // "EXP +30%".
    frontEndParts.objects.Raise(GameObjectEvent(nullptr, 2));
    EXPECT_EQ(label(), "EXP +10%");

    ui->FindPopup("Login");
    // With Login in front the value changes and the right event is raised, yet the label must keep
    // its old text.
    raise(0.2f);
    EXPECT_EQ(label(), "EXP +10%");
    // Shown again, the page reads the current values and follows the event again.
    ui->FindPopup("WorldCharacterManagement");
    // No event was raised since the page came back, so this text can only come from reading the
    // values when it is shown.
    EXPECT_EQ(label(), "EXP +20%");
    raise(0.4f);
    EXPECT_EQ(label(), "EXP +40%");
}

TEST_F(WorldCharacterManagementTest, TheViewShowsTheSelectedAvatarAndTurnsAndZoomsWhileAButtonIsHeld)
{
    Start();
    Avatar* ash = Known("trmdef", u"Ash", 11);
    Known("trmdef", u"Birch", 12);
    Records({{101, 11, 4}, {102, 12, 4}});
    GameObjectView* view = Page().GetCharacterView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetFramingMode(), 0);
    // A full turn is 16384 units, so the starting yaw of 682 is about 15 degrees.
    EXPECT_EQ(view->GetYaw(), 682);
    // The view holds a client object that wraps the avatar. It must exist before the next line
    // asks it for the avatar.
    ASSERT_NE(view->GetGameObject(), nullptr);
    EXPECT_EQ(view->GetGameObject()->GetGameObject(), ash);

    struct Case {
        const char* button;
        // Each frame with the button held turns the view by 113 units: 16300 + 113 = 16413, less
        // 16384 is 29, and 50 - 113 = -63, plus 16384 is 16321.
        int32_t yaw;
        // Zoom changes by 0.02 a frame, so 2.0 becomes 1.96 after two frames, while 2.49 would
        // reach 2.51 and is held at 2.5.
        float zoom;
        int frames;
        int32_t yawAfter;
        float zoomAfter;
    } cases[] = {
        {"RotateRight", 16300, 1.0f, 1, 29, 1.0f},    // wraps past a full turn
        {"RotateRight", 16271, 1.0f, 1, 16384, 1.0f}, // a full turn exactly stays
        {"RotateRight", 100, 1.0f, 3, 439, 1.0f},     // per frame
        {"RotateLeft", 50, 1.0f, 1, 16321, 1.0f},     // wraps below 0
        {"ZoomIn", 0, 2.49f, 1, 0, 2.5f},             // stops at 2.5
        {"ZoomIn", 0, 2.49f, 3, 0, 2.5f},
        {"ZoomOut", 0, 1.01f, 3, 0, 1.0f}, // stops at 1.0
        {"ZoomOut", 0, 2.0f, 2, 0, 1.96f},
    };
    for (const Case& c : cases) {
        view->SetYaw(c.yaw);
        view->SetZoom(c.zoom);
        const std::string path = std::string("WorldCharacterManagement.CharacterView.") + c.button;
        ASSERT_TRUE(Send(UIMessageMouseMove, path));
        ASSERT_TRUE(Send(UIMessageLeftDown, path));
        // The change is made per frame and not by the press itself, so the number of frames alone
        // decides how far the view moves.
        for (int n = 0; n < c.frames; ++n)
            Frame();
        ASSERT_TRUE(Send(UIMessageLeftUp, path));
        // Released, the view stays.
        Frame();
        EXPECT_EQ(view->GetYaw(), c.yawAfter) << c.button << " " << c.yaw;
        EXPECT_FLOAT_EQ(view->GetZoom(), c.zoomAfter) << c.button << " " << c.zoom;
        // The inverse is checked too, since it has to follow every zoom step and also the limits:
        // at 2.5 it is 0.4.
        EXPECT_FLOAT_EQ(view->GetInverseZoom(), 1.0f / c.zoomAfter) << c.button;
    }

    // Selecting another character shows it; entering shows nothing.
    ASSERT_TRUE(ClickSlot(1));
    // Guid 12 is Birch, the avatar behind slot 1.
    EXPECT_EQ(view->GetGameObject()->GetGameObject(), frontEndParts.game->objectsByGuid[12]);
    ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.NextButton"));
    EXPECT_EQ(view->GetGameObject(), nullptr);
}

TEST_F(WorldCharacterManagementTest, AViewTagNobodyRegisteredIsNotTakenForAView)
{
    // Has to be set before Start, which loads the markup that holds the view's tag.
    frontEndParts.registerViews = false;
    Start();
    Known("trmdef", u"Ash", 11);
    Records({{101, 11, 4}});
    EXPECT_EQ(Page().GetCharacterView(), nullptr);
    // The tag still produces a widget under that name, so finding the name is not enough: the page
    // must check what kind of object it got before using it as a view.
    ASSERT_NE(Widget("WorldCharacterManagement.CharacterView.3DCharacterView"), nullptr);
    // The rest of the page works: the character is selected and its buttons act without a view.
    EXPECT_EQ(Page().GetSelectedSlot(), 0);
    ASSERT_TRUE(Send(UIMessageLeftDown, "WorldCharacterManagement.CharacterView.RotateRight"));
    // A frame with the button held is when the view would be turned, so this is the step that must
    // cope with a null view.
    Frame();
    ASSERT_TRUE(Send(UIMessageLeftUp, "WorldCharacterManagement.CharacterView.RotateRight"));
    EXPECT_TRUE(Button("FrontendBasic.NextButton")->IsEnabled());
}

} // namespace
