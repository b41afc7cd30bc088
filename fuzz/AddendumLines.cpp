// Fuzzes the addendum: the input is "addendum.lst", run with the addendum as the only handler lines may
// reach; the result is saved, and the saved file loaded again into a fresh addendum.
#include "ScratchFolder.h"

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class InputHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool ReadFile(const char*, std::vector<char>& data) override
    {
        data.assign(contents.begin(), contents.end());
        return true;
    }
    std::string contents;
};

// Keywords of another family: a restricted run must never reach them.
class Outsider final : public EngineCommandHandler {
public:
    Outsider()
    {
        AddToken("rsc_begin", 0);
        AddToken("probe", 1);
    }
    bool Execute(int, int, const char* const*) override { __builtin_trap(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static InputHost host;
    static EngineCommandParser parser;
    static Outsider outsider;
    static ScratchFolder scratch;
    SetLogSink(&sink);
    SetEngineHost(&host);
    if (scratch.Path().empty())
        return 0;

    host.contents.assign(reinterpret_cast<const char*>(data), size);
    const std::string saved = scratch.File("addendum.lst");
    {
        AddendumFactory addendum;
        addendum.Load();
        const int32_t rotation[3] = {1, 2, 3};
        addendum.AddEffectInstance(InternedName("crate"), InternedName("spark"), {1, 2, 3}, rotation,
                                   {0, 0, 0});
        for (const auto& [asset, package] : addendum.Packages()) {
            int32_t count = 0;
            float height = 0.0f;
            const Vector3d* points = addendum.GetOutline(asset, count, height);
            if (count < 0 || size_t(count) != package->outlinePoints.size() || package->outlineFill > count ||
                (count > 0 && !points))
                __builtin_trap();
        }
        if (!addendum.Save(saved.c_str()))
            return 0;
    }
    std::ifstream file(saved, std::ios::binary);
    host.contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    AddendumFactory reloaded;
    reloaded.Load();
    if (!reloaded.GetPackage(InternedName("crate")))
        __builtin_trap(); // the placed effect was saved into its package
    return 0;
}
