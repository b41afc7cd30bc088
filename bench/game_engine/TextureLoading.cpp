// Texture loading speeds: filling a DDS mip chain into a texture's locked levels beside memcpy of the same
// bytes (the upper bound), and opening a 10,000-entry texture pack streamed from its ".fdx" index beside
// walking the pack's own entry headers. The pack is written once by the flat file's writer, in a temporary
// directory.
#include "game_engine/core/EngineHost.h"
#include "game_engine/render/FileMemory.h"
#include "game_engine/render/FlatFile.h"
#include "game_engine/render/TextureFileLoader.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/RecordingDevice.h"
#include "utils/ChunkCursor.h"
#include "utils/LittleEndian.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Format;

// The levels of a DDS file's full mip chain, as they follow its header, and a texture to fill with them.
struct DdsFixture {
    platform::RecordingDevice device;
    platform::Texture* texture = nullptr;
    std::vector<uint8_t> levels;

    DdsFixture(Format format, uint32_t side, uint32_t levelCount)
    {
        uint64_t bytes = 0;
        for (uint32_t level = 0; level < levelCount; ++level) {
            const uint32_t size = platform::MipDimension(side, level);
            bytes += platform::LevelBytes(format, size, size);
        }
        for (uint64_t i = 0; i < bytes; ++i)
            levels.push_back(static_cast<uint8_t>(i * 31));
        device.CreateTexture(side, side, levelCount, 0, format, platform::Pool::Managed, &texture);
    }
    ~DdsFixture()
    {
        if (texture)
            texture->Release();
    }
};

void Fill(benchmark::State& state, Format format)
{
    DdsFixture fixture(format, 512, 9);
    for (auto _ : state) {
        ChunkCursor cursor;
        cursor.Reset(fixture.levels.data(), static_cast<uint32_t>(fixture.levels.size()), false);
        benchmark::DoNotOptimize(FillTextureFromDds(fixture.texture, kPlainTextureFace, cursor, false, 9));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.levels.size()));
}

void FillDxt1(benchmark::State& state)
{
    Fill(state, Format::Dxt1);
}
BENCHMARK(FillDxt1);

void FillArgb8(benchmark::State& state)
{
    Fill(state, Format::A8R8G8B8);
}
BENCHMARK(FillArgb8);

// The reference: the same bytes copied once with memcpy.
void MemcpyArgb8(benchmark::State& state)
{
    DdsFixture fixture(Format::A8R8G8B8, 512, 9);
    std::vector<uint8_t> target(fixture.levels.size());
    for (auto _ : state) {
        std::memcpy(target.data(), fixture.levels.data(), fixture.levels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.levels.size()));
}
BENCHMARK(MemcpyArgb8);

// Serves generated texture files to the flat file's writer.
class GeneratedFiles final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool ReadFile(const char* name, std::vector<char>& data) override
    {
        data.assign(200 + std::strlen(name) * 7, static_cast<char>(name[0]));
        return true;
    }
};

constexpr int kPackEntries = 10000;

// "textures.fat" of 10,000 entries with and without its index, written once.
struct PackFixture {
    std::filesystem::path directory;
    std::string plain;
    std::string indexed;

    PackFixture()
    {
        char pattern[] = "/tmp/vorlane-bench-XXXXXX";
        directory = mkdtemp(pattern);
        plain = (directory / "plain.fat").string();
        indexed = (directory / "indexed.fat").string();
        GeneratedFiles files;
        EngineHost* previous = GetEngineHost();
        SetEngineHost(&files);
        for (const std::string& path : {plain, indexed}) {
            FlatFile pack(path.c_str());
            for (int i = 0; i < kPackEntries; ++i)
                pack.AddToFlatFile(("texture_" + std::to_string(i) + "_l.dds").c_str());
            pack.SaveFlatFile();
        }
        SetEngineHost(previous);
        FlatFile pack(indexed.c_str());
        pack.Open(FileMemory::kLoaded);
        std::FILE* index = std::fopen(FlatFile::IndexPath(indexed.c_str()).c_str(), "wb");
        uint8_t count[4];
        PutU32LE(count, static_cast<uint32_t>(pack.GetEntries().size()));
        std::fwrite(count, 1, 4, index);
        for (const auto& [name, entry] : pack.GetEntries())
            pack.WriteIndexEntry(index, name);
        std::fclose(index);
    }
    ~PackFixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
};

PackFixture& Packs()
{
    static PackFixture fixture;
    return fixture;
}

void OpenStreamedPackFromIndex(benchmark::State& state)
{
    const std::string& path = Packs().indexed;
    for (auto _ : state) {
        FlatFile pack(path.c_str());
        benchmark::DoNotOptimize(pack.Open(FileMemory::kStreamed));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPackEntries);
}
BENCHMARK(OpenStreamedPackFromIndex)->Unit(benchmark::kMillisecond);

void OpenStreamedPackFromHeaders(benchmark::State& state)
{
    const std::string& path = Packs().plain;
    for (auto _ : state) {
        FlatFile pack(path.c_str());
        benchmark::DoNotOptimize(pack.Open(FileMemory::kStreamed));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPackEntries);
}
BENCHMARK(OpenStreamedPackFromHeaders)->Unit(benchmark::kMillisecond);

void OpenMappedPackFromHeaders(benchmark::State& state)
{
    const std::string& path = Packs().plain;
    for (auto _ : state) {
        FlatFile pack(path.c_str());
        benchmark::DoNotOptimize(pack.Open(FileMemory::kMapped));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPackEntries);
}
BENCHMARK(OpenMappedPackFromHeaders)->Unit(benchmark::kMillisecond);

} // namespace
