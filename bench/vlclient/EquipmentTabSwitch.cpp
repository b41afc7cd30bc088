// The equipment terminal's tab switch: the player clicks between two tabs of 150 entries each (one a row,
// each with an icon found among 300 styles under the class name alone, with the empire, or with empire and
// sex), and the pane refills its order rows. Beside it, the reference builds the same rows from the same
// entries with a cached map from icon path to style. Prints how many times the reference's time a switch
// takes.
#include "../../tests/testkit/vlclient/StubHUD.h"
#include "../../tests/testkit/vlclient/StandaloneEquipmentPane.h"
#include "../../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "game_objects/model/Avatar.h"
#include "support/BenchMain.h"
#include "support/KeepingReporter.h"
#include "support/QuietLog.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/terminals/HUDEquipment.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Two benchmarks each build their own TabStage, which makes a class database, UI markup, object
// manager, terminal, player and open pane, and sets its ready flag only if all of that worked. The
// first benchmark checks the tab boxes in turn and lets the pane do the rest. The other asks the
// terminal once for both tabs' entries, copies them, and then builds the rows itself in the timed
// loop. After both have run, main looks up their times by benchmark name for the ratio.
constexpr int kEntriesPerTab = 150;
namespace Keys = TerminalRowKeys;

const char* const kTabsPage =
    "<Page name='EquipmentTerminal' Visible='false' Size='440,470'>"
    "<Checkbox name='WeaponTab' Size='80,22'/><Checkbox name='ArmorTab' Size='80,22'/>"
    "<Checkbox name='EquipmentTab' Size='80,22'/><Checkbox name='VehicleAmmoTab' Size='80,22'/>"
    "<Checkbox name='FavoritesTab' Size='80,22'/>"
    "<Page name='OrderPage' Location='0,56' Size='440,414'><DataSource name='OrderTerminalDataSource'/>"
    "<Page name='ListPage' Size='420,300'><Listbox name='OrderTerminalListbox' Size='400,300'/></Page>"
    "<Text name='ItemInfoText' Size='420,64'/><Button name='BuyButton' Size='110,28'/></Page>"
    "<Page name='FavoritesPage' Visible='false' Size='440,414'/></Page>";

// Icon sizes of 25, 50 and 50 pixels' width in a row.
const char* const kIconSizes[] = {"67,67", "50,25", "100,50"};

std::string ClassName(char kind, int i)
{
    // The index is not padded: 'w' and 4 give w4. The letter keeps the two tabs' classes apart, as
    // both count from 0.
    return std::string(1, kind) + std::to_string(i);
}

// The styles' names: a third by class, a third with the empire, a third with empire and sex.
std::string StyleName(const std::string& className, int i)
{
    // Index 3 gives w3, index 4 gives w4_TR and index 5 gives w5_TR_M. The markup picks the icon
    // size by the same i % 3, so each kind of suffix goes with one size.
    static const char* const kSuffixes[] = {"", "_TR", "_TR_M"};
    return className + kSuffixes[i % 3];
}

// The terminal of 150 weapons and 150 medkits, its user in front of it and the pane open on the weapons.
struct TabStage {
    // An early return leaves ready false, and the benchmarks then skip with an error instead of
    // using null pointers.
    TabStage()
        : database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        // The UI log's text goes to an empty function, so writing messages out adds nothing to the
        // timed loops.
        UILog::Instance().SetWriter([](std::string_view) {});
        Define("soldier", {{"type", "avatar"}});
        Define("trmsi", {{"armortype", "standard_issue_armor"}});
        std::vector<std::pair<std::string, std::string>> offers{{"type", "order_terminal"}};
        std::string markup = "<Page name='root' Size='1024,768'><Namespace name='ItemIcons1GridHigh'>";
        // The counter runs on across both kinds, so the property names stay distinct: forsale1_w0
        // to forsale150_w149, then forsale151_e0 to forsale300_e149.
        int entry = 0;
        for (const auto& [kind, type, order] : {std::tuple{'w', "weapon", "ordertype_weapon"},
                                                std::tuple{'e', "medkit", "ordertype_equipment"}})
            for (int i = 0; i < kEntriesPerTab; ++i) {
                const std::string name = ClassName(kind, i);
                // The weapons tab lists weapons by their certification's group, under its heading.
                Define(name,
                       {{"type", type}, {"certification", kind == 'w' ? "standard_assault" : "Medical"}});
                offers.emplace_back("forsale" + std::to_string(++entry) + "_" + name, order);
                // Entry w4, for example, gets the style w4_TR with the source rectangle 0,0,50,25.
                markup += "<ImageStyle name='" + StyleName(name, i) +
                          "'><ImageFrame><ImageFragment SourceRect='0,0," + kIconSizes[i % 3] +
                          "'/></ImageFrame></ImageStyle>";
            }
        // The terminal's class can be defined only here, once the loop has gathered all 300
        // offers, and before the manager creates an object of it.
        Define("order", offers);
        markup += std::string("</Namespace><Page name='hud' Size='1024,768'>") + kTabsPage + "</Page></Page>";

        UILoader loader;
        if (!loader.LoadFromBuffer(markup, tops, false) || tops.empty())
            return;
        hudPage = static_cast<UIPage*>(tops.front()->GetObjectFromPath("hud", UITypePage));
        manager = std::make_unique<ClientGameObjectManager>();
        host.engine.recording = false;
        // The host gets a bare pointer; the stage keeps ownership and frees the manager in its
        // destructor.
        host.manager = manager.get();
        manager->SetDefinitionSets(database.get(), database.get());
        if (hudPage == nullptr || !manager->Initialize())
            return;
        terminal = manager->CreateGameObject(InternedName("order"), 40, 0);
        player = static_cast<Avatar*>(manager->CreateGameObject(InternedName("soldier"), 20, 0));
        if (terminal == nullptr || player == nullptr)
            return;
        player->SetEmpire(0);
        player->SetSex(Avatar::kSexMale);
        player->SetArmorType(5, 0);
        // These two certifications are the ones the loop gave to the weapons and the medkits, so
        // the player holds what both tabs' entries name.
        player->AddCertification(InternedName("standard_assault"));
        player->AddCertification(InternedName("Medical"));
        hud->CreateWindows(hudPage);
        pane =
            std::make_unique<testkit::StandaloneEquipmentPane>(*hud, terminal, comm, player, manager.get());
        // The rows are asked for only if Open succeeded, as && stops at the first failure.
        ready = pane->Open({0, 0}) && pane->GetOrderRows() != nullptr;
        // The order fixes the indices: tabs[0] is weapons and tabs[1] equipment, and the reference
        // fills its lists the same way. The path is chosen by tab == 0, which relies on
        // kTabWeapons being 0.
        for (int tab : {HUDEquipment::kTabWeapons, HUDEquipment::kTabEquipment})
            tabs.push_back(static_cast<UICheckbox*>(hudPage->GetObjectFromPath(
                tab == 0 ? "EquipmentTerminal.WeaponTab" : "EquipmentTerminal.EquipmentTab",
                UITypeCheckbox)));
        ready = ready && tabs[0] != nullptr && tabs[1] != nullptr;
    }
    ~TabStage()
    {
        // The pane was built on the HUD, the terminal, the player and the manager, so it goes
        // first. The HUD works on a page inside tops, so the UI objects are released only after it
        // is gone.
        pane.reset();
        hud.reset();
        manager.reset();
        UILoader::ReleaseUnreferenced(tops);
    }

    void Define(const std::string& name, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        testkit::DefineClass(*database, name, properties);
    }

    // Declared first, so it is constructed before the other members and destroyed after them, and
    // covers the whole set-up and tear-down.
    bench_support::QuietLog quiet;
    std::unique_ptr<ResourceDatabase> database;
    testkit::FakeClientObjectHost host;
    std::unique_ptr<ClientGameObjectManager> manager;
    UIObjectList tops;
    UIPage* hudPage = nullptr;
    std::unique_ptr<testkit::StubHUD> hud = std::make_unique<testkit::StubHUD>();
    VlComm comm;
    // The manager creates the terminal and the player; the stage only points at them, and the
    // pointers are of no use once the manager is reset.
    GameObject* terminal = nullptr;
    Avatar* player = nullptr;
    std::unique_ptr<testkit::StandaloneEquipmentPane> pane;
    std::vector<UICheckbox*> tabs;
    bool ready = false;
};

// A click on the other tab's box each pass.
void BM_EquipmentTabSwitch(benchmark::State& state)
{
    TabStage stage;
    if (!stage.ready) {
        state.SkipWithError("the pane did not open");
        return;
    }
    // The pane opens on the weapons, so the first click has to go to index 1. The XOR then flips
    // between 1 and 0, so that no pass clicks the tab already showing.
    size_t next = 1;
    for (auto _ : state) {
        stage.tabs[next]->SetChecked(true);
        next ^= 1;
    }
    // A tab may hold heading rows besides its 150 entries, so the check is for too few rows and
    // not for an exact count.
    if (stage.pane->GetOrderRows()->GetChildCount() < kEntriesPerTab)
        state.SkipWithError("the tab does not show its entries");
}
BENCHMARK(BM_EquipmentTabSwitch)->Unit(benchmark::kMicrosecond);

// The same rows of the same entries, with each icon's style found in a map of the paths made once.
void BM_EquipmentTabReference(benchmark::State& state)
{
    TabStage stage;
    if (!stage.ready) {
        state.SkipWithError("the pane did not open");
        return;
    }
    ClientOrderTerminal& terminal = *stage.pane->GetTerminalClient();
    // Copies: the terminal's heading entries last only until its next list.
    std::vector<std::vector<CatalogueItem>> lists;
    for (int tab : {HUDEquipment::kTabWeapons, HUDEquipment::kTabEquipment}) {
        // The tab has to be set before Populate, which makes the list that GetShownItems then
        // hands out.
        terminal.SetPageOrMode(tab);
        terminal.Populate(terminal.GetUser());
        lists.emplace_back();
        for (const CatalogueItem* entry : terminal.GetShownItems())
            lists.back().push_back(*entry);
    }
    // Keys are full paths such as /ItemIcons1GridHigh.w4_TR, the same form the loop below looks
    // up. The map is filled before timing starts, so only lookups are measured.
    std::unordered_map<std::string, const UIImageStyle*> styles;
    auto* icons = static_cast<UIBaseObject*>(stage.tops.front()->GetObjectFromPath("ItemIcons1GridHigh", 0));
    UIObjectList children;
    icons->GetChildren(children);
    for (UIBaseObject* style : children)
        styles.emplace("/ItemIcons1GridHigh." + style->GetName(), static_cast<const UIImageStyle*>(style));
    UIDataSource rows;
    auto set = [](UIData& row, std::string_view key, std::string_view value) {
        row.SetProperty(key, UIString(value.begin(), value.end()));
    };
    size_t next = 1;
    for (auto _ : state) {
        // Clearing at the start of a pass puts the discarding of the old rows into the measured
        // time, and leaves the last pass's rows in place for the count after the loop.
        rows.Clear();
        for (const CatalogueItem& item : lists[next]) {
            const CatalogueItem* entry = &item;
            const std::string name = entry->className.Text();
            auto* row = new UIData;
            row->SetName(name);
            row->SetProperty(Keys::kInternationalize, entry->displayText);
            // A heading gets its text and flags but no colour, certification or icon. It must be
            // added before the continue, which skips the AddChild at the end.
            if (entry->heading) {
                set(*row, Keys::kIsHeading, "true");
                set(*row, Keys::kIsItem, "false");
                set(*row, Keys::kIsSubitem, "false");
                rows.AddChild(row);
                continue;
            }
            set(*row, Keys::kIsHeading, "false");
            set(*row, Keys::kIsItem, "true");
            set(*row, Keys::kIsSubitem, "false");
            set(*row, Keys::kColor, entry->disabled ? Keys::kUnavailableColor : Keys::kActionableColor);
            set(*row, Keys::kCertification, entry->requiredCertification.Text());
            // The most specific name is tried first: w5 is found at the first lookup, w4 at the
            // second and w3 at the third, which makes 300 lookups for 150 entries. All three
            // strings are built before the first lookup.
            for (const std::string& path :
                 {"/ItemIcons1GridHigh." + name + "_TR_M", "/ItemIcons1GridHigh." + name + "_TR",
                  "/ItemIcons1GridHigh." + name}) {
                const auto found = styles.find(path);
                if (found == styles.end())
                    continue;
                const UIPoint size = found->second->GetSize();
                // The width also places the icon at the right edge: a width of 25 gives item1.x =
                // 400 - 5 - 25 = 370, where 400 is the listbox's width in the markup.
                const int32_t width = HUDEquipment::IconWidth(size.x, size.y);
                set(*row, "item1.w", std::to_string(width));
                set(*row, "item1.icon", path);
                set(*row, "item1.name", name);
                set(*row, "HasItem1", "true");
                set(*row, "item1.x", std::to_string(400 - 5 - width));
                // Stops at the first match, so a less specific style cannot overwrite it. An entry
                // without a style still gets its row, only without the item1 properties.
                break;
            }
            rows.AddChild(row);
        }
        next ^= 1;
    }
    if (rows.GetChildCount() < kEntriesPerTab)
        state.SkipWithError("the reference lost rows");
}
BENCHMARK(BM_EquipmentTabReference)->Unit(benchmark::kMicrosecond);


} // namespace

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    // The reporter has to outlive the run, as the ratio is worked out from the results it kept.
    // The names passed to PrintRatio are plain strings and must follow any renaming of the
    // benchmark functions.
    KeepingReporter reporter;
    const int status = bench_support::Run(reporter);
    reporter.PrintRatio("tab switch over " + std::to_string(kEntriesPerTab) + " entries",
                        "BM_EquipmentTabSwitch", "BM_EquipmentTabReference",
                        "the time of the same rows built by hand");
    return status;
}
