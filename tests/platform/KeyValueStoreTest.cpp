// Tests of the key-value store that stands in for a registry.
#include "platform/sys/KeyValueStore.h"

#include "testkit/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// Writes and reads binary values through stores on files in a temporary directory, then checks how
// the default path follows from the environment.
TEST(KeyValueStore, BinaryValuesRoundTripUnderKeyPaths)
{
    testkit::TempDir dir;
    platform::KeyValueStore store(dir.File("config/vorlane/registry.ini"));
    // Zero bytes at the start and inside show that the value is not handled as a C string.
    const unsigned char ticks[8] = {0x00, 0x10, 0xa5, 0xd4, 0xe8, 0x00, 0x00, 0xff};
    ASSERT_TRUE(store.WriteBinary("SOFTWARE\\Vorlane\\Timer", "hrticks", ticks, sizeof(ticks)));

    unsigned char read[8] = {};
    size_t length = 0;
    // Key path and value name are given in another case than they were written in, and must still
    // match.
    ASSERT_TRUE(store.ReadBinary("software\\vorlane\\timer", "HRTICKS", read, sizeof(read), length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::memcmp(read, ticks, 8), 0);

    // Too small a buffer reports the length needed; missing values and damaged texts fail.
    unsigned char small[4];
    EXPECT_FALSE(store.ReadBinary("SOFTWARE\\Vorlane\\Timer", "hrticks", small, sizeof(small), length));
    EXPECT_EQ(length, 8u);
    EXPECT_FALSE(store.ReadBinary("SOFTWARE\\Vorlane\\Timer", "hrmid", read, sizeof(read), length));
    // "abc" has an odd number of hex digits and so ends in half a byte; "zz" has no hex digits.
    dir.Write("bad.ini", "[K]\nodd=abc\nnothex=zz\n");
    platform::KeyValueStore bad(dir.File("bad.ini"));
    EXPECT_FALSE(bad.ReadBinary("K", "odd", read, sizeof(read), length));
    EXPECT_FALSE(bad.ReadBinary("K", "nothex", read, sizeof(read), length));
}

TEST(KeyValueStore, DefaultPathFollowsTheConfigDirectory)
{
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv below may invalidate what getenv returned.
    const std::string saved = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(platform::KeyValueStore::DefaultPath(), "/tmp/cfg/vorlane/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(platform::KeyValueStore::DefaultPath(),
                  std::string(home) + "/.config/vorlane/registry.ini");
    }
    // If the variable was unset at the start, the unsetenv above has already restored that.
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
