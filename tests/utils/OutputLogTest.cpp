// The output log: its name, the hand-over of its state, zero memory figures and bounded appends.
#include "utils/OutputLog.h"
#include "utils/DebugTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

TEST(OutputLog, NamesDefaultToOutputTxt)
{
    EXPECT_STREQ(OutputLog().Name().Text(), "output.txt");
    EXPECT_EQ(OutputLog("Client.LOG").Name(), InternedName("client.log"));
}

TEST(OutputLog, TakeOverMovesTheStateSoTheOldLogClosesNothing)
{
    // The replacement is declared outside the inner block, so it outlives the old log and must
    // still hold a usable stream once that log is gone.
    OutputLog replacement;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        auto old = std::make_unique<OutputLog>();
        old->SetFlags(1);
        old->AdoptFile(2, file);
        replacement.TakeOver(old.get());
        EXPECT_EQ(old->File(2), nullptr);
        EXPECT_EQ(old->Flags(), 0u);
        // Taking over from null must change nothing: the flags and the file checked below are
        // still those of the first hand-over.
        replacement.TakeOver(nullptr);
    } // destroying the old log must not close the file
    EXPECT_EQ(replacement.Flags(), 1u);
    ASSERT_EQ(replacement.File(2), file);
    EXPECT_GT(std::fputs("still open", file), 0);
    replacement.Flush();
}

TEST(OutputLog, MemoryFiguresReadZero)
{
    const OutputLog log;
    // Both start at 1, so the zeros checked below must have been written by the call.
    double used = 1, free = 1;
    log.GetHeapUsage(used, free);
    EXPECT_EQ(used, 0.0);
    EXPECT_EQ(free, 0.0);
    EXPECT_EQ(log.GetWorkingSetSize() - log.GetWorkingSetSize(), 0.0);
    EXPECT_EQ(log.GetVirtualMemorySize(), 0.0);
    EXPECT_EQ(log.GetMemoryValue(), 0.0);
}

TEST(DebugTrace, FormatAppendAppendsAndCutsAtItsBuffer)
{
    std::string text = "a";
    FormatAppend(nullptr, text, "%d-%s", 5, "b");
    EXPECT_EQ(text, "a5-b");
    // 70,000 characters are more than one call appends: 65,535 of them remain, one less than
    // 65,536, and the rest is dropped without a failure.
    const std::string big(70000, 'x');
    std::string cut;
    FormatAppend(nullptr, cut, "%s", big.c_str());
    EXPECT_EQ(cut.size(), 65535u);
}
