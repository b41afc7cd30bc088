// The loading page from the shipped markup while the UI controller loads a map: the world's load steps in
// the status log and the bar, the map's picture behind them, and the page going once the load is done.
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIProgressbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ElementsAre;
using testkit::FrontEndHarness;

namespace {

class LoadingPageTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        Start();
        ui->FindPopup("hud");
    }
    template <class Widget> Widget* Find(const char* path) const
    {
        return static_cast<Widget*>(ui->FindObject(std::string("Loading.") + path, Widget::TypeId));
    }
    UIPage* Loading() const { return static_cast<UIPage*>(ui->FindObject("Loading", UITypePage)); }
    std::string Log() const { return UIWideToNarrow(Find<UIText>("Status.Text")->GetLocalText()); }
    std::deque<std::pair<std::string, int32_t>>& Steps() const { return frontEndParts.world->loadSteps; }
    std::vector<std::string> OpenPages() const
    {
        std::vector<std::string> names;
        for (UIPage* page : ui->GetOpenPages())
            names.push_back(page->GetName());
        return names;
    }
};

TEST_F(LoadingPageTest, EachNewStatusAddsALogLineAndTheBarFollowsThePercentage)
{
    ui->ShowLoadingScreen("map01");
    std::string cursor;
    Loading()->GetPropertyNarrow("ShowCursor", cursor);
    EXPECT_EQ(cursor, "false");
    EXPECT_FALSE(Find<UIPage>("Status")->IsVisible()) << "until the first status";

    Steps() = {{"Loading textures", 10}, {"LOADING TEXTURES", 20}, {"Reading terrain", 55}};
    Frame();
    EXPECT_TRUE(Find<UIPage>("Status")->IsVisible());
    EXPECT_FLOAT_EQ(Find<UIProgressbar>("Status.Progress")->GetProgress(), 0.10f);
    Frame(); // the same text in other case: no new line
    EXPECT_EQ(Log(), "Loading textures\n");
    EXPECT_FLOAT_EQ(Find<UIProgressbar>("Status.Progress")->GetProgress(), 0.20f);
    Frame();
    Frame(); // no load in progress: nothing changes
    EXPECT_EQ(Log(), "Loading textures\nReading terrain\n");
    EXPECT_FLOAT_EQ(Find<UIProgressbar>("Status.Progress")->GetProgress(), 0.55f);
}

// Map pictures as a content pack would bring them onto the page: the shipped markup has none.
void AddMapPictures(UIPage& loading)
{
    std::string markup;
    for (const char* name : {"map07", "map13"})
        markup += std::string("<ImageStyle name='") + name +
                  "'><ImageFrame><ImageFragment SourceRect='0,0,1024,768'/></ImageFrame></ImageStyle>";
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer(markup, tops, false));
    ASSERT_EQ(tops.size(), 2u);
    for (auto* top : tops)
        loading.AddChild(top);
}

TEST_F(LoadingPageTest, TheMapsPictureFadesInOnTheNextTickAndAMapWithoutOneHasNone)
{
    ASSERT_NO_FATAL_FAILURE(AddMapPictures(*Loading()));
    ui->ShowLoadingScreen("map07");
    auto* image = Find<UIImage>("MapImage");
    EXPECT_TRUE(image->IsVisible());
    EXPECT_EQ(image->GetStyle(), Find<UIImageStyle>("map07"));
    EXPECT_EQ(image->GetOpacity(), 0.0f);
    Frame();
    Frame(17);
    EXPECT_EQ(image->GetOpacity(), 1.0f);
    ui->ShowLoadingScreen("map13"); // already shown: the picture stays
    EXPECT_EQ(image->GetStyle(), Find<UIImageStyle>("map07"));

    frontEndParts.game->offline = true;
    ui->OnLoadingFinished();
    Frame(17);
    ui->ShowLoadingScreen("map99");
    EXPECT_TRUE(Loading()->IsVisible());
    EXPECT_FALSE(image->IsVisible());
}

TEST_F(LoadingPageTest, TheTickAfterTheLoadHidesThePage)
{
    frontEndParts.game->offline = true;
    ui->ShowLoadingScreen("map01");
    Frame();
    ui->OnLoadingFinished();
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
    EXPECT_TRUE(Loading()->IsVisible()) << "shown once more";
    EXPECT_TRUE(frontEndParts.loadingPage->IsLoadFinished());
    Frame(17);
    EXPECT_FALSE(Loading()->IsVisible());
    EXPECT_FALSE(frontEndParts.loadingPage->IsLoadFinished());
    EXPECT_TRUE(static_cast<UIPage*>(ui->FindObject("hud", UITypePage))->IsVisible());
}

} // namespace
