// The program's sound start-up on the sample data, which ships no 3D sample set: the error log names the
// missing file, and no sound provider is blamed for it.
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/frontend/UserOptions.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProgramSound, WithoutThe3DSampleSetTheErrorLogNamesTheFileAndBlamesNoProvider)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    ASSERT_FALSE(std::filesystem::exists(client.dir.File("3dsounds.wav")));
    UserOptions::Destroy(); // as in a fresh process: the store opens its provider when it is made
    int frames = 0;
    EXPECT_EQ(client.Run(
                  "", [&] { return ++frames >= 3; }, 10),
              0);
    const std::string errors = client.Log("client_error.log");
    EXPECT_NE(errors.find("Failed to load 3D track file 3dsounds.wav"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("provider"), std::string::npos) << errors;
}
