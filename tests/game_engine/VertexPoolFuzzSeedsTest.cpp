// The seed corpus of the "vertexpool" chunk fuzz target: files written by our pools, whole and cut short. The
// test checks the checked-in seeds against what the pools write now; VL_WRITE_FUZZ_SEEDS=1 in the
// environment writes them instead.
#include "VertexPoolFiles.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace vertexfiles;

struct Seed {
    std::string name;
    Bytes contents;
};

std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds = {
        {"lit.msh", PoolFile<LitVertex>(3)},       {"unlit.msh", PoolFile<UnlitVertex>(2)},
        {"thin.msh", PoolFile<ThinVertex>(2)},     {"raw.msh", PoolFile<RawVertex>(4)},
        {"fat.msh", PoolFile<FatVertex>(2)},       {"deform.msh", PoolFile<DeformVertex>(3)},
        {"empty_raw.msh", PoolFile<RawVertex>(0)},
    };
    // A pool counting one record more than its chunk holds, and a file that ends inside its last record.
    Bytes overcount = PoolFile<FatVertex>(2);
    for (size_t at = 0; at + 10 < overcount.size(); ++at)
        if (std::memcmp(&overcount[at], "vertexpool", 10) == 0)
            overcount[at + 22] = 3; // past the 22-byte chunk header: the count
    seeds.push_back({"overcount_fat.msh", overcount});
    Bytes cut = PoolFile<FatVertex>(2);
    cut.resize(cut.size() - 7);
    seeds.push_back({"cut_fat.msh", cut});
    return seeds;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(VertexPoolFuzzSeeds, MatchWhatOurPoolsWrite)
{
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : Seeds()) {
        const std::string path = testkit::FixturesDir() + "/fuzz/VertexPoolChunk/" + seed.name;
        if (write) {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(seed.contents.data()),
                       std::streamsize(seed.contents.size()));
        }
        EXPECT_EQ(ReadFile(path), seed.contents) << path;
    }
}

} // namespace
