// Fuzzes the animation packages: the input is the list "apackage", compiled and replayed section by section
// into the package factory as the only handler lines may reach; every entry then plays its sound cue and
// names its reference animations.
#include "KeywordListInput.h"
#include "TrappingAudio.h"

#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "game_engine/render/AsciiDatabase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Keywords of another family: a restricted replay must never reach them.
class Outsider final : public EngineCommandHandler {
public:
    Outsider()
    {
        AddToken("mat_begin", 0);
        AddToken("probe", 1);
    }
    bool Execute(int, int, const char* const*) override { __builtin_trap(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static EngineCommandParser parser;
    static Outsider outsider;
    static TrappingAudio audio;
    static WavePackageFactory waves;
    AudioServices::Set(&audio);
    input.data = data;
    input.size = size;
    if (!input.Compile("apackage", "ap_begin"))
        return 0;

    std::vector<InternedName> names;
    {
        AsciiDatabase list("apackage");
        list.FindSectionsWithPrefix("", names);
    }
    AnimationPackageFactory packages;
    const Vector3d at{1.0f, 2.0f, 3.0f};
    for (const InternedName name : names) {
        AnimationPackage* package = packages.GetPackage(name, false);
        if (!package)
            continue;
        InternedName keys[4];
        if (package->GetTriggerList(keys, 4) > 4)
            __builtin_trap();
        for (auto& [key, entry] : package->entries) {
            if (!(entry->triggerKey == key))
                __builtin_trap();
            entry->PlayAudio(at, at);
            entry->GetRefAnimationName(8);
        }
    }
    return 0;
}
