// The customer-service window on the shipped "CSManagement" page: when it asks for the categories and the
// appeal list, the rows the server's appeals make, and cancelling one, with the messages read back with the
// message classes and a clock moved by the test.
#include "ItemPaneHarness.h"

#include "messages/ServiceMessages.h"
#include "ui/core/UIData.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIListbox.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUDCSNewRequest.h"
#include "vlclient/terminals/HUDCSManagement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TestCSManagement final : public HUDCSManagement {
public:
    explicit TestCSManagement(VlComm& comm) : mComm(comm) {}

protected:
    VlComm* GetComm() override { return &mComm; }

private:
    VlComm& mComm;
};

class HUDCSManagementTest : public terminalstest::ItemPaneHarness {
protected:
    void SetUp() override
    {
        paneClasses = [this](HUDClasses& classes) {
            classes.csManagement = [this](HUD&) {
                auto made = std::make_unique<TestCSManagement>(comm);
                window = made.get();
                return made;
            };
            classes.csNewRequest = [](HUD&) { return std::make_unique<HUDCSNewRequest>(); };
        };
        ItemPaneHarness::SetUp();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->GetPage(), nullptr);
        comm.sent.clear();
    }
    // The harness's clock moves on by the time.
    void Wait(uint32_t milliseconds)
    {
        clock.ticks += milliseconds;
        Timer::Instance()->Update();
    }
    void ShowAgain()
    {
        window->Hide();
        hud->ShowCSManagement();
    }
    // Kind and id of every customer-service message sent; forgotten.
    std::vector<std::string> Requests()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            std::unique_ptr<CSAssistMessage> message = comm.Unpacked<CSAssistMessage>(i);
            EXPECT_TRUE(comm.sent[i].reliable);
            lines.push_back(message != nullptr ? std::to_string(message->GetRequestType()) + " " +
                                                     std::to_string(message->GetId())
                                               : "other");
        }
        comm.sent.clear();
        return lines;
    }
    void Receive(int32_t kind, int32_t id, std::u16string text = u"")
    {
        CSAssistMessage message(kind, id, std::move(text), 0, 0);
        window->HandleAppealMessage(message);
    }
    UIButton* Button(const char* name) { return Find<UIButton>(std::string("CSManagement.") + name); }
    UIListbox* Appeals() { return Find<UIListbox>("CSManagement.AppealsListbox"); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (UIData* row : Appeals()->GetDataSource()->GetItems()) {
            UIString id;
            UIString name;
            row->GetProperty("ID", id);
            row->GetProperty("Name", name);
            rows.push_back(hudtest::Narrow(id) + " " + hudtest::Narrow(name));
        }
        return rows;
    }

    TestCSManagement* window = nullptr;
};

TEST_F(HUDCSManagementTest, ShowingAsksForTheCategoriesOnceAndTheListAtMostEveryFiveMinutes)
{
    // Early after start-up the list is still asked for the first time.
    Wait(1000);
    hud->ShowCSManagement();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1 0", "2 0"}));
    Wait(HUDCSManagement::kListInterval);
    ShowAgain();
    EXPECT_TRUE(Requests().empty());
    Wait(1);
    ShowAgain();
    EXPECT_EQ(Requests(), std::vector<std::string>{"2 0"});
    // The category text, read after the request, asks nothing more.
    EXPECT_TRUE(window->GetCategoryText().empty());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(HUDCSManagementTest, ReadingTheCategoriesFirstAsksForThemAndTheirArrivalFillsTheRequestForm)
{
    EXPECT_TRUE(window->GetCategoryText().empty());
    EXPECT_EQ(Requests(), std::vector<std::string>{"1 0"});
    Receive(HUDCSManagement::kCategories, 0,
            u"<csa:categories><csa:category name='Stuck' id='30'>"
            u"<csa:subCategory name='Terrain' id='31'/></csa:category></csa:categories>");
    UIDataSource* categories = Find<UIDropdownbox>("CSNewRequest.Category0")->GetDataSource();
    ASSERT_NE(categories, nullptr);
    ASSERT_EQ(categories->GetItems().size(), 1u);
    EXPECT_EQ(categories->GetItems()[0]->id, 30);
    hud->ShowCSManagement();
    EXPECT_EQ(Requests(), std::vector<std::string>{"2 0"});
}

TEST_F(HUDCSManagementTest, AppealsAreListedAndCancelledOneAtATime)
{
    hud->ShowCSManagement();
    Requests();
    Receive(HUDCSManagement::kAppeal, 7, u"Stuck in a wall");
    Receive(HUDCSManagement::kAppeal, 9, u"Lost my rifle");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"7 Stuck in a wall", "9 Lost my rifle"}));
    // An appeal added does not by itself allow viewing or cancelling.
    EXPECT_FALSE(Button("CancelAppeal")->IsEnabled());
    EXPECT_FALSE(Button("ViewAppeal")->IsEnabled());

    Appeals()->SetSelectedIndex(1);
    EXPECT_TRUE(Button("CancelAppeal")->IsEnabled());
    EXPECT_TRUE(Button("ViewAppeal")->IsEnabled());
    // Viewing sends nothing.
    ClickMiddle(Button("ViewAppeal"));
    EXPECT_TRUE(Requests().empty());
    ClickMiddle(Button("CancelAppeal"));
    EXPECT_EQ(Requests(), std::vector<std::string>{"4 9"});
    EXPECT_TRUE(window->IsCancelPending());

    // While the cancel is pending another selection enables nothing, and nothing more is sent.
    Appeals()->SetSelectedIndex(0);
    EXPECT_FALSE(Button("CancelAppeal")->IsEnabled());
    EXPECT_FALSE(Button("ViewAppeal")->IsEnabled());
    window->OnButtonPressed(Button("CancelAppeal"));
    EXPECT_TRUE(Requests().empty());

    // The server's kind 5 answers without a row change; kind 4 removes the row. Both end the pending cancel.
    for (int32_t kind : {HUDCSManagement::kCancelAnswer, HUDCSManagement::kCancel}) {
        SCOPED_TRACE(kind);
        window->OnButtonPressed(Button("CancelAppeal"));
        Requests();
        Receive(kind, 9);
        EXPECT_FALSE(window->IsCancelPending());
        EXPECT_TRUE(Button("CancelAppeal")->IsEnabled());
    }
    EXPECT_EQ(Rows(), std::vector<std::string>{"7 Stuck in a wall"});
    // An unknown id changes no row.
    Receive(HUDCSManagement::kCancel, 99);
    EXPECT_EQ(Rows(), std::vector<std::string>{"7 Stuck in a wall"});

    ClickMiddle(Button("CloseButton"));
    EXPECT_FALSE(window->IsVisible());
}

} // namespace
