// The on-demand pane base as the HUD opens, re-shows, closes and deletes panes on live game objects.
#include "vlclient/terminals/HUDObjectPane.h"

#include "PaneHarness.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A pane that watches its object and writes what happens to it, down to what its destructor finds.
class WatchingPane : public HUDObjectPane {
public:
    WatchingPane(Journal& journal, int32_t paneKind, GameObject* paneObject, bool opens)
        : HUDObjectPane(paneKind, paneObject), mJournal(journal), mOpens(opens)
    {
    }
    ~WatchingPane() override
    {
        mJournal.push_back(std::string("delete ") + std::to_string(kind) + (object ? " object" : " none") +
                           (closedByServer ? " server" : ""));
    }
    bool Open(const UIPoint& position) override
    {
        mJournal.push_back("open " + std::to_string(kind) + " at " + std::to_string(position.x) + "," +
                           std::to_string(position.y));
        const bool watching = WatchObject();
        // A page of its own under the HUD page, so that showing and hiding can be seen.
        auto* page = new UIPage;
        GetHUD()->GetPage()->AddChild(page);
        Attach(page);
        return watching && mOpens;
    }
    void OnClose() override { mJournal.push_back("close " + std::to_string(kind)); }

private:
    Journal& mJournal;
    bool mOpens;
};

class HUDObjectPaneTest : public testkit::PaneHarness {
protected:
    void SetUp() override
    {
        PaneHarness::SetUp();
        makePane = [this](int32_t kind, GameObject* object) {
            return std::make_unique<WatchingPane>(journal, kind, object, opens);
        };
    }
    // The journal since the mark.
    Journal Since(size_t mark) const
    {
        return Journal(journal.begin() + static_cast<long>(mark), journal.end());
    }

    Journal journal;
    bool opens = true;
};

TEST_F(HUDObjectPaneTest, PanesOpenAtTheirPlaceAreReshownAndGiveWayToAnotherKind)
{
    GameObject* avatar = Make("order_terminal");
    ASSERT_TRUE(hud->OpenPane(avatar, HUDObjectPane::kInventory));
    HUDObjectPane* pane = hud->FindPane(avatar);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsVisible());

    pane->Hide();
    const UIPoint elsewhere{7, 9};
    ASSERT_TRUE(hud->OpenPane(avatar, HUDObjectPane::kInventory, &elsewhere));
    EXPECT_EQ(hud->FindPane(avatar), pane);
    EXPECT_TRUE(pane->IsVisible());

    // Another kind on the same object closes the open one first, as the user would.
    ASSERT_TRUE(hud->OpenPane(avatar, HUDObjectPane::kObject, &elsewhere));
    EXPECT_NE(hud->FindPane(avatar), pane);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(journal, (Journal{"open 0 at 100,100", "close 0", "open 1 at 7,9", "delete 0 object"}));
}

TEST_F(HUDObjectPaneTest, AnObjectThatGoesAwayClosesItsPaneWhichIsDeletedOnTheNextUpdate)
{
    for (const int32_t eventId : {kEventObjectDeleted, kEventDeconstructionStarted}) {
        journal.clear();
        GameObject* terminal = Make("order_terminal");
        GameObject* other = Make("order_terminal");
        ASSERT_TRUE(hud->OpenPane(terminal, HUDObjectPane::kObject));
        auto* pane = static_cast<WatchingPane*>(hud->FindPane(terminal));

        // Another object's event, or another event of the pane's object, leaves the pane alone.
        other->RaiseEvent(IntValueEvent(other, kEventDeconstructionStarted, 0));
        terminal->RaiseEvent(IntValueEvent(terminal, kEventDeconstructionStarted + 1, 0));
        EXPECT_TRUE(pane->IsVisible());
        EXPECT_EQ(pane->object, terminal);

        if (eventId == kEventObjectDeleted) {
            objects->DestroyGameObject(terminal, true);
            objects->Update();
        } else
            terminal->RaiseEvent(IntValueEvent(terminal, kEventDeconstructionStarted, 0));
        EXPECT_FALSE(pane->IsVisible()) << eventId;
        EXPECT_EQ(pane->object, nullptr);
        EXPECT_FALSE(hud->HasOpenPane());
        EXPECT_EQ(Since(0), (Journal{"open 1 at 100,100", "close 1"}));

        // The pane lives until the HUD's next update; the dead object is not touched again.
        hud->UpdateFrame(0.016f);
        EXPECT_EQ(journal.back(), "delete 1 none") << eventId;
        objects->DestroyGameObject(other, true);
    }
}

TEST_F(HUDObjectPaneTest, AServerCloseIsRecordedAndAFailedOpenLeavesNoPane)
{
    GameObject* terminal = Make("cert_terminal");
    ASSERT_TRUE(hud->OpenPane(terminal, HUDObjectPane::kObject));
    hud->ClosePane(terminal, true);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(journal.back(), "delete 1 object server");

    opens = false;
    const size_t mark = journal.size();
    EXPECT_FALSE(hud->OpenPane(terminal, HUDObjectPane::kObject));
    EXPECT_FALSE(hud->HasOpenPane());
    EXPECT_EQ(Since(mark), (Journal{"open 1 at 100,100", "delete 1 object"}));
    // The deleted pane no longer listens: the object's deletion reaches nobody.
    objects->DestroyGameObject(terminal, true);
    EXPECT_EQ(journal.size(), mark + 2);
}

TEST_F(HUDObjectPaneTest, APaneWithoutAnObjectDoesNotOpen)
{
    opens = true;
    EXPECT_FALSE(hud->OpenPane(nullptr, HUDObjectPane::kInventory));
    EXPECT_EQ(journal, (Journal{"open 0 at 100,100", "delete 0 none"}));
}

} // namespace
