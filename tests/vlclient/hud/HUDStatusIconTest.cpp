// The status icons over a real object manager and avatar: each follows the controlled object, the crouch icon
// its crouching, the radar icon its "detected" state and the Mosquito icon the game's word, each fading out
// when the object goes; and the rank popup's logos, text and ten seconds, restarted by a second showing.
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDRankPopup.h"

#include "FakeClientObject.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An icon whose controlled object is the test's.
template <class Icon> class Controlled final : public Icon {
public:
    // Binds to the test's pointer instead of copying it, so one assignment to that pointer changes
    // what all the icons see. The pointer has to outlive the icon.
    explicit Controlled(ClientGameObject*& controlled) : mControlled(controlled) {}

protected:
    ClientGameObject* GetControlledObject() override { return mControlled; }

private:
    ClientGameObject*& mControlled;
};

// The declaration order matters: the fresh UI manager is built first and destroyed last, and the
// controlled pointer stands before the three icons that bind to it.
struct HUDStatusIconTest : testing::Test {
    HUDStatusIconTest()
    {
        hud->Attach(nullptr);
        // Init finds its page and image by these names; without the page it returns false, as a
        // later test shows.
        for (auto [pageName, iconName] :
             {std::pair{"CrouchIndicator", "CrouchIcon"}, std::pair{"RadarIndicator", "RadarIcon"},
              std::pair{"MosquitoIndicator", "MosquitoIcon"}}) {
            auto* page = new UIPage;
            page->SetName(pageName);
            auto* icon = new UIImage;
            icon->SetName(iconName);
            page->AddChild(icon);
            hud->AddChild(page);
        }
        // The definition has to exist before the manager creates an object from it, and its type
        // is what justifies the cast to Avatar below.
        definitions.Define("avatar").Set("type", "avatar");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        avatar = static_cast<Avatar*>(manager->CreateGameObject(InternedName("avatar"), 20, 0));
        client.object = avatar;
        // The casts give the braced list a single element type, as the three icons are different
        // classes. Init comes last because it needs the finished pages.
        for (HUDStatusIcon* icon : {static_cast<HUDStatusIcon*>(&crouch), static_cast<HUDStatusIcon*>(&radar),
                                    static_cast<HUDStatusIcon*>(&mosquito)})
            EXPECT_TRUE(icon->Init(hud));
    }
    ~HUDStatusIconTest() override
    {
        // Members are destroyed only after this body, so the avatar goes while the icons and their
        // pages still exist.
        manager.reset();
        hud->Detach(nullptr);
    }

    UIPage* Page(const char* name) const
    {
        // The cast relies on the lookup being limited to UIPage's type.
        return static_cast<UIPage*>(hud->GetObjectFromPath(name, UIPage::TypeId));
    }
    // Control passes to the test's client object.
    void TakeControl()
    {
        // Set before the event is raised, so that an icon asking for the controlled object while
        // handling it already gets the client.
        controlled = &client;
        avatar->RaiseEvent(ControlledObjectChangedEvent(avatar, nullptr));
    }
    void Fade()
    {
        // At 60 ticks a second this is over three seconds, long enough for the opacity to reach
        // exactly 0.
        for (int i = 0; i < 200; ++i)
            UIManager::Instance().StepEffectors();
    }

    testkit::FreshUIManager fresh;
    UIPage* hud = new UIPage;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    Avatar* avatar = nullptr;
    hudtest::FakeClientObject client;
    ClientGameObject* controlled = nullptr;
    Controlled<HUDCrouchIcon> crouch{controlled};
    Controlled<HUDRadarIcon> radar{controlled};
    Controlled<HUDMosquitoIcon> mosquito{controlled};
};

TEST_F(HUDStatusIconTest, EachIconFollowsItsConditionOnTheControlledAvatar)
{
    // Done before control passes: the icon has to read the avatar's state when it starts watching,
    // since no crouch event will follow.
    avatar->SetCrouching();
    TakeControl();
    EXPECT_EQ(crouch.GetWatched(), &client);
    EXPECT_FALSE(crouch.IsFading()) << "already crouching when watching starts";
    EXPECT_TRUE(radar.IsFading()) << "a new target starts faded out";
    avatar->ClearCrouching();
    EXPECT_TRUE(crouch.IsFading());
    avatar->SetCrouching();
    EXPECT_FALSE(crouch.IsFading());
    // Showing the icon again restores full opacity and white at once; no tick has run since the
    // fade began.
    EXPECT_EQ(Page("CrouchIndicator")->GetOpacity(), 1.0f);
    EXPECT_EQ(Page("CrouchIndicator")->GetColor(), UIColor::white);

    // The radar icon stays while "detected" is present and fades when it is removed.
    avatar->SetDetected(7, 30.0f);
    EXPECT_FALSE(radar.IsFading());
    // The last argument says whether the state is present. False for cloaking must not be taken
    // for the end of "detected".
    avatar->RaiseEvent(StateChangeEvent(avatar, kEventStateChanged, kStateCloaking, false));
    EXPECT_FALSE(radar.IsFading()) << "another state changes nothing";
    avatar->RaiseEvent(StateChangeEvent(avatar, kEventStateChanged, kStateDetected, false));
    EXPECT_TRUE(radar.IsFading());
    Fade();
    EXPECT_EQ(Page("RadarIndicator")->GetOpacity(), 0.0f);

    // The Mosquito icon is the game's to show; a change of the avatar's parent fades it.
    mosquito.Show();
    EXPECT_FALSE(mosquito.IsFading());
    // Old and new parent are both null here, so it is the event itself that starts the fade.
    avatar->RaiseEvent(ParentChangeEvent(avatar, kEventParentChanged, nullptr, 0, nullptr, 0));
    EXPECT_TRUE(mosquito.IsFading());
}

TEST_F(HUDStatusIconTest, TheIconsFadeAndLetGoWhenTheObjectIsRemoved)
{
    avatar->SetCrouching();
    TakeControl();
    // Shown first, so that the fade expected below can only come from the deletion.
    mosquito.Show();
    // Only the event is raised. The avatar itself lives on, which lets the test change it
    // afterwards and see that no icon reacts.
    avatar->RaiseEvent(kEventObjectDeleted);
    EXPECT_EQ(crouch.GetWatched(), nullptr);
    EXPECT_EQ(mosquito.GetWatched(), nullptr);
    EXPECT_TRUE(mosquito.IsFading());
    // No longer watched: its events reach no icon.
    avatar->ClearCrouching();
    avatar->SetCrouching();
    EXPECT_EQ(crouch.GetWatched(), nullptr);
    // On a watched avatar this call would show the radar icon, as in the first test; here it has
    // to stay faded.
    avatar->SetDetected(7, 30.0f);
    EXPECT_TRUE(radar.IsFading());
}

// A destroyed object stops being watched, so its later deletion would not reach the icons: they let it go
// as it dies.
TEST_F(HUDStatusIconTest, TheIconsLetGoOfADestroyedObjectBeforeItIsDeleted)
{
    avatar->SetCrouching();
    TakeControl();
    avatar->RaiseEvent(kEventObjectDestroyed);
    for (HUDStatusIcon* icon : {static_cast<HUDStatusIcon*>(&crouch), static_cast<HUDStatusIcon*>(&radar),
                                static_cast<HUDStatusIcon*>(&mosquito)})
        EXPECT_EQ(icon->GetWatched(), nullptr);
    // The icon was showing because the avatar crouched, so letting go of the object also has to
    // start its fade.
    EXPECT_TRUE(crouch.IsFading());
}

TEST_F(HUDStatusIconTest, WithoutItsPageAnIconIsDisabled)
{
    UIPage empty;
    Controlled<HUDRadarIcon> icon{controlled};
    EXPECT_FALSE(icon.Init(&empty));
    // The plain base class fails even on the complete HUD page that the three real icons accept.
    HUDStatusIcon plain;
    EXPECT_FALSE(plain.Init(hud)) << "a base without names binds nothing";
    // Both calls must simply return when Init has failed. There is nothing to compare; the test
    // passes by getting through them.
    icon.Show();
    icon.FadeOut();
}

// The rank popup with the test's scheduler.
class TestRankPopup final : public HUDRankPopup {
public:
    // Its clock starts at 0 and counts milliseconds, so ten seconds end at 10000. As a member of
    // the derived class it is destroyed before the base part, and the test calls Detach while it
    // still exists.
    EventScheduler scheduler{0};

protected:
    EventScheduler* GetScheduler() override { return &scheduler; }
};

TEST(HUDRankPopupTest, ShowsTheEmpireLogosAndTextForTenSecondsAndASecondShowingRestartsThem)
{
    testkit::FreshUIManager fresh;
    auto* root = new UIPage;
    root->Attach(nullptr);
    auto* icons = new UIPage;
    icons->SetName("Icons");
    auto* hudIcons = new UIPage;
    hudIcons->SetName("HUD");
    icons->AddChild(hudIcons);
    // Named as another window spells them: found whatever the case.
    const char* styleNames[] = {"Mini_logo_TR", "Mini_logo_NC", "Mini_logo_VS"};
    // Indexed by empire number: 0 is TR, 1 NC and 2 VS, so a showing for empire 2 must pick
    // styles[2].
    UIImageStyle* styles[3];
    for (int i = 0; i < 3; ++i) {
        styles[i] = new UIImageStyle;
        styles[i]->SetName(styleNames[i]);
        hudIcons->AddChild(styles[i]);
    }
    root->AddChild(icons);
    auto* page = new UIPage;
    page->SetName("RankPopup");
    for (const char* name : {"LeftIcon", "RightIcon"}) {
        auto* image = new UIImage;
        image->SetName(name);
        page->AddChild(image);
    }
    auto* text = new UIText;
    text->SetName("Text");
    page->AddChild(text);
    root->AddChild(page);
    // Starts hidden, so that only Show can account for the page being visible.
    page->SetVisible(false);

    {
        // The inner block destroys the popup before the root page is detached.
        TestRankPopup popup;
        ASSERT_TRUE(popup.Attach(page));
        EXPECT_EQ(popup.GetNormalOpacity(), 0.6f);
        EXPECT_EQ(popup.GetHoverOpacity(), 0.6f);

        popup.Show(u"Battle rank 5", 2, 10.0f);
        EXPECT_TRUE(page->IsVisible());
        EXPECT_EQ(text->GetLocalText(), u"Battle rank 5");
        auto* left = static_cast<UIImage*>(page->GetObjectFromPath("LeftIcon", UIImage::TypeId));
        auto* right = static_cast<UIImage*>(page->GetObjectFromPath("RightIcon", UIImage::TypeId));
        EXPECT_EQ(left->GetStyle(), styles[2]);
        EXPECT_EQ(right->GetStyle(), styles[2]);

        // The first showing would end at 10000. The second starts at 6000 and moves the end to
        // 16000, so the page is still up at 12000 and gone at 16001.
        popup.scheduler.RunUntil(6000);
        popup.Show(u"Command rank 2", 0, 10.0f);
        EXPECT_EQ(left->GetStyle(), styles[0]);
        popup.scheduler.RunUntil(12000);
        EXPECT_TRUE(page->IsVisible()) << "the second showing restarted the ten seconds";
        popup.scheduler.RunUntil(16001);
        EXPECT_FALSE(page->IsVisible());

        // Empires run from 0 to 2, so 5 has no logo and the TR style of the showing before stays.
        popup.Show(u"Again", 5, 10.0f);
        EXPECT_EQ(left->GetStyle(), styles[0]) << "an unknown empire leaves the logos";
        popup.Detach();
        // This showing would have ended at 26001. The page is made visible by hand and the clock
        // run past that time, so a hide still pending would be noticed.
        page->SetVisible(true);
        popup.scheduler.RunUntil(30000);
        EXPECT_TRUE(page->IsVisible()) << "a detached popup's hide was cancelled";
    }
    root->Detach(nullptr);
}

} // namespace
