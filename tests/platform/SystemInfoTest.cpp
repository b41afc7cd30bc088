// The Linux system-information provider answers from the real machine.
#include "platform/sys/SystemInfo.h"

#include <gtest/gtest.h>

// Checks the provider against facts that hold on whatever Linux machine runs the test, hence
// bounds and relations in place of exact figures.
TEST(LinuxSystemInfo, AnswersFromTheMachine)
{
    const auto info = platform::MakeLinuxSystemInfo();
    EXPECT_EQ(info->OperatingSystemName(), "Linux");
    EXPECT_EQ(info->OperatingSystemText().rfind("Linux ", 0), 0u);
    uint32_t major = 0, minor = 0, build = 0;
    EXPECT_TRUE(info->OperatingSystemVersion(major, minor, build));
    EXPECT_GE(major, 3u);
    const platform::MemoryStatus memory = info->Memory();
    EXPECT_GT(memory.totalPhysical, 0u);
    EXPECT_LE(memory.availPhysical, memory.totalPhysical);
    EXPECT_LE(memory.load, 100u);
    EXPECT_GE(info->ProcessorCount(), 1u);
    EXPECT_EQ(info->LocalTimeText().size(), 24u);
    // A measurement of no length answers 0 instead of a rate worked out over no time.
    EXPECT_EQ(info->MeasureProcessorClock(0), 0u);
#if defined(__x86_64__)
    EXPECT_NE(info->CpuId(1).edx & (1u << 25), 0u); // every x86-64 processor has SSE
#endif
    // An unsupported leaf has to read as zeros.
    EXPECT_EQ(info->CpuId(0x8FFFFFFFu).edx, 0u);
}
