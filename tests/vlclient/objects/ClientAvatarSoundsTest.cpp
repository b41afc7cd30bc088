// The client avatar's loops as the sound service plays them: the kinetic dampener loop of a bail-out fall
// within 25 units of the listener and not beyond, stopped when the avatar goes, silent while sound is
// disabled.
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"

#include "support/ClientAvatarFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kDampener = "kinetic_dampener_loop.wav";

class ClientAvatarSoundsTest : public testing::Test, public testkit::ClientAvatarFixture {
protected:
    void SetUp() override
    {
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        dir.Write("fx.wav", std::string(4000, '\x10'));
        dir.Write("fx.idx", std::string(kDampener) + " 0 2000 22050 16\n");
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        host.audio = audio.get();
    }
    void TearDown() override
    {
        while (!avatars.empty())
            Drop(*avatars.back());
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // A falling avatar after a bail-out whose centre point (1.2 above it) is the distance east of the
    // listener at the origin.
    ClientAvatar& FallingAt(float distance)
    {
        ClientAvatar& avatar = Make();
        avatar.GetGameObject()->mPosition = {distance, 0.0f, -1.2f};
        avatar.SetEffectFlag(AvatarFlags::kEffectBailIdleLoop, true);
        return avatar;
    }
    int Playing() const { return library.PlayingSampleCount(); }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;

private:
    std::string m_start;
};

TEST_F(ClientAvatarSoundsTest, TheDampenerLoopPlaysWithin25AndStopsBeyondAndWithTheAvatar)
{
    ClientAvatar& near = FallingAt(25.0f);
    near.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 1) << "exactly 25 is not beyond";
    near.UpdateLoopingSounds();
    EXPECT_EQ(library.CallsStartingWith("Start3DSample").size(), 1u) << "followed, not started again";
    near.GetGameObject()->mPosition.x = 25.5f;
    near.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 0);
    near.GetGameObject()->mPosition.x = 5.0f;
    near.UpdateLoopingSounds();
    ASSERT_EQ(Playing(), 1);
    Drop(near);
    EXPECT_EQ(Playing(), 0) << "the avatar's destruction stops its loops";
}

TEST_F(ClientAvatarSoundsTest, NothingPlaysWhileSoundIsDisabledOrWithoutTheFlag)
{
    ClientAvatar& avatar = FallingAt(5.0f);
    host.soundDisabled = true;
    avatar.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 0);
    host.soundDisabled = false;
    avatar.SetEffectFlag(AvatarFlags::kEffectBailIdleLoop, false);
    avatar.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 0);
}

} // namespace
