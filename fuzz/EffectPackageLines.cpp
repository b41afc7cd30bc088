// Fuzzes the effect packages: the input is the list "epackage", compiled and replayed section by section into
// the package factory; every definition then becomes a package on no sequence and one placed on a skeleton,
// whose slots are switched, faded and updated by index and by key, and whose swap packages are looked up.
#include "KeywordListInput.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageDefinition.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/RenderCore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Sets up an engine environment once, then turns each input into definitions and drives the
// packages made from them. The function's static objects, among them the effect factory and the
// skeleton, live on from run to run, while the package factory is new each time. Each name found
// in the list goes through one cycle: find, create two packages, poke their slots, queue, update
// once, recompile one, release both. A broken expectation traps, which ends the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KeywordListInput input;
    static MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    static EngineCommandParser parser;
    static RenderCore core;
    static EffectFactory effects;
    // As a static initialiser this runs on the first call only, after the parser and effect
    // factory above it have been constructed.
    static bool defined =
        parser.ExecuteLines("ef_begin loop\nef_end\nef_begin spark\nef_lifespan 1\nef_end\n");
    (void)defined;
    input.data = data;
    input.size = size;
    if (!input.Compile("epackage", "efp_begin"))
        return 0;

    // The names are copied out first, so the list object is gone before the packages are built.
    std::vector<InternedName> names;
    {
        AsciiDatabase list("epackage");
        list.FindSectionsWithPrefix("", names);
    }
    SkeletonBone bones[3];
    bones[0].name = InternedName("root");
    bones[1].name = InternedName("barrel");
    bones[1].parent = 0;
    bones[2].name = InternedName("ef_loop_1_a");
    bones[2].parent = 0;
    for (SkeletonBone& bone : bones)
        bone.key.rotation = {0, 0, 0, 1};
    static Skeleton skeleton("rig", bones, 3);
    Matrix placed;
    placed.SetIdentity();

    EffectPackageFactory packages;
    for (const InternedName name : names) {
        EffectPackageDefinition* definition = packages.FindDefinition(name);
        if (!definition)
            continue;
        // Compares addresses: the lookup must return the very entry stored in the definition, not
        // an equal copy.
        for (const auto& [swapName, swap] : definition->swapPackages)
            if (packages.FindSwapPackage(name, swapName) != &swap)
                __builtin_trap();
        EffectPackage* loose = packages.CreateEffectPackage(nullptr, name, nullptr);
        EffectPackage* standing = packages.CreateEffectPackageOnSkeleton(&skeleton, name, &placed, nullptr);
        if (!loose || !standing || loose->GetSlotCount() != definition->effects.size())
            __builtin_trap();
        for (EffectPackage* package : {loose, standing}) {
            const int32_t count = int32_t(package->GetSlotCount());
            // Runs one past both ends: with 2 slots, i is -1, 0, 1, 2, so the first and last are
            // out of range.
            for (int32_t i = -1; i <= count; ++i) {
                package->ToggleEffect(i);
                package->FadeIn(i, 0.5f);
                package->SetWorldPosition(i, {1, 2, 3});
                // Only an index in range must yield a name; outside it either result is accepted.
                if (package->GetActualEffectName(i) == nullptr && i >= 0 && i < count)
                    __builtin_trap();
            }
            for (const EffectPackageEffectEntry& entry : definition->effects) {
                package->TriggerEffect(entry.key);
                package->ToggleKey(entry.key, 0.25f);
                package->SetIntervalScaleKey(entry.key, 2.0f);
            }
            package->AddEmbeddedEffect(name.Text(), {0, 0, 0}, {0, 0, 0, 1}, &placed);
            packages.QueueEffectPackage(package);
        }
        ++RenderCounters::frame;
        packages.UpdateQueuedPackages({0, 0, 0}, 0.1f);
        packages.ReCompileEffectPackage(standing);
        packages.ReleaseEffectPackage(loose);
        packages.ReleaseEffectPackage(standing);
    }
    // The factory outlives this call, so its effects are released here rather than carried into
    // the next input.
    effects.ReleaseAll();
    return 0;
}
