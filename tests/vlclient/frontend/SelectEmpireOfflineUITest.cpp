// The offline empire page from the shipped markup: logos in an order drawn from the time, the choice kept in
// the offline training state, a double-click going on to the missions, and the credits over the page.
#include "platform/sys/Rand.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIPage.h"
#include "utils/Timer.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <gtest/gtest.h>

#include <string>

using testkit::FrontEndHarness;

namespace {

class SelectEmpireOfflineTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(engine.directory.Path()));
        Start();
    }
    void TearDown() override
    {
        ui.reset();
        OfflineTraining::Destroy();
        platform::ChangeDirectory(m_start);
        FrontEndHarness::TearDown();
    }
    SelectEmpireOfflineUI& Page() const { return *frontEndParts.offlineEmpirePage; }
    std::string Logo(int empire) const
    {
        static constexpr const char* kTags[3] = {"TR", "NC", "VS"};
        return std::string("selectempireoffline.Logos.") + kTags[empire] + ".Button";
    }
    std::string ActivePage() const
    {
        std::string name;
        ui->GetActivePageName(name);
        return name;
    }

private:
    std::string m_start;
};

TEST_F(SelectEmpireOfflineTest, TheLogoOrderIsDrawnFromTheTimeAndFollowsTheArrangement)
{
    for (uint32_t at : {1000u, 123457u, 99999991u}) {
        clock.ticks = at;
        Frame(0);
        ui->FindPopup("Loading");
        ui->FindPopup("selectempireoffline");
        uint32_t state = Timer::Instance()->GetMilliseconds();
        int32_t values[3];
        for (int32_t& value : values)
            value = platform::NextRand(state) % 100;
        EmpireCarousel expected;
        expected.ArrangeByPopulation(values[0], values[1], values[2]);
        for (int e = 0; e < 3; ++e) {
            EXPECT_EQ(Page().GetOrderValues()[e], values[e]) << at;
            EXPECT_EQ(Page().GetCarousel().GetPosition(e), expected.GetPosition(e)) << at;
        }
    }
}

TEST_F(SelectEmpireOfflineTest, ADoubleClickedLogoIsKeptAndGoesStraightToTheMissions)
{
    ui->FindPopup("selectempireoffline");
    Frame(1000);
    const int front = Page().GetCarousel().EmpireAt(EmpireCarousel::kFront);
    ASSERT_GE(front, 0);
    ASSERT_TRUE(DoubleClick(Logo(front)));
    EXPECT_EQ(ActivePage(), "selectmissionoffline");
    ASSERT_NE(OfflineTraining::Get(), nullptr);
    EXPECT_EQ(OfflineTraining::Get()->empire, front);

    // A single click chooses, Credits opens over the page and keeps it to come back to.
    ui->FindPopup("selectempireoffline");
    Frame(1000);
    // A logo at the back that is not the chosen one (pressing that one again would clear the choice).
    int other = Page().GetCarousel().EmpireAt(EmpireCarousel::kBackLeft);
    if (other == front)
        other = Page().GetCarousel().EmpireAt(EmpireCarousel::kBackRight);
    ASSERT_TRUE(Click(Logo(other)));
    EXPECT_EQ(OfflineTraining::Get()->empire, other);
    const size_t depth = ui->GetPageStackDepth();
    Frame(1000);
    ASSERT_TRUE(Click("selectempireoffline.FrontendBasic.CreditsButton"));
    EXPECT_EQ(ui->GetPageStackDepth(), depth + 1);
    EXPECT_TRUE(static_cast<UIPage*>(ui->FindObject("Credits", UITypePage))->IsVisible());
}

} // namespace
