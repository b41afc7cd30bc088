// The program offline with its window (SDL's offscreen driver over Mesa) on a copy of the shipped data: the
// fixture of the scenarios that read the drawn frame back from the GL device.
#pragma once

#include "testkit/OffscreenDisplay.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

namespace endtoend {

class OfflineOnGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        client.realGame = true;
        client.headless = false;
        client.commandLine = "-off";
    }

    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    testkit::HeadlessClient client;
};

} // namespace endtoend
