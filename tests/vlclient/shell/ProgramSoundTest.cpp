// The program's sound start-up on the sample data, which ships no 3D sample set: the log names the missing
// file once, as data that does not ship, and no sound provider is blamed for it.
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/frontend/UserOptions.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProgramSound, WithoutThe3DSampleSetTheLogNamesTheFileOnceAndBlamesNoProvider)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    ASSERT_FALSE(std::filesystem::exists(client.dir.File("3dsounds.wav")));
    UserOptions::Destroy(); // as in a fresh process: the store opens its provider when it is made
    int frames = 0;
    EXPECT_EQ(client.Run(
                  "", [&] { return ++frames >= 3; }, 10),
              0);
    const std::string info = client.Log("client_info.log");
    const std::string line = "The 3D sound track 3dsounds.wav is not in the data";
    const size_t at = info.find(line);
    EXPECT_NE(at, std::string::npos) << info;
    EXPECT_EQ(info.find(line, at + 1), std::string::npos) << "said once: " << info;
    const std::string errors = client.Log("client_error.log");
    EXPECT_EQ(errors.find("3dsounds"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("provider"), std::string::npos) << errors;
}
