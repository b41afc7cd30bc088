// Interned names: case folding, the first spelling, the null name, compaction and the block sizing rule.
#include "utils/NameTable.h"
#include "utils/BlockPool.h"
#include "utils/InternedName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

TEST(InternedName, FoldsCaseAndKeepsTheFirstSpelling)
{
    const InternedName mixed("PlayerStartPoint_Names");
    const InternedName upper("PLAYERSTARTPOINT_NAMES");
    const InternedName lower("playerstartpoint_names");
    EXPECT_EQ(mixed, upper);
    EXPECT_EQ(mixed, lower);
    EXPECT_STREQ(upper.Text(), "PlayerStartPoint_Names");
    EXPECT_FALSE(InternedName("PlayerStartPoint_Name") == mixed);
    // Only ASCII letters fold: bytes above 127 are distinct names.
    EXPECT_FALSE(InternedName("caf\xC9_names") == InternedName("caf\xE9_names"));
}

TEST(InternedName, NullIsAConstantNameOfItsOwn)
{
    EXPECT_STREQ(InternedName::Make(nullptr), "null");
    EXPECT_EQ(InternedName::Make(nullptr), InternedName().Text());
    EXPECT_NE(InternedName::Make(nullptr), InternedName::Make("null"));
    EXPECT_EQ(InternedName::Make("NULL"), InternedName::Make("null"));
}

TEST(NameTable, EmptyTextIsANameLikeAnyOther)
{
    NameTable table;
    const char* empty = table.Intern("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(table.Intern(""), empty);
    EXPECT_NE(table.Intern("a"), empty);
}

namespace {

std::string NameOf(int i, bool upper)
{
    std::string name = "Name_" + std::to_string(i * 7919 % 100003);
    if (upper)
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'a' ? c - 32 : c; });
    return name;
}

} // namespace

TEST(NameTable, CompactsOnlyAboveTheThresholdAndKeepsEveryPointer)
{
    NameTable table;
    std::vector<const char*> interned;
    for (int i = 0; i < 1024; ++i)
        interned.push_back(table.Intern(NameOf(i, false).c_str()));
    table.Compact();
    EXPECT_EQ(table.TreeSize(), 1024u);
    EXPECT_EQ(table.ArraySize(), 0u);

    interned.push_back(table.Intern(NameOf(1024, false).c_str()));
    table.Compact();
    EXPECT_EQ(table.TreeSize(), 0u);
    EXPECT_EQ(table.ArraySize(), 1025u);

    // A second round interleaves new names with the compacted ones, so the merge must mix both sequences.
    for (int i = 1025; i < 2100; ++i)
        interned.push_back(table.Intern(NameOf(i, false).c_str()));
    table.Compact();
    EXPECT_EQ(table.TreeSize(), 0u);
    EXPECT_EQ(table.ArraySize(), 2100u);

    for (int i = 0; i < 2100; ++i) {
        ASSERT_EQ(table.Intern(NameOf(i, true).c_str()), interned[i]) << i;
        ASSERT_EQ(table.Intern(NameOf(i, false).c_str()), interned[i]) << i;
    }
    EXPECT_EQ(table.ArraySize(), 2100u);
    EXPECT_EQ(table.TreeSize(), 0u);
}

TEST(NameTable, AVeryLongTextThatDoesNotFitGetsABlockOfItsOwn)
{
    NameTable table;
    const size_t firstBlock = 760 * BlockPool::kPageSize;
    const std::string filler(firstBlock - 100, 'f');
    ASSERT_NE(table.Intern(filler.c_str()), nullptr);
    ASSERT_EQ(table.TextPool().Blocks().size(), 1u);

    const std::string longName(65535, 'n'); // 65,536 bytes with its terminator
    const char* interned = table.Intern(longName.c_str());
    ASSERT_NE(interned, nullptr);
    EXPECT_EQ(std::strlen(interned), 65535u);
    ASSERT_EQ(table.TextPool().Blocks().size(), 2u);
    EXPECT_EQ(table.TextPool().Blocks()[1].size, 131072u);
    EXPECT_EQ(table.TextPool().Blocks()[1].address, interned);
}

TEST(BlockPool, BlockSizesFollowThePageCountsOrTheNextPowerOfTwo)
{
    struct Step {
        size_t request;
        size_t blocksAfter;
        size_t lastBlockSize;
    };
    // First block 2 pages, later blocks 1 page.
    const Step steps[] = {
        {100, 1, 8192},  // no block yet: the first-block size
        {8093, 2, 8192}, // 8,092 left is too little; a later block is not above 8,093: the power of two above
        {100, 3, 4096},  // 99 left: a later block, the rest abandoned
        {4000, 4, 4096}, // 3,996 left
        {4096, 5, 8192}, // a later block is not above 4,096: the power of two above
        {4096, 5, 8192}, // fills the rest exactly
        {4095, 6, 4096}, // fits a fresh later block with one byte over
        {10, 7, 4096},   // one byte left
        {10, 7, 4096},   // fits the rest
    };
    BlockPool pool(2, 1);
    for (const Step& step : steps) {
        void* memory = pool.Allocate(step.request);
        ASSERT_NE(memory, nullptr);
        std::memset(memory, 0xAB, step.request);
        ASSERT_EQ(pool.Blocks().size(), step.blocksAfter) << step.request;
        EXPECT_EQ(pool.Blocks().back().size, step.lastBlockSize) << step.request;
    }
    pool.Release();
    EXPECT_TRUE(pool.Blocks().empty());
    pool.Allocate(1);
    EXPECT_EQ(pool.Blocks().back().size, 8192u); // first-block size again
}

TEST(BlockPool, AlignsRequests)
{
    BlockPool pool(1, 1);
    pool.Allocate(3);
    void* aligned = pool.Allocate(16, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 8, 0u);
    EXPECT_EQ(static_cast<char*>(aligned) - static_cast<char*>(pool.Blocks()[0].address), 8);
}
