// Cost of saving the window layouts at HUD teardown: 45 dirty windows of 10 keys each into one layout file,
// each window's keys batched into one write of the file, beside the same keys written one WriteString (one
// rewrite of the file) at a time.
#include "support/QuietLog.h"
#include "ui/core/UIPage.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUDWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWindows = 45;

// A movable, resizable window with two keys of its own: 10 keys in its section.
class BenchWindow final : public HUDWindow {
public:
    BenchWindow() { mMovable = mResizable = true; }
    bool SaveSettings(const std::string& section, IniFile& file) override
    {
        return file.WriteInt(section, "mode", 1) && file.WriteInt(section, "range", 100);
    }
};

struct Windows {
    Windows()
    {
        char pattern[] = "/tmp/vorlane-bench-layout-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        path = folder + "/user_ui.lst";
        // The pages have no cursors to find: their complaints are not what is measured.
        HUDWindow::SetArea({0, 0, 1600, 900});
        for (int i = 0; i < kWindows; ++i) {
            auto* page = new UIPage;
            page->SetName("Window" + std::to_string(i));
            page->SetLocation(i * 20, i * 10);
            page->SetSize({200, 150});
            windows.push_back(std::make_unique<BenchWindow>());
            windows.back()->Attach(page);
        }
    }
    ~Windows()
    {
        windows.clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    bench_support::QuietLog sink;
    std::string folder;
    std::string path;
    std::vector<std::unique_ptr<BenchWindow>> windows;
};

// What a window's save writes, as text.
std::vector<std::pair<std::string, std::string>> KeysOf(int index)
{
    return {{"alignment", "0"},
            {"x", std::to_string(index * 20)},
            {"y", std::to_string(index * 10)},
            {"w", "200"},
            {"h", "150"},
            {"minimized", "false"},
            {"hover_opacity", "0.7"},
            {"normal_opacity", "0.5"},
            {"mode", "1"},
            {"range", "100"}};
}

void BM_SaveLayoutsBatched(benchmark::State& state)
{
    Windows set;
    for (auto _ : state) {
        std::remove(set.path.c_str());
        for (auto& window : set.windows) {
            IniFile file(set.path);
            IniFile::Batch batch(file);
            window->WriteLayout(file);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_SaveLayoutsBatched)->Unit(benchmark::kMillisecond);

// The reference: every key its own rewrite of the file.
void BM_SaveLayoutsKeyByKey(benchmark::State& state)
{
    Windows set;
    for (auto _ : state) {
        std::remove(set.path.c_str());
        for (int i = 0; i < kWindows; ++i) {
            IniFile file(set.path);
            const std::string section = "Window" + std::to_string(i);
            for (const auto& [key, value] : KeysOf(i))
                file.WriteString(section, key, value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_SaveLayoutsKeyByKey)->Unit(benchmark::kMillisecond);

} // namespace
