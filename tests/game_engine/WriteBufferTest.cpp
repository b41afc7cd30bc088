// Tests of write buffers: bits, blocks, text, address patches, flattening, export and reading files back.
#include "game_engine/mesh/WriteBuffer.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Flat(WriteBuffer& buffer)
{
    const uint64_t size = buffer.GetSize();
    const uint8_t* data = buffer.Flatten();
    return data ? Bytes(data, data + size) : Bytes();
}

std::vector<uint32_t> BlockCapacities(const WriteBuffer& buffer)
{
    std::vector<uint32_t> capacities;
    for (const WriteBufferBlock* block = buffer.FirstBlock(); block; block = block->next)
        capacities.push_back(block->capacity);
    return capacities;
}

TEST(WriteBuffer, BitsPackFromTheHighBitAndFlushBeforeBytes)
{
    WriteBuffer buffer(4096);
    buffer.StoreBit(true);
    buffer.StoreBit(false);
    buffer.StoreBit(true);
    buffer.Store(uint8_t{7});
    EXPECT_EQ(Flat(buffer), (Bytes{0xA0, 0x07}));

    WriteBuffer eight(4096);
    for (bool bit : {true, true, true, true, false, false, false, false})
        eight.StoreBit(bit);
    EXPECT_EQ(eight.GetSize(), 1u);
    eight.FlushBits(); // nothing pending: no further byte
    EXPECT_EQ(Flat(eight), (Bytes{0xF0}));
}

TEST(WriteBuffer, ValuesNeverStraddleBlocksAndNewBlocksDouble)
{
    WriteBuffer buffer(4);
    buffer.Store(uint32_t{1});
    buffer.Store(uint32_t{2});
    EXPECT_EQ(BlockCapacities(buffer), (std::vector<uint32_t>{4, 8}));
    EXPECT_EQ(Flat(buffer), (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));

    // A 16-bit value that does not fit the 2 bytes left goes whole to the next block.
    WriteBuffer uneven(6);
    uneven.Store(uint32_t{0x01020304});
    uneven.Store(uint8_t{5});
    uneven.Store(uint16_t{0x0607});
    EXPECT_EQ(BlockCapacities(uneven), (std::vector<uint32_t>{6, 12}));
    EXPECT_EQ(Flat(uneven), (Bytes{4, 3, 2, 1, 5, 7, 6}));

    // A store larger than the doubled capacity gets a block of its own size.
    WriteBuffer small(1);
    small.Store(uint8_t{9});
    small.Store(1.0);
    EXPECT_EQ(BlockCapacities(small), (std::vector<uint32_t>{1, 8}));
    Bytes expected{9, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(Flat(small), expected);
}

TEST(WriteBuffer, EveryWidthIsStoredLittleEndian)
{
    WriteBuffer buffer(3);
    buffer.Store(true);
    buffer.Store(int8_t{-2});
    buffer.Store(int16_t{-3});
    buffer.Store(int32_t{-4});
    buffer.Store(1.5f);
    buffer.Store("ab");
    EXPECT_EQ(Flat(buffer), (Bytes{1, 0xFE, 0xFD, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 0, 0, 0xC0, 0x3F, 'a', 'b'}));
}

TEST(WriteBuffer, TextStoresExpandNewlinesAndFormatEachType)
{
    struct Case {
        const char* name;
        std::function<void(WriteBuffer&)> store;
        std::string expected;
    };
    const Case cases[] = {
        {"string", [](WriteBuffer& b) { b.StoreText("a\nb"); }, "a\r\nb"},
        {"false", [](WriteBuffer& b) { b.StoreText(false); }, "false"},
        {"true", [](WriteBuffer& b) { b.StoreText(true); }, "true"},
        {"int8", [](WriteBuffer& b) { b.StoreText(int8_t{-1}); }, "-1"},
        {"uint8", [](WriteBuffer& b) { b.StoreText(uint8_t{255}); }, "255"},
        {"int16", [](WriteBuffer& b) { b.StoreText(int16_t{-32768}); }, "-32768"},
        {"uint32", [](WriteBuffer& b) { b.StoreText(uint32_t{4000000000u}); }, "4000000000"},
        {"float", [](WriteBuffer& b) { b.StoreText(1.5f); }, "1.500000"},
        {"newlines only", [](WriteBuffer& b) { b.StoreText("\n\n"); }, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        WriteBuffer buffer(16);
        c.store(buffer);
        const Bytes bytes = Flat(buffer);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.name;
    }
    // A formatted value is cut at 255 characters.
    WriteBuffer buffer(16);
    buffer.StoreText(1e300);
    EXPECT_EQ(buffer.GetSize(), 255u);
}

TEST(WriteBuffer, PatchRewritesTheMarkedValueAndTextLeavesTheMark)
{
    WriteBuffer buffer(4096);
    buffer.Store(int32_t{0});
    ASSERT_TRUE(buffer.MarkAddress());
    buffer.Store(uint16_t{0xBBAA});
    buffer.StoreText("x");
    buffer.PatchMarked(int32_t{12});
    EXPECT_EQ(Flat(buffer), (Bytes{12, 0, 0, 0, 0xAA, 0xBB, 'x'}));

    // Marks are a stack; the newest is patched first. A text store does not move the last address.
    WriteBuffer nested(2);
    nested.Store(uint8_t{0});
    nested.MarkAddress();
    nested.Store(uint16_t{0});
    nested.StoreText("yz");
    nested.MarkAddress();
    nested.PatchMarked(uint16_t{0x2211});
    nested.PatchMarked(uint8_t{7});
    nested.PatchMarked(uint8_t{8}); // nothing left to patch
    EXPECT_EQ(Flat(nested), (Bytes{7, 0x11, 0x22, 'y', 'z'}));

    // A patch wider than the room left in the marked block is refused rather than written past it.
    WriteBuffer tight(1);
    tight.Store(uint8_t{1});
    tight.MarkAddress();
    tight.PatchMarked(uint32_t{0xFFFFFFFF});
    EXPECT_EQ(Flat(tight), (Bytes{1}));
}

TEST(WriteBuffer, FlattenAndPad)
{
    WriteBuffer empty(16);
    EXPECT_EQ(empty.Flatten(), nullptr);

    WriteBuffer buffer(4);
    buffer.Store(uint16_t{0x0201});
    buffer.StoreBit(true);
    buffer.Pad();
    EXPECT_EQ(Flat(buffer), (Bytes{1, 2, 0x80, 0, 0, 0, 0, 0}));
    buffer.Pad(); // already a multiple of 8
    EXPECT_EQ(buffer.GetSize(), 8u);

    uint8_t destination[8] = {};
    EXPECT_EQ(buffer.Flatten(destination), destination);
    EXPECT_EQ(destination[2], 0x80);
}

TEST(WriteBuffer, ExportReloadsEqualAndReplacesTheFileWhole)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("out.bin", "older contents that are longer");
    WriteBuffer buffer(8);
    buffer.Store(uint32_t{0xDEADBEEF});
    buffer.Store(uint16_t{0x1234});
    buffer.Store(uint8_t{0x56});
    buffer.Store(2.5f);
    buffer.StoreBit(true); // flushed by the export
    ASSERT_TRUE(buffer.ExportToFile(path.c_str()));
    EXPECT_EQ(QueryFileLength(path.c_str()), 12u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";

    WriteBuffer loaded(path.c_str());
    EXPECT_EQ(loaded.ReadDword(), 0xDEADBEEFu);
    EXPECT_EQ(loaded.ReadWord(), 0x1234u);
    EXPECT_EQ(loaded.ReadByte(), 0x56u);
    EXPECT_EQ(loaded.ReadFloat(), 2.5f);
    EXPECT_EQ(loaded.ReadByte(), 0x80u);
    EXPECT_FALSE(loaded.HasReadError());

    EXPECT_FALSE(buffer.ExportToFile((dir.Path() + "/missing/out.bin").c_str()));

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(buffer.ExportToFile(file));
    EXPECT_EQ(std::ftell(file), 12);
    std::fclose(file);
}

TEST(WriteBuffer, ReadsStopAtTheLoadedLength)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("six.bin", std::string("\x01\x02\x03\x04\x05\x06", 6));
    WriteBuffer loaded(path.c_str());
    EXPECT_EQ(loaded.ReadDword(), 0x04030201u);
    EXPECT_EQ(loaded.ReadDword(), 0u); // does not fit: position kept
    EXPECT_TRUE(loaded.HasReadError());
    EXPECT_EQ(loaded.ReadWord(), 0x0605u);
    EXPECT_EQ(loaded.ReadByte(), 0u);

    // A missing file gives an empty block of 4096 bytes, none of them readable.
    EXPECT_EQ(QueryFileLength(dir.File("missing").c_str()), 0u);
    WriteBuffer missing(dir.File("missing").c_str());
    EXPECT_EQ(BlockCapacities(missing), (std::vector<uint32_t>{4096}));
    EXPECT_EQ(missing.ReadByte(), 0u);
    EXPECT_TRUE(missing.HasReadError());

    // A folder is no file.
    EXPECT_EQ(QueryFileLength(dir.Path().c_str()), 0u);

    // Bytes given to the constructor are read back, and no further.
    const uint8_t bytes[3] = {7, 8, 9};
    WriteBuffer given(3, bytes);
    EXPECT_EQ(given.ReadWord(), 0x0807u);
    EXPECT_EQ(given.ReadWord(), 0u);
    EXPECT_EQ(given.ReadByte(), 9u);
}

} // namespace
