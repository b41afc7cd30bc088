// One run of a five-line event script on a button (assignments, arithmetic, a comparison, a boolean and a
// console command), beside the same five lines written as direct calls on the button and the parser: the
// ratio is the engine's cost of tokenising, building and walking the trees. The target is under 20 µs a run.
#include "support/QuietLog.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIButton.h"
#include "utils/CommandHandler.h"
#include "utils/CommandParser.h"
#include "vlclient/scripting/ClientScriptEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kScript = "Visible = false\n"
                                "Count = Count + 1\n"
                                "Ready = Count >= 3\n"
                                "Armed = Ready && Enabled\n"
                                "ui_probe Target Count\n";

class ProbeCommand final : public CommandHandler {
public:
    ProbeCommand() { AddToken(InternedName("ui_probe"), 0); }
    void CommandCallback(int, const std::vector<std::string>& args) override { received += args.size(); }
    size_t received = 0;
};

struct Scene {
    Scene()
    {
        page->Attach(nullptr);
        page->AddChild(button);
        button->SetProperty("Count", u"0");
        button->SetProperty("Target", u"Options");
        button->SetProperty("Enabled", u"true");
    }
    ~Scene() { page->Detach(nullptr); }

    bench_support::QuietLog sink;
    CommandParser parser;
    ProbeCommand probe;
    UIPage* page = new UIPage;
    UIButton* button = new UIButton;
};

void BM_ScriptRun(benchmark::State& state)
{
    Scene scene;
    ClientScriptEngine engine(&scene.parser);
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Run(kScript, scene.button, error));
}
BENCHMARK(BM_ScriptRun)->Unit(benchmark::kMicrosecond);

// The reference: the same effects by hand.
void BM_DirectCalls(benchmark::State& state)
{
    Scene scene;
    UIButton& button = *scene.button;
    for (auto _ : state) {
        button.SetProperty("Visible", u"false");
        UIString text;
        float count = 0.0f;
        button.GetProperty("Count", text);
        UIParseFloat(text, count);
        UIFormatFloat(text, count + 1.0f);
        button.SetProperty("Count", text);
        UIFormatBoolean(text, count + 1.0f >= 3.0f);
        button.SetProperty("Ready", text);
        bool ready = false;
        bool enabled = false;
        UIParseBoolean(text, ready);
        button.GetProperty("Enabled", text);
        UIParseBoolean(text, enabled);
        UIFormatBoolean(text, ready && enabled);
        button.SetProperty("Armed", text);
        UIString target;
        button.GetProperty("Target", target);
        button.GetProperty("Count", text);
        const std::vector<std::string> tokens{"ui_probe", UIWideToNarrow(target), UIWideToNarrow(text)};
        scene.parser.Dispatch(tokens);
    }
}
BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMicrosecond);

} // namespace
