// Cost of resolving dotted object paths and of parsing property values in a UI tree of about 5,000 objects.
#include "ui/core/UINamespace.h"
#include "ui/core/UIValueCodec.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The tree's leaf: it adds nothing to the base object but the creation of its own kind.
class Item : public UIBaseObject {
public:
    UIBaseObject* NewInstance() const override { return new Item; }
};

// 20 windows of 10 panels of 25 items: 5,230 objects.
UINamespace* BuildTree()
{
    auto* root = new UINamespace;
    root->SetName("Root");
    // The caller must match this with Detach(nullptr) on the returned root when it is done with
    // the tree.
    root->Attach(nullptr);
    for (int w = 0; w < 20; ++w) {
        auto* window = new UINamespace;
        window->SetName("Window" + std::to_string(w));
        root->AddChild(window);
        for (int p = 0; p < 10; ++p) {
            auto* panel = new UINamespace;
            // Panel and item names repeat under every parent, so only the full path, window first,
            // tells one item from another.
            panel->SetName("Panel" + std::to_string(p));
            window->AddChild(panel);
            for (int i = 0; i < 25; ++i) {
                auto* item = new Item;
                item->SetName("Item" + std::to_string(i));
                panel->AddChild(item);
            }
        }
    }
    return root;
}

} // namespace

static void BM_FindObjectThreeSegments(benchmark::State& state)
{
    UINamespace* root = BuildTree();
    // The search starts at the last leaf built and asks for an item under another window, so the
    // two share no ancestor below the root.
    const UIBaseObject* from = root->FindObject("Window19.Panel9.Item24");
    for (auto _ : state)
        benchmark::DoNotOptimize(from->FindObject("Window10.Panel5.Item12"));
    root->Detach(nullptr);
}
BENCHMARK(BM_FindObjectThreeSegments);

static void BM_ParseRect(benchmark::State& state)
{
    // Four fields of differing length, one of them negative, built once so that only the parsing
    // is timed.
    const UIString text = u"12,-340,5600,78";
    UIRect rect;
    for (auto _ : state)
        benchmark::DoNotOptimize(UIParseRect(text, rect));
}
BENCHMARK(BM_ParseRect);

static void BM_FormatFloat(benchmark::State& state)
{
    // Declared outside the loop so that storage the string has gained can serve later calls.
    UIString text;
    float value = 0.12345f;
    for (auto _ : state) {
        UIFormatFloat(text, value);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FormatFloat);
