// The instant-action page from the shipped markup, reached the way a player reaches it: a newcomer's Next on
// the character list page; the choices are clicked through the UI manager and the entry is read at the
// loopback world server.
#include "vlclient/frontend/InstantActionUIPage.h"
#include "CharacterPagesFixture.h"
#include "ui/widgets/UICheckbox.h"
#include "vlclient/objects/GameObjectView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fakes::Bytes;
using fakes::Narrow;

// Plays a newcomer's way through the instant-action page, from the character list page to the
// entry into the world. HandOverNewcomer comes first in each test, as it connects the world, adds
// the character and clicks Next. The tests then click choices and read the outcome in three
// places: the widgets' state, the requests that arrived at the world server, and the journal's
// zoning entries. Both choices enter with the same character id and differ in the kind of request.
class InstantActionTest : public fakes::CharacterPagesFixture {
protected:
    // A newcomer ("NC", zone 0) handed from the character list page to the instant-action page.
    void HandOverNewcomer()
    {
        Start();
        ConnectWorld();
        m_avatar = Known("ncfdef", u"Ash", 11);
        // 101 is the character id that the page must hold and send later. The 11 is the number
        // given to Known above, and the 0 is the zone that marks a newcomer.
        Records({{101, 11, 0}});
        ASSERT_TRUE(Click("WorldCharacterManagement.FrontendBasic.NextButton"));
        // A failed ASSERT ends only this helper; the test that called it goes on.
        ASSERT_EQ(ActivePage(), "InstantAction");
    }
    // Dereferenced without a check, so the pages must have been created by Start.
    InstantActionUIPage& Instant() const { return *frontEndParts.instantActionPage; }
    template <class T> T* Find(const std::string& path, int type) const
    {
        // The cast is not checked at run time, so the type has to fit T. Paths are relative to the
        // page.
        return static_cast<T*>(ui->FindObject("InstantAction." + path, type));
    }
    UICheckbox* Choice(const char* name) const { return Find<UICheckbox>(name, UITypeCheckbox); }
    UIWidget* Picture(const char* name) const { return Find<UIWidget>(name, UITypeImage); }
    UIButton* Next() const { return Find<UIButton>("FrontendBasic.NextButton", UITypeButton); }
    std::string Description() const
    {
        return Narrow(Find<UIText>("Description.Text", UITypeText)->GetLocalText());
    }
    // A click a second after the last one (sooner, the UI clock takes it for a double click).
    bool ClickChoice(const char* name)
    {
        Frame(1000);
        return Click(std::string("InstantAction.") + name);
    }
    size_t Zonings() const
    {
        // Entries are counted instead of just looked for, so that entering twice would show.
        return static_cast<size_t>(
            std::count(frontEndParts.journal.begin(), frontEndParts.journal.end(), "game OnBeginZoning"));
    }

    // Set by HandOverNewcomer and only compared with what the view shows; the fixture class does
    // not free it.
    Avatar* m_avatar = nullptr;
};

TEST_F(InstantActionTest, AShowOffersBothChoicesUncheckedWithTheCharacterInItsView)
{
    HandOverNewcomer();
    EXPECT_EQ(Instant().GetCharacterId(), 101);
    EXPECT_FALSE(Choice("InstantActionButton")->IsChecked());
    EXPECT_FALSE(Choice("SanctuaryButton")->IsChecked());
    EXPECT_FALSE(Picture("InstantActionImage")->IsVisible());
    EXPECT_FALSE(Picture("SanctuaryImage")->IsVisible());
    EXPECT_FALSE(Next()->IsEnabled());
    EXPECT_TRUE(Choice("InstantActionButton")->IsEnabled());
    EXPECT_EQ(Description(), Localized("@InstantActionDefaultDescription"));

    // The character, its name and its empire's background.
    GameObjectView* view = Instant().GetCharacterView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetGameObject(), nullptr);
    EXPECT_EQ(view->GetGameObject()->GetGameObject(), m_avatar);
    // A full turn is 16384 units, as the turning test below shows, so 682 is about 15 degrees.
    EXPECT_EQ(view->GetYaw(), 682);
    EXPECT_EQ(view->GetFramingMode(), 0);
    EXPECT_EQ(Narrow(Find<UIButton>("CharacterView.Heading", UITypeButton)->GetText()), "Ash");
    EXPECT_TRUE(Picture("CharacterView.NCBackground")->IsVisible());
    EXPECT_FALSE(Picture("CharacterView.TRBackground")->IsVisible());

    // A choice made, then the page shown again: reset to no choice.
    ASSERT_TRUE(ClickChoice("InstantActionButton"));
    // Leaving for another page and coming back makes the page show again, which has to undo the
    // choice.
    ui->FindPopup("WorldCharacterManagement");
    ui->FindPopup("InstantAction");
    EXPECT_FALSE(Choice("InstantActionButton")->IsChecked());
    EXPECT_FALSE(Picture("InstantActionImage")->IsVisible());
    EXPECT_FALSE(Next()->IsEnabled());
    // Showing the page and choosing send nothing; only entering does.
    EXPECT_EQ(Requests(), std::vector<Bytes>{});
}

TEST_F(InstantActionTest, TheLastChoiceMadeIsTheOneNextEntersWith)
{
    HandOverNewcomer();
    ASSERT_TRUE(ClickChoice("InstantActionButton"));
    EXPECT_TRUE(Choice("InstantActionButton")->IsChecked());
    EXPECT_TRUE(Picture("InstantActionImage")->IsVisible());
    EXPECT_TRUE(Next()->IsEnabled());
    EXPECT_EQ(Description(), Localized("@InstantActionHotSpotDescription"));

    ASSERT_TRUE(ClickChoice("SanctuaryButton"));
    // The two checkboxes exclude each other: checking one clears the other together with its
    // picture.
    EXPECT_FALSE(Choice("InstantActionButton")->IsChecked());
    EXPECT_TRUE(Choice("SanctuaryButton")->IsChecked());
    EXPECT_FALSE(Picture("InstantActionImage")->IsVisible());
    EXPECT_TRUE(Picture("SanctuaryImage")->IsVisible());
    EXPECT_EQ(Description(), Localized("@InstantActionSanctuaryDescription"));

    ASSERT_TRUE(Click("InstantAction.FrontendBasic.NextButton"));
    // The sanctuary goes out as kEnterGame. The earlier choice of instant action must leave no
    // trace, so the list holds exactly one request.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(101, CharacterRequestMessage::kEnterGame)});
    EXPECT_EQ(Zonings(), 1u);
    // Entering: nothing more can be chosen and the view lets go of the character.
    EXPECT_FALSE(Next()->IsEnabled());
    EXPECT_FALSE(Choice("SanctuaryButton")->IsEnabled());
    EXPECT_FALSE(Find<UIButton>("FrontendBasic.BackButton", UITypeButton)->IsEnabled());
    EXPECT_EQ(Instant().GetCharacterView()->GetGameObject(), nullptr);
}

TEST_F(InstantActionTest, ADoubleClickOnInstantActionEntersAtOnceWithIt)
{
    HandOverNewcomer();
    // Keeps this double click apart from the click on Next during the handover.
    Frame(1000);
    ASSERT_TRUE(DoubleClick("InstantAction.InstantActionButton"));
    // No click on Next is needed, and the two clicks together produce a single request and a
    // single zoning.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(101, CharacterRequestMessage::kInstantAction)});
    EXPECT_EQ(Zonings(), 1u);
}

TEST_F(InstantActionTest, ADoubleClickOnTheSanctuaryEntersAtOnceWithIt)
{
    HandOverNewcomer();
    // A different choice is made first, to show that the double click enters with its own choice
    // and not with the one already checked.
    ASSERT_TRUE(ClickChoice("InstantActionButton"));
    Frame(1000);
    ASSERT_TRUE(DoubleClick("InstantAction.SanctuaryButton"));
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(101, CharacterRequestMessage::kEnterGame)});
    EXPECT_EQ(Zonings(), 1u);
}

TEST_F(InstantActionTest, BackForgetsTheCharacterSoNothingCanBeEntered)
{
    HandOverNewcomer();
    ASSERT_TRUE(Click("InstantAction.FrontendBasic.BackButton"));
    EXPECT_EQ(ActivePage(), "WorldCharacterManagement");
    // 0 means no character, and the page refuses to enter with it.
    EXPECT_EQ(Instant().GetCharacterId(), 0);

    // Shown without a character id, a double-click only resets the page.
    ui->FindPopup("InstantAction");
    Frame(1000);
    // The same double click enters at once when there is a character. Here it sends nothing and
    // leaves the choice unchecked and Next disabled.
    ASSERT_TRUE(DoubleClick("InstantAction.InstantActionButton"));
    EXPECT_EQ(Requests(), std::vector<Bytes>{});
    EXPECT_EQ(Zonings(), 0u);
    EXPECT_FALSE(Choice("InstantActionButton")->IsChecked());
    EXPECT_FALSE(Next()->IsEnabled());
}

TEST_F(InstantActionTest, TheViewTurnsAndZoomsWhileItsButtonsAreHeld)
{
    HandOverNewcomer();
    GameObjectView* view = Instant().GetCharacterView();
    ASSERT_NE(view, nullptr);
    // Starts close to the end of the yaw range so that turning right has to wrap.
    view->SetYaw(16300);
    view->SetZoom(2.49f);
    auto hold = [this](const char* button, int frames) {
        const std::string path = std::string("InstantAction.CharacterView.") + button;
        // The pointer is moved over the button first, then the button stays pressed while the
        // frames run, since the turning happens per frame.
        ASSERT_TRUE(Send(UIMessageMouseMove, path));
        ASSERT_TRUE(Send(UIMessageLeftDown, path));
        for (int n = 0; n < frames; ++n)
            Frame();
        ASSERT_TRUE(Send(UIMessageLeftUp, path));
    };
    hold("RotateRight", 2);
    // Each frame turns by 113: 16300 + 2 * 113 = 16526, and less 16384 that is 142. One frame to
    // the left then gives 142 - 113 = 29.
    EXPECT_EQ(view->GetYaw(), 142);
    hold("ZoomIn", 2);
    EXPECT_FLOAT_EQ(view->GetZoom(), 2.5f);
    hold("RotateLeft", 1);
    EXPECT_EQ(view->GetYaw(), 29);
    // Released, nothing moves.
    Frame();
    EXPECT_EQ(view->GetYaw(), 29);
}

TEST_F(InstantActionTest, WithoutAViewTheCharacterIsNotShownAndTheChoicesStillWork)
{
    // Has to be set before the handover, because Start sets up the pages.
    frontEndParts.registerViews = false;
    HandOverNewcomer();
    EXPECT_EQ(Instant().GetCharacterView(), nullptr);
    EXPECT_EQ(Narrow(Find<UIButton>("CharacterView.Heading", UITypeButton)->GetText()), "");
    EXPECT_FALSE(Picture("CharacterView.NCBackground")->IsVisible());
    // Pressed and held without a view, so the next frame has nothing to turn and must get by
    // without it.
    ASSERT_TRUE(Send(UIMessageLeftDown, "InstantAction.CharacterView.RotateRight"));
    Frame();
    Frame(1000);
    ASSERT_TRUE(DoubleClick("InstantAction.InstantActionButton"));
    // Entering needs only the character id, not the view.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(101, CharacterRequestMessage::kInstantAction)});
}

} // namespace
