// SIGTERM and SIGINT noted as a request to end, and the request starting anew at each install.
#include "platform/sys/TerminationSignal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Puts back the handlers the process had, so later tests meet the signals as they found them.
class TerminationSignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sigaction(SIGTERM, nullptr, &m_previous[0]);
        sigaction(SIGINT, nullptr, &m_previous[1]);
    }
    void TearDown() override
    {
        sigaction(SIGTERM, &m_previous[0], nullptr);
        sigaction(SIGINT, &m_previous[1], nullptr);
    }

private:
    struct sigaction m_previous[2] {};
};

TEST_F(TerminationSignalTest, EachSignalIsNotedUntilTheHandlersAreInstalledAgain)
{
    for (int signal : {SIGTERM, SIGINT}) {
        platform::InstallTerminationHandler();
        EXPECT_FALSE(platform::TerminationRequested()) << signal;
        std::raise(signal);
        EXPECT_TRUE(platform::TerminationRequested()) << signal;
    }
    platform::InstallTerminationHandler();
    EXPECT_FALSE(platform::TerminationRequested()) << "a later run of the process starts with no request";
}

} // namespace
