// The seed corpora of the stripifier and write-buffer fuzz targets, written by our write buffers. The test
// checks the checked-in seeds against what the buffers write now; VL_WRITE_FUZZ_SEEDS=1 in the environment
// writes them instead.
#include "game_engine/mesh/WriteBuffer.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds small binary inputs from a table of recipes and compares them with the files stored under
// the fixtures directory. Seeds gives each entry a target folder, a file name and a function that
// fills a WriteBuffer. The test runs that function on a new buffer, exports it to a scratch
// directory and compares the two files' contents. In write mode the same buffer is first exported
// over the stored file.
struct Seed {
    std::string target;
    std::string name;
    std::function<void(WriteBuffer&)> write;
};

// An options byte for the general stripifier run, then 16-bit indices.
std::function<void(WriteBuffer&)> IndexList(uint8_t flags, std::vector<uint16_t> indices)
{
    // Captured by value, because the lambda runs long after the parameters are gone.
    return [flags, indices](WriteBuffer& buffer) {
        buffer.Store(flags);
        for (uint16_t index : indices)
            buffer.Store(index);
    };
}

std::vector<uint16_t> Grid(uint16_t size)
{
    std::vector<uint16_t> list;
    // A row has size + 1 vertices, so for size 4 vertex (1, 1) is 1 * 5 + 1 = 6, and the first
    // cell gives 0, 1, 6 and 0, 6, 5. Sizes above 255 would overflow the 16-bit index.
    const auto vertex = [size](int x, int y) { return static_cast<uint16_t>(y * (size + 1) + x); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            list.insert(list.end(), {vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1), vertex(x, y),
                                     vertex(x + 1, y + 1), vertex(x, y + 1)});
    return list;
}

std::vector<Seed> Seeds()
{
    // Among the shapes: three triangles on the edge 0-1, two neighbours that both run 1 to 2, five
    // indices that leave 3 and 4 without a third, and triangles that repeat a vertex.
    return {
        {"TriangleStrip", "grid.bin", IndexList(0x0F, Grid(4))},
        {"TriangleStrip", "closed_fan.bin", IndexList(0x06, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1})},
        {"TriangleStrip", "separate.bin", IndexList(0x0B, {0, 1, 2, 3, 4, 5})},
        {"TriangleStrip", "three_on_an_edge.bin", IndexList(0x0F, {0, 1, 2, 1, 0, 3, 0, 1, 4})},
        {"TriangleStrip", "against_the_winding.bin", IndexList(0x02, {0, 1, 2, 1, 2, 3})},
        {"TriangleStrip", "trailing.bin", IndexList(0x00, {0, 1, 2, 3, 4})},
        {"TriangleStrip", "degenerate.bin", IndexList(0x0F, {0, 0, 1, 1, 2, 3, 2, 2, 2})},
        {"WriteBufferFile", "mixed.bin",
         [](WriteBuffer& buffer) {
             buffer.Store(uint32_t{0xDEADBEEF});
             buffer.Store(uint16_t{7});
             // Three bits leave a byte unfinished just before the text.
             buffer.StoreBit(true);
             buffer.StoreBit(false);
             buffer.StoreBit(true);
             buffer.StoreText("v 1.5\n");
             buffer.Store(-2.25f);
             buffer.Store(0.5);
         }},
        {"WriteBufferFile", "seven_bytes.bin",
         [](WriteBuffer& buffer) {
             buffer.Store(uint32_t{1});
             buffer.Store(uint16_t{2});
             buffer.Store(uint8_t{3});
         }},
        {"WriteBufferFile", "padded.bin",
         [](WriteBuffer& buffer) {
             buffer.Store("header");
             buffer.Pad();
             buffer.StoreText(int32_t{-40});
         }},
    };
}

TEST(MeshBuildFuzzSeeds, MatchWhatOurBuffersWrite)
{
    // Being set is what counts, so even a value of 0 selects writing.
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    testkit::TempDir scratch;
    for (const Seed& seed : Seeds()) {
        const std::string path = testkit::FixturesDir() + "/fuzz/" + seed.target + "/" + seed.name;
        WriteBuffer buffer(16);
        seed.write(buffer);
        const std::string fresh = scratch.File(seed.name);
        ASSERT_TRUE(buffer.ExportToFile(fresh.c_str()));
        if (write) {
            ASSERT_TRUE(buffer.ExportToFile(path.c_str())) << path;
        }
        EXPECT_EQ(testkit::ReadWholeFile(path), testkit::ReadWholeFile(fresh)) << path;
    }
}

} // namespace
