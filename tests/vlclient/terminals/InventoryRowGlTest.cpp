// An avatar's inventory row drawn by a grid through the engine-backed screen canvas onto the OpenGL device
// and read back: a two-by-three item covers its extent from its cell.
#include "vlclient/terminals/InventoryDataSource.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/model/Avatar.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Puts a rifle into an avatar's backpack, turns it into a data row, lets the markup's grid draw
// that row and samples the pixels. The path runs from the row's location and extent through the
// grid's cells to the template the row names, so a mismatch along it shows as a red block of the
// wrong place or size. The device pointer, root page and rows are set up in that order and
// released in reverse before the pixels are compared.
constexpr uint32_t kNavy = 0x000080, kRed = 0xFF0000;

// A backpack grid of 8-pixel cells over the inventory rows, with the red template of a two-wide, three-high
// item.
constexpr const char* kPageMarkup =
    "<Page name='Screen' Size='64,64' BackgroundColor='#000080' BackgroundOpacity='1'>"
    "<DataSourceContainer name='DataSources'><DataSource name='Inventory'/></DataSourceContainer>"
    "<Namespace name='Icons'><Template name='3x2' Size='16,24'>"
    "<Page name='Item' Size='16,24' BackgroundColor='#FF0000' BackgroundOpacity='1'/></Template></Namespace>"
    "<Grid name='Backpack' Size='64,64' CellCount='8,8' CellSize='8,8' DataSource='/DataSources.Inventory'/>"
    "</Page>";

TEST(InventoryRowGlTest, ATwoByThreeItemCoversItsCellsFromItsLocation)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    testkit::DefinitionsFixture definitions;
    testkit::ObjectBuilder::DefineSoldier(definitions, "trmdef");
    definitions.Define("rifle").Set("type", "inventoryobject").Set("icon_width", "2").Set("icon_height", "3");
    testkit::TestObjectManager objects(definitions.Database());
    testkit::ObjectBuilder build(objects);
    {
        // The engine and the pipeline live in this inner block, so they are gone before the
        // device, the definitions and the objects declared outside it.
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(testkit::kSize));
        engine->SetScreenHeight(float(testkit::kSize));
        RenderCore::Get()->SetDevice(device.get());
        testkit::UiNullMaterials materials;
        testkit::GlScreenPipeline pipeline(*device);

        UILoader loader;
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(kPageMarkup, tops, false));
        auto* page = dynamic_cast<UIPage*>(tops.front());
        ASSERT_NE(page, nullptr);
        UIManager& manager = UIManager::Instance();
        manager.SetRootPage(page);
        auto* inventory =
            static_cast<UIDataSource*>(page->GetObjectFromPath("DataSources.Inventory", UITypeDataSource));
        ASSERT_NE(inventory, nullptr);

        // Backpack slot 25 of a nine-wide grid from slot 6 is the cell (1, 2).
        Avatar* avatar = build.Soldier({.className = "trmdef"});
        ASSERT_NE(avatar, nullptr);
        // Slot 25 is cell 25 - 6 = 19, so column 19 % 9 = 1 and row 19 / 9 = 2. The drawn grid is
        // eight columns wide, but the location is worked out from the nine-wide backpack.
        ASSERT_NE(build.Carry(avatar, "rifle", 25), nullptr);
        auto rows = std::make_unique<InventoryDataSource>(inventory, nullptr, nullptr);
        rows->SetAvatar(avatar);
        ASSERT_EQ(inventory->GetChildCount(), 1);

        const testkit::Run run = testkit::DrawUIFrame(*device, testkit::kSize, testkit::kSize);
        // The rows write into a source inside the page, so they go before the page stops being the
        // root, and the device pointer is cleared before the device is destroyed. The picture is
        // already held in run.
        rows.reset();
        manager.SetRootPage(nullptr);
        RenderCore::Get()->SetDevice(nullptr);

        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize);
        // Columns 1 and 2, rows 2 to 4: pixels 8..23 across, 16..39 down.
        const struct {
            uint32_t x, y, colour;
        } samples[] = {
            {8, 16, kRed},  {23, 16, kRed},  {8, 39, kRed},  {23, 39, kRed}, {0, 0, kNavy},
            {7, 16, kNavy}, {24, 16, kNavy}, {8, 15, kNavy}, {8, 40, kNavy}, {63, 63, kNavy},
        };
        // The red samples are the item's four corners: 8 + 2 * 8 - 1 = 23 across and 16 + 3 * 8 -
        // 1 = 39 down. The navy ones at 7, 24, 15 and 40 lie one pixel outside each edge, so an
        // error of a single pixel fails.
        for (const auto& s : samples)
            EXPECT_TRUE(testkit::Near(run.At(s.x, s.y), s.colour))
                << s.x << "," << s.y << ": " << std::hex << run.At(s.x, s.y);
    }
}

} // namespace
