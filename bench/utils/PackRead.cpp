// Reading every entry of a 64 MiB pack (seek, read, checksum, LZO1X decompression) beside raw
// lzo1x_decompress_safe on the same blocks. The pack is built once, in a temporary directory.
#include "support/BenchMain.h"
#include "utils/LzoBlock.h"
#include "utils/LzoPackBuilder.h"
#include "utils/LzoPackFile.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Text-like content that compresses to roughly a third, as game data scripts and tables do.
std::vector<uint8_t> Content(size_t length, uint32_t seed)
{
    // The % 16 that picks a word relies on this table having exactly 16 entries.
    static const char* const kWords[] = {"vehicle", "terrain", "weapon", "texture", "0.25",  "{",
                                         "}",       "=",       "spawn",  "zone",    "north", "12",
                                         "model",   "sound",   "\n",     "  "};
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes;
    // The last pass starts at length - 1 at most and adds up to 9 bytes (a 7-letter word, a
    // letter, a space), so 16 spare bytes rule out a reallocation.
    bytes.reserve(length + 16);
    while (bytes.size() < length) {
        const char* word = kWords[generator() % 16];
        bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
        if (generator() % 4 == 0)
            bytes.push_back(static_cast<uint8_t>('a' + generator() % 26));
        bytes.push_back(' ');
    }
    bytes.resize(length);
    return bytes;
}

struct Fixture {
    std::filesystem::path directory;
    std::unique_ptr<LzoPackFile> pack;
    PackEntryIndex index;
    uint64_t totalBytes = 0;
    // The entries' blocks as stored, for the raw decompression baseline.
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint32_t> unpackedSizes;

    Fixture()
    {
        char pattern[] = "/tmp/vorlane-bench-XXXXXX";
        directory = mkdtemp(pattern);
        // The builder gets a bare name, not a path, so the pack is written from inside the
        // temporary directory and the old working directory is put back afterwards.
        const auto start = std::filesystem::current_path();
        std::filesystem::current_path(directory);
        LzoPackBuilder builder("bench", 2);
        const size_t sizes[] = {64 << 10, 256 << 10, 1 << 20, 4 << 20};
        // One round of the four sizes is 5,440 KiB. Twelve rounds give 65,280 KiB, still under
        // 65,536, so a 64 KiB and a 256 KiB entry follow: 50 entries, 65,600 KiB in all.
        for (uint32_t i = 0; totalBytes < (64u << 20); ++i) {
            const size_t size = sizes[i % 4];
            const auto bytes = Content(size, i);
            const std::string name = "entry" + std::to_string(i) + ".dat";
            builder.AddMemoryFile(InternedName(name.c_str()), bytes.data(), static_cast<uint32_t>(size));
            totalBytes += size;
        }
        builder.Write();
        std::filesystem::current_path(start);

        pack = LzoPackFile::Open("bench", directory.string(), index);
        std::FILE* file = std::fopen((directory / "bench.pak").c_str(), "rb");
        // Both vectors grow in the same pass, so blocks[i] and unpackedSizes[i] describe one
        // entry, whatever order the index yields.
        for (const auto& [name, entry] : index) {
            std::vector<uint8_t> block(entry.storedSize);
            std::fseek(file, static_cast<long>(entry.position), SEEK_SET);
            if (std::fread(block.data(), 1, block.size(), file) != block.size())
                std::abort();
            blocks.push_back(std::move(block));
            unpackedSizes.push_back(entry.unpackedSize);
        }
        std::fclose(file);
    }
    ~Fixture()
    {
        // Members are destroyed only after this body, so the pack is released by hand to keep it
        // from outliving its directory.
        pack.reset();
        // With an error code, a failed removal does not throw out of the destructor, which would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(directory, ec);
    }
};

// The pack of the running benchmark.
Fixture& Pack()
{
    static bench_support::PerBenchmark<Fixture> fixture;
    return fixture.Get();
}

void BM_PackReadEveryEntry(benchmark::State& state)
{
    Fixture& fixture = Pack();
    for (auto _ : state) {
        for (const auto& [name, entry] : fixture.index) {
            uint32_t length = 0;
            auto data = fixture.pack->ReadEntry(entry, name, length);
            benchmark::DoNotOptimize(data.get());
        }
    }
    // Counts unpacked bytes, not stored ones, as the raw baseline does, so the two rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.totalBytes));
}
BENCHMARK(BM_PackReadEveryEntry)->Unit(benchmark::kMillisecond);

void BM_RawLzoDecompressSafe(benchmark::State& state)
{
    Fixture& fixture = Pack();
    // Holds the largest entry, 4 MiB, and is reused for each block, so the timed loop allocates no
    // output memory.
    std::vector<uint8_t> out(4 << 20);
    for (auto _ : state) {
        for (size_t i = 0; i < fixture.blocks.size(); ++i) {
            const auto& block = fixture.blocks[i];
            // Goes in as the room the decompressor may fill and comes back as the bytes written,
            // so it is set afresh for each block.
            lzo_uint length = fixture.unpackedSizes[i];
            lzo1x_decompress_safe(block.data() + LzoBlock::kHeadSize, block.size() - LzoBlock::kHeadSize,
                                  out.data(), &length, nullptr);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.totalBytes));
}
BENCHMARK(BM_RawLzoDecompressSafe)->Unit(benchmark::kMillisecond);

} // namespace
