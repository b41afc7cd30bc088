// The start's log lines: kept while held, handed on in order to the log files once they open, and, where
// they never open, the errors among them said on the sink that was there before.
#include "utils/HeldLogSink.h"

#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

namespace {

TEST(HeldLogSink, KeptLinesReachTheLogFilesInOrderOnceTheyOpen)
{
    testkit::CapturingLogSink before;
    HeldLogSink held;
    held.Hold();
    LogWrite(LOG_DEBUG, "Boot", "Step", "first");
    LogWrite(LOG_ERROR, "Audio", "Open", "second %d", 2);
    EXPECT_TRUE(before.Lines().empty()) << "kept, not passed on";
    {
        testkit::CapturingLogSink files; // installed after the held sink, as the log device manager is
        held.Release();
        ASSERT_EQ(files.Lines().size(), 2u);
        EXPECT_EQ(files.Lines()[0].text, "first");
        EXPECT_EQ(files.Lines()[0].level, LOG_DEBUG);
        EXPECT_EQ(files.Lines()[1].category, "Audio");
        EXPECT_EQ(files.Lines()[1].text, "second 2");
        LogWrite(LOG_INFO, "Boot", "Step", "third");
        EXPECT_EQ(files.Lines().size(), 3u);
    }
    // The files closed and put the held sink back: what comes now goes on to the sink before it.
    LogWrite(LOG_ERROR, "Shutdown", "Step", "fourth");
    ASSERT_EQ(before.Lines().size(), 1u);
    EXPECT_EQ(before.Lines()[0].text, "fourth");
    held.Flush();
    EXPECT_EQ(GetLogSink(), &before);
}

TEST(HeldLogSink, AStartThatEndsBeforeTheFilesOpenSaysItsErrors)
{
    testkit::CapturingLogSink before;
    HeldLogSink held;
    held.Hold();
    LogWrite(LOG_INFO, "Boot", "Step", "a note");
    LogWrite(LOG_ERROR, "Boot", "Step", "the failure");
    held.Flush();
    ASSERT_EQ(before.Lines().size(), 1u);
    EXPECT_EQ(before.Lines()[0].text, "the failure");
    EXPECT_EQ(GetLogSink(), &before);
}

} // namespace
