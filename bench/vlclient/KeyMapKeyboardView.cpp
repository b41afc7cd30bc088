// The key-mapping page's keyboard view refreshed over eight full key maps (each binds three keys in four;
// a key a mode leaves free is looked for up and down the mode tree), on the shipped page's key boxes; the
// budget is 2 ms a refresh. Beside it, the reference does the same work with plain tables: for every key
// box its key's code from a name table, the action from per-mode code tables up and down the same tree,
// and the same writes to the box. Prints the refresh's time against the budget and the reference's.
#include "platform/sys/FileSystem.h"
#include "support/BenchMain.h"
#include "support/KeepingReporter.h"
#include "testkit/SourceTree.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/widgets/UICheckbox.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/KeyMapUIPage.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

const char* const kSuffixes[KeyMapCount] = {
    "_global_keymap.lst",  "_overhead_keymap.lst", "_keymap.lst",     "_soldier_keymap.lst",
    "_vehicle_keymap.lst", "_ground_keymap.lst",   "_air_keymap.lst", "_betty_keymap.lst",
};
// The mode the view is refreshed for: the Soldier mode looks up to HUD and Global.
constexpr int kMode = KeyMapSoldier;
constexpr double kBudgetMs = 2.0;

// The keys that take no modifier word, the ones the maps bind.
std::vector<std::string> PlainKeys()
{
    std::vector<std::string> keys;
    for (const auto& [name, code] : KeyMap::KeyNames())
        if (name.find("Shift") == std::string::npos && name.find("Ctrl") == std::string::npos &&
            name.find("Alt") == std::string::npos && name.find(' ') == std::string::npos)
            keys.push_back(name);
    return keys;
}

// Whether the mode binds the key: every mode leaves a different quarter of the keys free.
bool Binds(int mode, size_t key)
{
    return (key + size_t(mode)) % 4 != 0;
}

// Eight default key-map scripts in a folder of their own, loaded into the key-map manager, and the shipped
// key-mapping page attached to a page handler with its working maps; the Soldier mode selected.
class Fixture {
public:
    bool Make(benchmark::State& state)
    {
        char pattern[] = "/tmp/keyviewbenchXXXXXX";
        const char* dir = mkdtemp(pattern);
        if (dir == nullptr) {
            state.SkipWithError("no temporary directory");
            return false;
        }
        m_dir = dir;
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(m_dir);
        const std::vector<std::string> keys = PlainKeys();
        for (int mode = 0; mode < KeyMapCount; ++mode) {
            std::string script;
            for (size_t key = 0; key < keys.size(); ++key) {
                if (!Binds(mode, key))
                    continue;
                std::string action;
                KeyMap::GetActionName(int((key * 7 + size_t(mode)) % KeyMap::kActionCount), action);
                script += "km_addbinding \"" + keys[key] + "\" \"" + action + "\"\n";
            }
            m_files.push_back(m_dir + "/default" + kSuffixes[mode]);
            std::ofstream(m_files.back()) << script;
        }
        if (!KeyMapManager::Instance()->ReloadKeymaps()) {
            state.SkipWithError("the key maps do not load");
            return false;
        }

        std::ifstream in(testkit::DataDir() + "/startup/options.ui", std::ios::binary);
        const std::string markup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        UILoader loader;
        if (markup.empty() || !loader.LoadFromBuffer(markup, m_tops, false) || m_tops.empty()) {
            state.SkipWithError("options.ui does not load");
            return false;
        }
        for (UIBaseObject* top : m_tops)
            top->Attach(nullptr);
        auto* window = dynamic_cast<UIPage*>(m_tops.front());
        m_keyPage = window != nullptr
                        ? static_cast<UIPage*>(window->GetObjectFromPath("KeymapOptionsPage", UITypePage))
                        : nullptr;
        if (m_keyPage == nullptr) {
            state.SkipWithError("no key-mapping page");
            return false;
        }
        window->SetVisible(true);
        m_keyPage->SetVisible(true);
        m_page = std::make_unique<KeyMapUIPage>();
        m_page->Attach(m_keyPage);
        if (m_page->WorkingMap(kMode) == nullptr) {
            state.SkipWithError("no working maps");
            return false;
        }
        m_page->SelectMode(kMode);
        for (const char* row : {"Row1", "Row2", "Row3", "Row4", "Row5", "Row6", "Large"}) {
            auto* rowPage = static_cast<UIPage*>(m_keyPage->GetObjectFromPath(
                std::string("KeyboardPage.") + row, UITypePage));
            if (rowPage == nullptr)
                continue;
            UIObjectList children;
            rowPage->GetChildren(children);
            for (UIBaseObject* child : children)
                if (child->IsA(UITypeCheckbox))
                    m_boxes.push_back(static_cast<UICheckbox*>(child));
        }
        return true;
    }
    ~Fixture()
    {
        m_page.reset();
        for (UIBaseObject* top : m_tops)
            top->Detach(nullptr);
        KeyMapManager::Destroy();
        DatabaseManager::Destroy();
        if (!m_start.empty())
            platform::ChangeDirectory(m_start);
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        if (!m_dir.empty())
            rmdir(m_dir.c_str());
    }

    KeyMapUIPage& Page() { return *m_page; }
    const std::vector<UICheckbox*>& Boxes() const { return m_boxes; }

private:
    CommandParser m_parser;
    std::string m_dir;
    std::string m_start;
    std::vector<std::string> m_files;
    UIObjectList m_tops;
    UIPage* m_keyPage = nullptr;
    std::unique_ptr<KeyMapUIPage> m_page;
    std::vector<UICheckbox*> m_boxes;
};

void BM_KeyMapKeyboardViewRefresh(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.Make(state))
        return;
    for (auto _ : state)
        fixture.Page().RefreshKeyboardView();
}
BENCHMARK(BM_KeyMapKeyboardViewRefresh)->Unit(benchmark::kMicrosecond);

// The reference: the maps as one action table per mode, 256 codes each (-1 free), the key names as a hash
// table, the action names as strings, and the same mode tree.
void BM_KeyMapKeyboardViewTableLookups(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.Make(state))
        return;
    std::array<std::array<int16_t, 256>, KeyMapCount> actions{};
    for (int mode = 0; mode < KeyMapCount; ++mode) {
        actions[mode].fill(-1);
        std::vector<std::pair<std::string, std::string>> bindings;
        fixture.Page().WorkingMap(mode)->ListBindings(bindings);
        for (const auto& [key, action] : bindings) {
            uint8_t code = 0;
            int32_t modifiers = 0;
            int id = 0;
            if (KeyMap::ParseKeyName(key, code, modifiers) && modifiers == 0 &&
                KeyMap::FindActionByName(action, id))
                actions[mode][code] = int16_t(id);
        }
    }
    std::unordered_map<std::string, uint8_t> codes;
    for (const auto& [name, code] : KeyMap::KeyNames())
        codes.emplace(name, code);
    std::vector<UIString> names(KeyMap::kActionCount);
    for (int id = 0; id < KeyMap::kActionCount; ++id) {
        std::string name;
        KeyMap::GetActionName(id, name);
        names[size_t(id)] = UINarrowToWide(name);
    }
    const std::vector<int> tree[KeyMapCount] = {
        {KeyMapOverhead, KeyMapHud}, {}, {KeyMapSoldier, KeyMapVehicle}, {}, {KeyMapGround, KeyMapAir}, {}, {}, {}};
    // The action of the code in the mode, else up its parents, else down its children.
    const auto related = [&](auto& self, int mode, uint8_t code, bool up, bool down) -> int {
        if (actions[mode][code] >= 0)
            return actions[mode][code];
        if (up && KeyMapUIPage::ParentMode(mode) >= 0)
            if (const int found = self(self, KeyMapUIPage::ParentMode(mode), code, true, false); found >= 0)
                return found;
        if (down)
            for (int child : tree[mode])
                if (const int found = self(self, child, code, false, true); found >= 0)
                    return found;
        return -1;
    };
    UIString value;
    for (auto _ : state) {
        for (UICheckbox* box : fixture.Boxes()) {
            box->SetTooltip(UIString());
            box->SetOpacity(0.5f);
            box->SetChecked(false);
            if (!box->GetProperty("value", value))
                continue;
            const auto code = codes.find(UIWideToNarrow(value));
            if (code == codes.end())
                continue;
            if (const int own = actions[kMode][code->second]; own >= 0) {
                box->SetTooltip(names[size_t(own)]);
                box->SetChecked(true);
                box->SetOpacity(1.0f);
            } else if (const int found = related(related, kMode, code->second, true, true); found >= 0) {
                box->SetTooltip(names[size_t(found)]);
                box->SetChecked(true);
            }
        }
    }
}
BENCHMARK(BM_KeyMapKeyboardViewTableLookups)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    KeepingReporter reporter;
    const int status = bench_support::Run(reporter);
    for (const std::string& view : reporter.Views()) {
        const double refresh = reporter.Time(view, "BM_KeyMapKeyboardViewRefresh");
        if (refresh >= 0.0)
            std::printf("keyboard view refresh: %.3f ms, budget %.1f ms: %s%s\n", refresh / 1000.0, kBudgetMs,
                        refresh / 1000.0 <= kBudgetMs ? "within" : "over",
                        view.empty() ? "" : (" (" + view + ")").c_str());
    }
    reporter.PrintRatio("keyboard view refresh", "BM_KeyMapKeyboardViewRefresh",
                        "BM_KeyMapKeyboardViewTableLookups",
                        "the time of the same look-ups and writes through plain tables");
    return status;
}
