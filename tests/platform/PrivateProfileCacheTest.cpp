// The kept settings-file copy: one read while the file stays the same, and every change on disk seen, also
// one made in place within the same step of the file's times.
#include "platform/sys/PrivateProfileCache.h"

#include "platform/sys/FileSystem.h"
#include "platform/sys/PrivateProfile.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

// A wall clock an hour ahead, so that files written by the test count as written in an earlier session.
int64_t AnHourLater()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t(now.tv_sec) + 3600) * 1'000'000'000 + now.tv_nsec;
}

struct PrivateProfileCacheTest : ::testing::Test {
    testkit::TempDir dir;
    std::string path = dir.File("machine.ini");
    platform::PrivateProfileCache cache{path};

    ~PrivateProfileCacheTest() override { platform::PrivateProfileCache::SetWallClock(nullptr); }

    // Writes the file in place (same inode), as an editor or another program might.
    void Overwrite(const std::string& contents)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
    }
    void SetModified(const timespec& time)
    {
        const timespec times[2] = {time, time};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::string Read(const char* section, const char* key)
    {
        std::string value = "(absent)";
        cache.ReadValue(section, key, value);
        return value;
    }
};

} // namespace

TEST_F(PrivateProfileCacheTest, ReadsAnUnchangedFileOnce)
{
    platform::PrivateProfileCache::SetWallClock(&AnHourLater);
    Overwrite("[video]\nwidth=1024\nheight=768\n[Audio]\nmax2dsamples=16\n");
    EXPECT_EQ(Read("video", "width"), "1024");
    EXPECT_EQ(Read("VIDEO", "Height"), "768");
    EXPECT_EQ(Read("audio", "max2dsamples"), "16");
    EXPECT_EQ(Read("audio", "absent"), "(absent)");
    EXPECT_EQ(cache.ReadSection("video").size(), 2u);
    EXPECT_EQ(cache.ReadSectionNames().size(), 2u);
    EXPECT_EQ(cache.Loads(), 1u);
}

TEST_F(PrivateProfileCacheTest, SeesEveryChangeOnDisk)
{
    platform::PrivateProfileCache::SetWallClock(&AnHourLater);
    EXPECT_EQ(Read("video", "width"), "(absent)");

    // Created; replaced by a rename; rewritten in place to the same size with another time; removed.
    Overwrite("[video]\nwidth=800\n");
    EXPECT_EQ(Read("video", "width"), "800");
    ASSERT_TRUE(platform::WriteFileReplacing(path, "[video]\nwidth=640\n", 18));
    EXPECT_EQ(Read("video", "width"), "640");
    SetModified({1'000'000'000, 0});
    EXPECT_EQ(Read("video", "width"), "640");
    Overwrite("[video]\nwidth=320\n");
    SetModified({1'000'000'001, 0});
    EXPECT_EQ(Read("video", "width"), "320");
    ASSERT_TRUE(platform::RemoveFile(path));
    EXPECT_EQ(Read("video", "width"), "(absent)");
    EXPECT_EQ(cache.Loads(), 6u);
}

// A file changed moments before it was read may change again within the same step of its times (on some
// file systems a whole second or two) and keep its size: its copy serves no second call, and the file is
// read again until it has settled.
TEST_F(PrivateProfileCacheTest, ReadsAFreshFileAgainUntilItSettles)
{
    Overwrite("[video]\nwidth=111\n");
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_EQ(Read("video", "width"), "111");
    Overwrite("[video]\nwidth=222\n");
    SetModified(before.st_mtim);
    EXPECT_EQ(Read("video", "width"), "222");
    EXPECT_EQ(cache.Loads(), 2u);

    platform::PrivateProfileCache::SetWallClock(&AnHourLater);
    EXPECT_EQ(Read("video", "width"), "222");
    EXPECT_EQ(Read("video", "width"), "222");
    EXPECT_EQ(cache.Loads(), 3u);
}

TEST_F(PrivateProfileCacheTest, WritesKeepTheirCopyAndWhatOthersWrote)
{
    platform::PrivateProfileCache::SetWallClock(&AnHourLater);
    Overwrite("[video]\nwidth=1024\n");
    EXPECT_EQ(Read("video", "width"), "1024");

    // Another program adds a key; a write made afterwards keeps it, and its own copy serves the reads.
    Overwrite("[video]\nwidth=1024\nvsync=true\n");
    ASSERT_TRUE(cache.WriteValue("video", "height", "768"));
    EXPECT_EQ(Read("video", "height"), "768");
    EXPECT_TRUE(cache.DeleteKey("video", "vsync"));
    EXPECT_EQ(Read("video", "vsync"), "(absent)");
    EXPECT_EQ(cache.Loads(), 2u);

    std::string value;
    ASSERT_TRUE(platform::ReadProfileValue(path, "video", "height", value));
    EXPECT_EQ(value, "768");
    EXPECT_FALSE(platform::ReadProfileValue(path, "video", "vsync", value));

    EXPECT_TRUE(cache.DeleteSection("VIDEO"));
    EXPECT_TRUE(cache.ReadSectionNames().empty());
    EXPECT_FALSE(platform::ReadProfileValue(path, "video", "width", value));
    EXPECT_EQ(cache.Loads(), 2u);
}

TEST_F(PrivateProfileCacheTest, APassSeesOneStateOfTheFile)
{
    platform::PrivateProfileCache::SetWallClock(&AnHourLater);
    Overwrite("[video]\nwidth=1024\nheight=768\n");
    cache.BeginPass();
    EXPECT_EQ(Read("video", "width"), "1024");
    ASSERT_TRUE(platform::WriteFileReplacing(path, "[video]\nwidth=800\nheight=600\n", 29));
    EXPECT_EQ(Read("video", "height"), "768");
    cache.EndPass();
    EXPECT_EQ(Read("video", "height"), "600");
    EXPECT_EQ(cache.Loads(), 2u);
}
