// The credits page from the shipped markup over a credits file of the test's: the line kinds, the endless
// scroll, the slideshow's alternating sides and the way back to the pages it opened over.
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using testkit::FrontEndHarness;

namespace {

// Makes a carriage return visible as '~' and cuts other units to their low byte, which loses
// nothing for the ASCII text used here.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c == u'\r' ? '~' : static_cast<char>(c));
    return out;
}

// Writes a short credits file, lets it win over the shipped one and opens the credits above
// another page, so each test starts with the page already running.
class CreditsTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        m_start = platform::CurrentDirectory();
        // The test's credits file is found before the shipped one.
        {
            // Binary mode keeps the carriage return and line feeds as written. The loop below
            // stores each UTF-16 unit low byte first, without a byte order mark.
            std::ofstream file(engine.directory.File(CreditsUI::kCreditsFile), std::ios::binary);
            const std::u16string text = u"<heading>Team\n<title>Lead\n<role>Team\nTeam\r\n<\nLast";
            for (char16_t c : text)
                file.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
        }
        // Drops the search paths set up so far; the test's directory is then added ahead of the
        // shipped data, and that order decides which credits file is found.
        DatabaseManager::Destroy();
        ASSERT_TRUE(platform::ChangeDirectory(engine.directory.Path()));
        DatabaseManager::Instance()->AddPath(engine.directory.Path());
        ASSERT_TRUE(platform::ChangeDirectory(testkit::StartupDataDir()));
        DatabaseManager::Instance()->AddPath(testkit::StartupDataDir());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        ASSERT_TRUE(platform::ChangeDirectory(m_start));
        Start();
        // Gives the credits a page to lie on, the one the last test expects to see again.
        ui->FindPopup("selectempireoffline");
        ui->ShowCredits();
        Frame(); // the page's clock starts
    }
    void TearDown() override
    {
        // The pages go before the training singleton is destroyed.
        ui.reset();
        OfflineTraining::Destroy();
        FrontEndHarness::TearDown();
    }
    UIListbox* List() const { return static_cast<UIListbox*>(ui->FindObject("Credits.List", UITypeListbox)); }
    UIImage* Image(const char* side) const
    {
        return static_cast<UIImage*>(
            ui->FindObject(std::string("Credits.Image") + side + ".Image", UITypeImage));
    }
    CreditsUI& Page() const { return *frontEndParts.creditsPage; }

private:
    std::string m_start;
};

// The tag decides the flags: a <role> line sets none of the three, and a line without a tag is a
// name. A lone "<" is no tag and gives an empty name row.
TEST_F(CreditsTest, EachLineBecomesARowOfItsKindAfterTwentyEmptyRows)
{
    UIDataSource* rows = List()->GetDataSource();
    ASSERT_NE(rows, nullptr);
    struct Row {
        const char* name;
        const char* heading;
        const char* title;
        const char* isName;
    } expected[] = {
        {"Team", "true", "false", "false"},  {"Lead", "false", "true", "false"},
        {"Team", "false", "false", "false"}, {"Team~", "false", "false", "true"}, // the CR stays
        {"", "false", "false", "true"},      {"Last", "false", "false", "true"},  // no line feed at the end
    };
    // Six lines give six rows after the leading ones; the last counts although no line feed ends
    // it.
    ASSERT_EQ(rows->GetChildCount(), CreditsUI::kLeadingRows + 6);
    for (int i = 0; i < CreditsUI::kLeadingRows; ++i) {
        UIString value;
        rows->GetDataAt(i)->GetProperty("Name", value);
        EXPECT_TRUE(value.empty()) << i;
    }
    for (int i = 0; i < 6; ++i) {
        const UIData* row = rows->GetDataAt(CreditsUI::kLeadingRows + i);
        const char* names[4] = {"Name", "IsHeading", "IsTitle", "IsName"};
        const char* wanted[4] = {expected[i].name, expected[i].heading, expected[i].title,
                                 expected[i].isName};
        for (int p = 0; p < 4; ++p) {
            UIString value;
            row->GetProperty(names[p], value);
            EXPECT_EQ(Narrow(value), wanted[p]) << i << " " << names[p];
        }
    }
}

TEST_F(CreditsTest, TheListScrollsAPixelATickCatchingUpAStallAndRestartsAtTheTop)
{
    EXPECT_EQ(List()->GetScrollLocation().y, 0);
    // 17 ms hold one step of 16 and leave 1 ms over for the next frame.
    Frame(17);
    EXPECT_EQ(List()->GetScrollLocation().y, 1);
    Frame(5000); // every missed 16 ms step runs
    // The 1 ms left over and the 5000 make 5001, which is 312 steps of 16 ms with 9 ms to spare.
    // Nothing is skipped after a stall.
    EXPECT_EQ(List()->GetScrollLocation().y, 1 + 312);
    // Jumps to the very end, so the next single step must wrap to the top instead of going past
    // it.
    List()->SetScrollLocation({0, List()->GetScrollExtent().y});
    Frame(17);
    EXPECT_EQ(List()->GetScrollLocation().y, 0);
}

// The slideshow's pictures as a content pack would bring them onto the page: the shipped markup has none.
void AddPictures(UIPage& credits)
{
    std::string markup = "<Namespace name='Images'>";
    for (int i = 1; i <= CreditsUI::kPictureCount; ++i)
        markup += "<ImageStyle name='Image" + std::to_string(i) +
                  "'><ImageFrame><ImageFragment SourceRect='0,0,200,150'/></ImageFrame></ImageStyle>";
    markup += "</Namespace>";
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer(markup, tops, false));
    ASSERT_EQ(tops.size(), 1u);
    credits.AddChild(tops.front());
}

TEST_F(CreditsTest, PicturesAlternateRightAndLeftAndStartAgainAfterTwelve)
{
    auto* credits = static_cast<UIPage*>(ui->FindObject("Credits", UITypePage));
    ASSERT_NE(credits, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddPictures(*credits));
    // The first picture comes after the second-long gap, on the right.
    Frame(1100);
    EXPECT_EQ(Page().GetSlideNumber(), 1);
    EXPECT_TRUE(Image("Right")->IsVisible());
    auto* parent = Image("Right")->GetParentWidget();
    // The right-hand picture lies flush with its parent's right edge, the left-hand one at 0.
    EXPECT_EQ(Image("Right")->GetLocation().x, parent->GetWidth() - Image("Right")->GetWidth());
    Frame(600);
    // 600 ms after it appeared the picture must have finished fading in.
    EXPECT_FLOAT_EQ(Image("Right")->GetOpacity(), 1.0f);
    // A picture lasts 7 s with its gap; the second is on the left.
    Frame(5000);
    // By now 600 + 5000 + 600 = 6200 ms have passed since the picture appeared, more than the 6 s
    // left of its 7 s without the gap, so it is hidden. The next 1100 ms cover the gap.
    Frame(600);
    EXPECT_FALSE(Image("Right")->IsVisible());
    Frame(1100);
    EXPECT_EQ(Page().GetSlideNumber(), 2);
    EXPECT_TRUE(Image("Left")->IsVisible());
    EXPECT_EQ(Image("Left")->GetLocation().x, 0);
    // Eleven frames, each a little longer than a picture's 7 s, lead from picture 2 to the
    // thirteenth. That is number 1 again, and since twelve is even it falls on the right as
    // before.
    for (int picture = 3; picture <= 13; ++picture)
        Frame(7100);
    EXPECT_EQ(Page().GetSlideNumber(), 1);
    EXPECT_TRUE(Image("Right")->IsVisible());
}

TEST_F(CreditsTest, NextReturnsToThePagesItOpenedOver)
{
    // Counted with the credits open, so closing them must take exactly one page off the stack.
    const size_t depth = ui->GetPageStackDepth();
    ASSERT_TRUE(Click("Credits.FrontendBasic.NextButton"));
    EXPECT_EQ(ui->GetPageStackDepth(), depth - 1);
    EXPECT_FALSE(static_cast<UIPage*>(ui->FindObject("Credits", UITypePage))->IsVisible());
    EXPECT_TRUE(static_cast<UIPage*>(ui->FindObject("selectempireoffline", UITypePage))->IsVisible());
}

} // namespace
