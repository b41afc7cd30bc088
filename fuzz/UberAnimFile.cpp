// Reads arbitrary bytes as the uber animation file, loaded and mapped, and samples every track of every
// animation it registers.
#include "ScratchFolder.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/MyMem.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Writes each input to one scratch file, then loads it through a factory twice, first with mapping
// off and then on. Two rules are checked on each registered animation, where a breach traps,
// before its tracks are sampled. The log sink, this host and the memory object are static, so they
// outlive the single input.
class QuietHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool FileExists(const char*) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static QuietHost host;
    static MyMem memory(16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 90000});
    static ScratchFolder scratch;
    SetLogSink(&sink);
    SetEngineHost(&host);
    if (scratch.Path().empty())
        return 0;
    {
        // The enclosing block closes the stream, which flushes its buffered bytes before the
        // factory opens the file.
        std::ofstream file(scratch.File("anims.ubr"), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!file)
            return 0;
    }
    const InternedName name(scratch.File("anims").c_str());
    for (const bool mapped : {false, true}) {
        // A new factory for each pass keeps the mapped load apart from the animations the first
        // pass registered.
        AnimationFactory factory;
        factory.LoadUberAnimations(name, mapped);
        for (const auto& [animationName, animation] : factory.GetAnimations()) {
            if (!animation || !animation->IsLoaded())
                __builtin_trap(); // registered animations arrive loaded
            int32_t lines = 0;
            if (animation->GetTrackInfo(animationName, &lines))
                __builtin_trap(); // and have no track array to report
            const float end = animation->GetEndTime();
            for (int32_t track = 0; track < animation->GetTrackCount(); ++track)
                for (const bool loop : {false, true})
                    for (const float t : {0.001f, 0.5f * end, end, end + 0.5f, 0.1f}) {
                        // With an end time of 2 the samples fall at 0.001, 1, 2, 2.5 and 0.1, so
                        // the last steps back from beyond the end.
                        BoneKey key;
                        animation->SampleTrack(track, t, loop, key);
                    }
        }
    }
    return 0;
}
