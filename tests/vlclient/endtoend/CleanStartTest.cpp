// A start as a player makes it, headless on the shipped data: its log holds no error, each family of data
// that does not ship is named once, and no shouting lines.
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(CleanStartTest, TheLogOfAStartOnTheShippedDataHasNoErrorAndNamesEachMissingFamilyOnce)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    client.realGame = true;
    int frames = 0;
    EXPECT_EQ(client.Run(
                  "", [&] { return ++frames >= 5; }, 10),
              0);

    EXPECT_EQ(client.Log("client_error.log"), "");
    const std::string info = client.Log("client_info.log");
    for (const char* family : {"The 3D sound track 3dsounds.wav is not in the data",
                               "The weather's textures are not in the data: snow, rain, dust storms, clouds, "
                               "lightning are not drawn",
                               "The contents of these maps are not in the data: map01, "})
        EXPECT_EQ(Count(info, family), 1u) << family << "\n" << info;
    const std::string debug = client.Log("client_debug.log");
    EXPECT_EQ(debug.find("WARNING"), std::string::npos);
    EXPECT_EQ(debug.find("!!!"), std::string::npos);
}

} // namespace
