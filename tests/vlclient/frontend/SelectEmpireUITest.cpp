// The empire selection page from the shipped markup: logos arranged by population, carousel turns on the
// page's clock, selection, the rotate buttons, hover glows, going on to character creation and the incentive
// panel.
#include "game_objects/model/GameObjectEvent.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using testkit::FrontEndHarness;

namespace {

// The index is the empire number used throughout these tests, and the tags are the names of the
// logo pages in the markup.
constexpr const char* kTags[3] = {"TR", "NC", "VS"};

std::string Narrow(const std::u16string& text)
{
    // Each 16-bit unit is cut down to a char, which is enough for comparing plain ASCII text.
    return std::string(text.begin(), text.end());
}

class SelectEmpireTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        // The clock is set before Start so that every test begins at the same time.
        clock.ticks = 1000;
        Start();
    }

    SelectEmpireUI& Page() const { return *frontEndParts.empirePage; }
    const EmpireCarousel& Carousel() const { return Page().GetCarousel(); }
    // Shows the page afresh with these population shares.
    void Show(float tr, float nc, float vs)
    {
        // The shares must be in place before the page is shown, because the logos are arranged
        // from them at that moment.
        frontEndParts.game->incentives[0].population = tr;
        frontEndParts.game->incentives[1].population = nc;
        frontEndParts.game->incentives[2].population = vs;
        // Going to another page first hides this one, so the next call is a real show and arranges
        // the logos anew.
        ui->FindPopup("Loading");
        ui->ShowSelectEmpire();
        Frame(); // the carousel's clock starts
    }
    std::string Logo(int empire, const char* part) const
    {
        return std::string("SelectEmpire.Logos.") + kTags[empire] + "." + part;
    }
    UIButton* LogoButton(int empire) const
    {
        return static_cast<UIButton*>(ui->FindObject(Logo(empire, "Button"), UITypeButton));
    }
    UIImage* Image(int empire, const char* part) const
    {
        return static_cast<UIImage*>(ui->FindObject(Logo(empire, part), UITypeImage));
    }
    UIButton* Button(const char* path) const
    {
        return static_cast<UIButton*>(ui->FindObject(std::string("SelectEmpire.") + path, UITypeButton));
    }
    // A single click, a frame apart from the last (the UI clock moves with the frames).
    bool ClickLogo(int empire)
    {
        // The full second keeps two clicks on one logo from pairing into a double-click, which
        // would leave for character creation instead.
        Frame(1000);
        return Click(Logo(empire, "Button"));
    }
    std::array<int32_t, 3> Positions() const
    {
        return {Carousel().GetPosition(0), Carousel().GetPosition(1), Carousel().GetPosition(2)};
    }
    bool CarouselButtonsEnabled(bool enabled) const
    {
        // All three logos and both rotate buttons must agree, so a mixed state fails whichever
        // value is asked for.
        for (int e = 0; e < 3; ++e)
            if (LogoButton(e)->IsEnabled() != enabled)
                return false;
        return Button("RotateLeft")->IsEnabled() == enabled && Button("RotateRight")->IsEnabled() == enabled;
    }
    static std::string Localized(const char* key)
    {
        // Expected texts come from the string table, so the tests do not repeat its wording.
        return Narrow(VorlaneStringMap::Instance()->Lookup(key));
    }
    std::string Description() const
    {
        auto* text =
            static_cast<UIText*>(ui->FindObject("SelectEmpire.EmpireDescription.EmpireText", UITypeText));
        return Narrow(text->GetLocalText());
    }
};

// Positions are steps along the carousel's path, with 0 in front. The smallest share stands at 0,
// the middle one at 59 and the largest at 118: shares of 0.3, 0.2 and 0.1 give 118, 59 and 0. When
// all are equal, TR is in front, NC at 118 and VS at 59, and the later tests build on that
// arrangement.
TEST_F(SelectEmpireTest, TheLeastPopulatedEmpireStandsInFront)
{
    struct Case {
        float tr, nc, vs;
        std::array<int32_t, 3> positions;
    } cases[] = {
        {0.3f, 0.2f, 0.1f, {118, 59, 0}}, {0.3f, 0.1f, 0.2f, {118, 0, 59}}, {0.2f, 0.1f, 0.3f, {59, 0, 118}},
        {0.2f, 0.3f, 0.1f, {59, 118, 0}}, {0.1f, 0.1f, 0.1f, {0, 118, 59}}, {0.1f, 0.2f, 0.3f, {0, 59, 118}},
    };
    for (const Case& c : cases) {
        Show(c.tr, c.nc, c.vs);
        EXPECT_EQ(Positions(), c.positions) << c.tr << " " << c.nc << " " << c.vs;
        for (int e = 0; e < 3; ++e) {
            auto* page = static_cast<UIPage*>(
                ui->FindObject(std::string("SelectEmpire.Logos.") + kTags[e], UITypePage));
            // The path gives both the place and the size for a step, and the logo's page must have
            // taken over both.
            const EmpireCarousel::Place& place = EmpireCarousel::PathAt(c.positions[e]);
            EXPECT_EQ(page->GetLocation(), (UIPoint{place.x, place.y}));
            EXPECT_EQ(page->GetSize(), (UIPoint{place.width, place.height}));
        }
    }
}

TEST_F(SelectEmpireTest, ALogoAtTheBackTurnsToTheFrontInTheSameTimeAtAnyFrameRate)
{
    Show(0.1f, 0.1f, 0.1f); // TR 0, NC 118, VS 59
    ASSERT_TRUE(ClickLogo(2));
    EXPECT_EQ(Page().GetSelectedEmpire(), 2);
    EXPECT_TRUE(Button("FrontendBasic.NextButton")->IsEnabled());
    // The logos and rotate buttons are locked while the carousel turns, so a second press cannot
    // change the turn halfway.
    EXPECT_TRUE(CarouselButtonsEnabled(false));
    // Ten frames a second: each frame runs the 16 ms steps it owes, so the 59 steps take their 944 ms.
    int elapsed = 0;
    for (; elapsed < 5000 && Carousel().IsTurning(); elapsed += 100) {
        const int32_t before = Carousel().GetPosition(2);
        Frame(100);
        // The frame that ends the turn may run fewer steps, so it is left out of the check. The
        // others owe at least 6, as 6 times 16 is 96 ms.
        if (Carousel().IsTurning()) {
            EXPECT_GE(before - Carousel().GetPosition(2), 6);
        }
    }
    // 59 steps of 16 ms make 944, and the upper bound is 1060. As elapsed grows by 100, 1000 is
    // the one value that passes.
    EXPECT_GE(elapsed, 59 * 16);
    EXPECT_LE(elapsed, 59 * 16 + 16 + 100);
    // All three logos move 59 steps down together: VS goes from 59 to 0, NC from 118 to 59, and TR
    // passes the front and comes round to 118.
    EXPECT_EQ(Positions(), (std::array<int32_t, 3>{118, 59, 0}));
    EXPECT_TRUE(CarouselButtonsEnabled(true));
    // A stall runs a quarter second of steps, not the rest of the turn at once.
    ASSERT_TRUE(ClickLogo(1));
    Frame(5000);
    // A quarter second holds 15 whole steps, so NC has moved from 59 to 44 after the five seconds.
    EXPECT_EQ(Carousel().GetPosition(1), 59 - 15);
}

TEST_F(SelectEmpireTest, TheSelectedLogoPressedAgainClearsTheChoice)
{
    Show(0.1f, 0.1f, 0.1f);
    ASSERT_TRUE(ClickLogo(0)); // in front: no turn
    EXPECT_FALSE(Carousel().IsTurning());
    // The text keys count the empires from 1, so empire 0 has the key with 1. The key with 0 is
    // for no choice, as checked after the second press.
    EXPECT_EQ(Description(), Localized("@Empire1Description"));
    // The glow image takes the place of the plain logo while an empire is chosen.
    EXPECT_FALSE(Image(0, "Logo")->IsVisible());
    EXPECT_TRUE(Image(0, "Glow")->IsVisible());

    ASSERT_TRUE(ClickLogo(0));
    EXPECT_EQ(Page().GetSelectedEmpire(), -1);
    EXPECT_FALSE(Button("FrontendBasic.NextButton")->IsEnabled());
    EXPECT_EQ(Description(), Localized("@Empire0Description"));
    EXPECT_EQ(Narrow(Button("EmpireDescription.Heading")->GetLocalText()), Localized("@Empire0"));
    EXPECT_TRUE(Image(0, "Logo")->IsVisible());
}

// RotateLeft presses the logo at 118, which moves up the path and round to the front. RotateRight
// presses the one at 59, which moves down to 0. Either way is 59 steps, so both buttons bring the
// pressed logo to the front by the short way.
TEST_F(SelectEmpireTest, RotateButtonsPressTheLogosAtTheBackAndHoverShowsTheGlow)
{
    struct Case {
        const char* button;
        int empire; // the logo standing where the button presses
        int direction;
    } cases[] = {{"RotateLeft", 1, +1}, {"RotateRight", 2, -1}};
    for (const Case& c : cases) {
        Show(0.1f, 0.1f, 0.1f); // NC at 118, VS at 59
        // The second keeps this click from pairing with the one of the previous case.
        Frame(1000);
        ASSERT_TRUE(Click(std::string("SelectEmpire.") + c.button));
        EXPECT_EQ(Page().GetSelectedEmpire(), c.empire) << c.button;
        EXPECT_EQ(Carousel().GetDirection(), c.direction) << c.button;
        // 70 frames of 17 ms are 1190 ms, more than the 944 a turn takes, so the limit matters
        // when a turn fails to end.
        for (int frame = 0; frame < 70 && Carousel().IsTurning(); ++frame)
            Frame(17);
        EXPECT_EQ(Carousel().GetPosition(c.empire), 0) << c.button;
    }

    // A chosen logo glows too, so the hover check starts from a fresh show with nothing chosen.
    Show(0.1f, 0.1f, 0.1f);
    EXPECT_FALSE(Image(1, "Glow")->IsVisible());
    Send(UIMessageMouseMove, Logo(1, "Button"));
    EXPECT_TRUE(Image(1, "Glow")->IsVisible());
    Send(UIMessageMouseMove, "SelectEmpire.FrontendBasic.CloseButton");
    EXPECT_FALSE(Image(1, "Glow")->IsVisible());
}

TEST_F(SelectEmpireTest, DoubleClickingALogoGoesOnToCreationWithThatEmpire)
{
    Show(0.3f, 0.2f, 0.1f); // VS in front
    Frame(1000);
    ASSERT_TRUE(DoubleClick(Logo(2, "Button")));
    std::string active;
    ui->GetActivePageName(active);
    EXPECT_EQ(active, "CreateCharacter");
    // The choice must reach both the creation page and the character page, which keeps it as the
    // account's empire.
    EXPECT_EQ(frontEndParts.createPage->GetEmpire(), 2);
    EXPECT_EQ(frontEndParts.characterPage->GetAccountEmpire(), 2);
    EXPECT_TRUE(
        static_cast<UIImage*>(ui->FindObject("CreateCharacter.CharacterView.VSBackground", UITypeImage))
            ->IsVisible());
}

TEST_F(SelectEmpireTest, IncentivesShowUnlimitedSharesAndFollowTheGameWhileShown)
{
    frontEndParts.game->incentives[0] = {0.1f, 0.05f, 1.2f};
    // Marks the end of the journal before the show, so entries from starting up are not counted
    // below.
    const size_t mark = frontEndParts.journal.size();
    // A share of 1.2 must read as 120% and not stop at 100. Show writes the population itself,
    // leaving the two incentive values set above as they are.
    Show(1.2f, 0.3f, 0.0f);
    auto* text = static_cast<UIText*>(ui->FindObject("SelectEmpire.EmpireIncentives.XP_TR", UITypeText));
    EXPECT_EQ(Narrow(text->GetLocalText()), "120%");
    EXPECT_EQ(Page().GetIncentives().GetPopulationPercent(0), 120);
    EXPECT_EQ(Narrow(Button("EmpireIncentives.TRIncentive")->GetLocalText()), "EXP +10%, HP +5%");

    // Observed from the show to the hide.
    frontEndParts.game->incentives[1].population = 0.55f;
    // Changing the game's value alone does not tell the page. The notification makes it read the
    // shares again and refresh the text.
    Page().NotifyObjectChanged(GameObjectEvent(nullptr, 1));
    text = static_cast<UIText*>(ui->FindObject("SelectEmpire.EmpireIncentives.XP_NC", UITypeText));
    EXPECT_EQ(Narrow(text->GetLocalText()), "55%");
    ui->FindPopup("Loading");
    const std::vector<std::string> since(frontEndParts.journal.begin() + static_cast<long>(mark),
                                         frontEndParts.journal.end());
    // Exactly one of each shows that observing starts with the show and ends with the hide. A
    // second observe would leave one open, and a missing stop would leave the page registered
    // while hidden.
    EXPECT_EQ(std::count(since.begin(), since.end(), "objects observe 1"), 1);
    EXPECT_EQ(std::count(since.begin(), since.end(), "objects stop 1"), 1);
}

} // namespace
