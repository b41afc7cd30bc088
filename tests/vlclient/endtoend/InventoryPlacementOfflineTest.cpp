// Where the inventory opens on the shipped 1024 by 768 screen, in the running program offline: opened with
// its key it lies clear of the HUD's button bar, the radar and the chat, inside the screen above the items
// bar, and the bar's own inventory button, clicked where it shows, closes it; opened beside the training
// map's equipment terminal, both windows lie side by side on the screen, clear of each other, the radar and
// the button bar.
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "ui/core/UIWidget.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <string>
#include <vector>

namespace {

using testkit::HeadlessClient;

constexpr int32_t kScreenWidth = 1024;

std::string Describe(const UIRect& rect)
{
    return "{" + std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right) +
           "," + std::to_string(rect.bottom) + "}";
}

bool Overlap(const UIRect& a, const UIRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Shown(const char* path)
{
    const UIWidget* widget = HeadlessClient::Widget(path);
    return widget != nullptr && widget->IsVisible();
}

UIRect RectOf(const char* path)
{
    const UIWidget* widget = HeadlessClient::Widget(path);
    return widget != nullptr ? widget->GetWorldRect() : UIRect{};
}

// The windows an opened pane must leave clear: the bar whose button toggles it, the radar and the chat.
const std::vector<const char*> kKeptClear = {"hud.SoldierManagement", "hud.Radar", "hud.Chat"};

class InventoryPlacementOfflineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(testkit::OfflineMissionEntry::PrepareWaitingLesson(client));
    }

    // The pane's rectangle against the screen above the items bar and against each window it must leave
    // clear; empty when all is well.
    static std::string Faults(const char* pane, const std::vector<const char*>& clearOf)
    {
        std::string faults;
        const UIRect rect = RectOf(pane);
        const UIRect items = RectOf("hud.ActiveItems");
        if (rect.left < 0 || rect.top < 0 || rect.right > kScreenWidth || rect.bottom > items.top)
            faults += std::string(pane) + " " + Describe(rect) + " leaves the screen above the items bar " +
                      Describe(items) + "; ";
        for (const char* other : clearOf)
            if (Shown(other) && Overlap(rect, RectOf(other)))
                faults += std::string(pane) + " " + Describe(rect) + " covers " + other + " " +
                          Describe(RectOf(other)) + "; ";
        return faults;
    }

    HeadlessClient client;
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
};

TEST_F(InventoryPlacementOfflineTest, AloneItOpensClearOfTheBarWhoseButtonClosesIt)
{
    testkit::StepTrace trace({"the player's soldier stands in the world",
                              "the inventory key opens the inventory",
                              "a click on the bar's inventory button closes it"});
    std::string faults;
    uint64_t at = 0;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            const uint64_t now = client.clock.ticks;
            if (!entry.Step(now))
                return false;
            VorlaneGame* game = VorlaneGame::Get();
            if (trace.Check(trace.Next() == 1 && game != nullptr && game->IsMapLoaded() &&
                            game->GetPlayerObject() != nullptr && VorlaneUI::Get()->GetHud() != nullptr))
                at = now;
            if (trace.Next() == 2 && now >= at + 1000 && !Shown("hud.Inventory")) {
                client.TapKey(SDL_SCANCODE_I);
                at = now;
            }
            if (trace.Check(trace.Next() == 2 && Shown("hud.Inventory"))) {
                faults = Faults("hud.Inventory", kKeptClear);
                at = now;
            }
            if (trace.Next() == 3 && now >= at + 1000 && Shown("hud.Inventory")) {
                HeadlessClient::Click("hud.SoldierManagement.button_inventory");
                at = now;
            }
            return trace.Check(trace.Next() == 3 && !Shown("hud.Inventory"));
        },
        600, 50);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(faults, "");
}

TEST_F(InventoryPlacementOfflineTest, BesideTheTerminalBothOpenSideBySideOnTheScreen)
{
    testkit::StepTrace trace({"the player's soldier has stood in the world for a while",
                              "the map's equipment terminal opens beside the inventory"});
    std::string faults;
    uint64_t playerSince = 0;
    const int code = client.Run(
        "",
        [&] {
            const uint64_t now = client.clock.ticks;
            if (!entry.Step(now))
                return false;
            VorlaneGame* game = VorlaneGame::Get();
            HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
            GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
            if (player == nullptr || playerSince == 0)
                playerSince = player != nullptr ? now : 0;
            // Once the lesson has started (five seconds after the load), as a player would walk up.
            if (trace.Next() == 1 && now >= playerSince + 7000) {
                std::vector<GameObject*> terminals;
                if (GameObjectManager* objects = GameObjectManager::Instance())
                    objects->GetObjectsOfType(kGameObjectTypeOrderTerminal, terminals);
                // The player's use of the terminal opens it through the HUD as this does; the panes are
                // measured as they open (the soldier stands too far off for them to stay open).
                if (trace.Check(hud != nullptr && player != nullptr && !terminals.empty()))
                    hud->OpenTerminal(player, terminals.front());
            }
            if (trace.Check(trace.Next() == 2 && Shown("hud.EquipmentTerminal") && Shown("hud.Inventory"))) {
                faults = Faults("hud.EquipmentTerminal", kKeptClear);
                std::vector<const char*> clearOf = kKeptClear;
                clearOf.push_back("hud.EquipmentTerminal");
                faults += Faults("hud.Inventory", clearOf);
            }
            return trace.IsDone();
        },
        600, 50);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(faults, "");
}

} // namespace
