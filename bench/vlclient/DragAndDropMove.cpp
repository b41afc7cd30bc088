// A drag move over the inventory's 10 x 10 backpack grid on the shipped HUD markup (the picture follows the
// pointer, the drop status is worked out and the cells under a 2 x 2 item are coloured again), beside the
// reference of setting the same rectangles directly; both report heap allocations per move.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "support/AllocationCounter.h"
#include "support/ShippedUIStage.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIGrid.h"
#include "utils/DatabaseManager.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/hud/DragAndDropServices.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/InventoryDataSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCell = 32;
constexpr int32_t kColumns = 10;

// The objects of the bench, offline and silent, with the UI manager's pointer.
class BenchServices final : public DragAndDropServices {
public:
    VlComm* GetVlComm() override { return nullptr; }
    GameObject* GetControlledObject() override { return player; }
    GameObjectServices* GetObjectServices() override { return objects; }
    void PlaySound(const char*) override {}

    GameObject* player = nullptr;
    GameObjectServices* objects = nullptr;
};

// Observation through the bench's manager; its objects keep no key maps.
class ManagerServices final : public GameObjectManagerServices {
public:
    using GameObjectManagerServices::GameObjectManagerServices;
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
};

// The HUD with the drag-and-drop manager alone, on the shipped markup.
class DragParts final : public testkit::FakeVorlaneUIParts {
public:
    explicit DragParts(BenchServices*& services) : m_services(services) {}
    FileSource* GetFileSource() override { return DatabaseManager::Instance(); }
    std::unique_ptr<HUD> CreateHud() override
    {
        HUDClasses classes;
        classes.dragAndDrop = [this](HUD& hud) {
            auto services = std::make_unique<BenchServices>();
            services->objects = objects;
            m_services = services.get();
            auto made = std::make_unique<HUDDragAndDropManager>(hud, std::move(services));
            drag = made.get();
            return made;
        };
        auto made = std::make_unique<HUD>(std::move(classes));
        hud = made.get();
        return made;
    }
    // The game's objects, made before the HUD so that it follows the controlled object.
    GameObjectServices* objects = nullptr;
    HUD* hud = nullptr;
    HUDDragAndDropManager* drag = nullptr;

private:
    BenchServices*& m_services;
};

// An engine, a fake clock and the UI controller on the shipped markup in a scratch folder, with a soldier
// whose 10 x 10 backpack shows in a grid of the inventory page, four items in it and a 2 x 2 rifle in hand.
class DragRig {
public:
    DragRig() : parts(services)
    {
        m_definitions.Define("soldier").Set("type", "avatar");
        m_definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "10")
            .Set("inventory_y_dim", "10");
        m_definitions.Define("rifle")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "2");
        m_definitions.Define("ammo").Set("type", "inventoryobject").Set("stack_size_max", "50");
        objects = std::make_unique<testkit::TestObjectManager>(m_definitions.Database(), true);
        objectServices = std::make_unique<ManagerServices>(*objects);
        parts.objects = objectServices.get();

        ui = std::make_unique<VorlaneUI>(false, parts);
        ui->FindPopup("hud");
        if (parts.hud == nullptr || parts.drag == nullptr || services == nullptr || !AddBackpack())
            return;
        auto* soldier = static_cast<Avatar*>(objects->Create("soldier", 20));
        soldier->SetEmpire(0);
        soldier->SetSex(Avatar::kSexMale);
        soldier->SetArmorType(Avatar::kArmorLite, 0);
        services->player = soldier;
        objects->NotifyEventObservers(ControlledObjectChangedEvent(soldier, nullptr));
        rows.emplace(source, nullptr, nullptr);
        rows->SetAvatar(soldier);
        parts.drag->Setup();
        for (uint32_t slot : {6u, 30u, 52u, 77u}) {
            GameObject* ammo = objects->Create("ammo", static_cast<uint16_t>(100 + slot));
            soldier->AddChild(ammo, slot);
        }
        GameObject* rifle = objects->Create("rifle", 99);
        soldier->AddChild(rifle, 90);
        parts.drag->StartDrag(rifle);
        parts.drag->SetTarget(soldier);
        player = soldier;
        drag = parts.drag;
    }
    ~DragRig()
    {
        ui.reset();
        rows.reset();
        objectServices.reset();
        objects.reset();
    }

    // The pointer over the cell of the move (the grid's cells in turn, the item kept inside).
    UIPoint MovePointer(int64_t move)
    {
        const int32_t column = static_cast<int32_t>(move % (kColumns - 1));
        const int32_t row = static_cast<int32_t>(move / kColumns % (kColumns - 1));
        const UIPoint at = grid->GetWorldLocation();
        UIManager::Instance().SetMouseLocation(
            {at.x + column * kCell + kCell / 2, at.y + row * kCell + kCell / 2});
        return {column, row};
    }

    bench_support::ShippedUIStage stage{"vl_bench_draganddrop"};
    BenchServices* services = nullptr;
    DragParts parts;
    std::unique_ptr<VorlaneUI> ui;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::unique_ptr<ManagerServices> objectServices;
    std::optional<InventoryDataSource> rows;
    UIDataSource* source = nullptr;
    UIGrid* grid = nullptr;
    GameObject* player = nullptr;
    HUDDragAndDropManager* drag = nullptr;

private:
    // The inventory pane's backpack grid, which the pane ships, added under the HUD page's inventory page.
    bool AddBackpack()
    {
        auto* inventory =
            static_cast<UIPage*>(parts.hud->GetPage()->GetObjectFromPath("Inventory", UITypePage));
        if (inventory == nullptr)
            return false;
        inventory->SetLocation({100, 60});
        inventory->SetSize({400, 400});
        inventory->SetVisible(true);
        // The shipped armour page gives way to the bench's own, or the manager would find its grid first.
        if (auto* shipped = inventory->GetObjectFromPath("SoldierStandardArmor", UITypePage))
            inventory->RemoveChild(shipped);
        auto* armor = new UIPage;
        armor->SetName("SoldierStandardArmor");
        armor->SetSize({400, 400});
        inventory->AddChild(armor);
        source = new UIDataSource;
        grid = new UIGrid;
        grid->SetName("backpack");
        grid->SetLocation({10, 20});
        grid->SetSize({kColumns * kCell, kColumns * kCell});
        grid->SetCellCount({kColumns, kColumns});
        grid->SetCellSize({kCell, kCell});
        grid->SetDataSource(source);
        armor->AddChild(grid);
        return true;
    }

    testkit::DefinitionsFixture m_definitions;
};

void ReportAllocations(benchmark::State& state, long before)
{
    state.counters["allocations_per_move"] =
        benchmark::Counter(static_cast<double>(bench_support::AllocationCount() - before) /
                           static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
}

// The manager's pointer move: the picture follows, the highlights are recycled, the status and the cells
// worked out again.
void BM_DragMoveOverBackpack(benchmark::State& state)
{
    DragRig rig;
    if (rig.drag == nullptr) {
        state.SkipWithError("the HUD or its backpack grid did not come up");
        return;
    }
    // A move without a drag picture returns at once: the drag must be live, its picture drawn from the
    // rifle's item widgets in the grid.
    UIData* rifleRow = rig.source->FindDataById(99);
    const char* dead = !rig.drag->IsDragging()                         ? "nothing is dragged"
                       : rifleRow == nullptr                           ? "the rifle has no row"
                       : rig.grid->GetItemWidgets(rifleRow) == nullptr ? "the rifle's row has no widgets"
                       : rig.drag->GetDragVisual() == nullptr          ? "no drag picture"
                                                                       : nullptr;
    if (dead != nullptr) {
        state.SkipWithError((std::string("the drag is not live: ") + dead).c_str());
        return;
    }
    UIMessage move;
    move.type = UIMessageMouseMove;
    int64_t moves = 0;
    auto step = [&] {
        const UIPoint cell = rig.MovePointer(moves++);
        rig.drag->SetTargetSlot(6 + cell.y * kColumns + cell.x);
        rig.drag->OnMessage(rig.parts.hud->GetPage(), move);
    };
    step();
    // The picture follows the pointer: a move that does not move it measures nothing.
    const UIPoint placed = rig.drag->GetDragVisual()->GetLocation();
    step();
    if (rig.drag->GetDragVisual() == nullptr || rig.drag->GetDragVisual()->GetLocation() == placed) {
        state.SkipWithError("the drag picture does not follow the pointer");
        return;
    }
    const long before = bench_support::AllocationCount();
    for (auto _ : state)
        step();
    ReportAllocations(state, before);
    state.counters["highlight_pages"] = static_cast<double>(rig.drag->GetHighlightPagesMade());
}
BENCHMARK(BM_DragMoveOverBackpack)->Unit(benchmark::kMicrosecond);

// The reference: four cell rectangles and the picture placed and coloured directly.
void BM_SetRectanglesDirectly(benchmark::State& state)
{
    DragRig rig;
    if (rig.drag == nullptr || rig.grid == nullptr) {
        state.SkipWithError("the HUD or its backpack grid did not come up");
        return;
    }
    auto* page = static_cast<UIPage*>(rig.grid->GetParent());
    std::vector<UIPage*> cells;
    for (int i = 0; i < 4; ++i) {
        auto* cell = new UIPage;
        cell->SetOpacity(0.6f);
        cell->SetGetsInput(false);
        page->AddChild(cell);
        cells.push_back(cell);
    }
    auto* picture = new UIPage;
    picture->SetGetsInput(false);
    rig.parts.hud->GetPage()->AddChild(picture);
    int64_t moves = 0;
    auto step = [&] {
        const UIPoint cell = rig.MovePointer(moves++);
        picture->SetLocation(UIManager::Instance().GetMouseLocation());
        for (int i = 0; i < 4; ++i) {
            cells[static_cast<size_t>(i)]->SetLocation((cell.x + i % 2) * kCell + 10,
                                                       (cell.y + i / 2) * kCell + 20);
            cells[static_cast<size_t>(i)]->SetSize({kCell, kCell});
            cells[static_cast<size_t>(i)]->SetBackgroundColor(HUDDragAndDropManager::kAllowedColor);
        }
    };
    step();
    const long before = bench_support::AllocationCount();
    for (auto _ : state)
        step();
    ReportAllocations(state, before);
}
BENCHMARK(BM_SetRectanglesDirectly)->Unit(benchmark::kMicrosecond);

} // namespace
