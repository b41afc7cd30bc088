// Reads arbitrary bytes as an animation's ".anm" file, samples and reports every track, saves the animation,
// appends it to an uber animation writer, and reads both written files back.
#include "ScratchFolder.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/MyMem.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The input is every ".anm" file asked for until the saved copies are served instead; fatal errors are
// counted and return.
class InputFiles final : public EngineHost, public ChunkFileSource {
public:
    void Error(const char*, const char*, int) override { ++errors; }
    bool FileExists(const char*) override { return true; }
    using EngineHost::ReadFile; // the host's reads stay as they are; only the chunk files are served here
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        std::vector<uint8_t> contents = bytes;
        if (servesSaved) {
            std::ifstream file(name.Text(), std::ios::binary);
            if (!file)
                return nullptr;
            contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        auto data = std::make_unique<uint8_t[]>(contents.size() + 1);
        if (!contents.empty())
            std::memcpy(data.get(), contents.data(), contents.size());
        length = static_cast<uint32_t>(contents.size());
        return data;
    }
    std::vector<uint8_t> bytes;
    bool servesSaved = false;
    int errors = 0;
};

void Exercise(Animation& animation)
{
    const float end = animation.GetEndTime();
    for (int32_t track = 0; track < animation.GetTrackCount(); ++track) {
        int32_t lines = 0;
        animation.GetTrackInfo(animation.GetTrackName(track), &lines);
        for (const bool loop : {false, true})
            for (const float t : {0.001f, 0.25f, 0.5f * end, end, end + 0.5f, 0.1f, -1.0f}) {
                BoneKey key;
                animation.SampleTrack(track, t, loop, key);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory(16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 4096});
    static InputFiles files;
    static ScratchFolder scratch;
    SetLogSink(&sink);
    SetEngineHost(&files);
    ChunkReader::SetFileSource(&files);
    if (size > 0xFFFFFFFFu || scratch.Path().empty())
        return 0;
    // Saves land in the scratch folder.
    std::error_code failed;
    std::filesystem::current_path(scratch.Path(), failed);
    if (failed)
        return 0;

    files.bytes.assign(data, data + size);
    files.servesSaved = false;
    files.errors = 0;
    AnimationFactory factory;
    Animation* animation = factory.GetAnimation(InternedName("seed"));
    if (!animation)
        __builtin_trap(); // the host says every file exists
    animation->EnsureLoaded();
    Exercise(*animation);
    const bool damaged = files.errors > 0;
    const size_t tracks = animation->GetTrackTable().size();
    animation->Save();

    factory.BeginUberAnimations(InternedName("seed"));
    factory.AddUberAnimation(InternedName("seed"));
    factory.SaveUberAnimations();

    // What our writers wrote reads back.
    files.servesSaved = true;
    files.errors = 0;
    AnimationFactory saved;
    Animation* copy = saved.GetAnimation(InternedName("seed"));
    copy->EnsureLoaded();
    Exercise(*copy);
    if (!damaged && (files.errors > 0 || copy->GetTrackTable().size() != tracks))
        __builtin_trap();
    saved.LoadUberAnimations(InternedName("seed"), false);
    for (const auto& [name, uber] : saved.GetAnimations())
        if (uber && uber != copy)
            Exercise(*uber);
    if (!damaged && saved.GetAnimations().at(InternedName("seed")) == copy)
        __builtin_trap(); // the uber file's animation took the name
    return 0;
}
