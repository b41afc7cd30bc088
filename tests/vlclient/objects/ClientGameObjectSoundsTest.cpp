// The jammer and burn loops of a client object as the sound service plays them: started at the edge of
// their ranges and not beyond, followed while they play, stopped when the flag goes or the listener leaves,
// and silent while sound is disabled.
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"

#include "support/ClientBodyFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kJammer = "equipment_grenade_jammer_active2.wav";
constexpr const char* kBurn = "equipment_plasma_grenade_continous_burn.wav";

class ClientGameObjectSoundsTest : public testing::Test, public testkit::ClientBodyFixture {
protected:
    void SetUp() override
    {
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        dir.Write("fx.wav", std::string(8000, '\x10'));
        dir.Write("fx.idx", std::string(kJammer) + " 0 2000 22050 16\n" + kBurn + " 2000 2000 22050 16\n");
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        host.audio = audio.get();
    }
    void TearDown() override
    {
        DropAll();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // A client object whose centre point is the distance east of the listener at the origin.
    testkit::BodiedClientObject& MakeAt(float distance)
    {
        testkit::BodiedClientObject& client = Make("thing");
        GameObject& generic = *client.GetGameObject();
        generic.mPosition = {distance, 0.0f, -generic.GetRadius() * 0.5f};
        return client;
    }
    // The 3D samples playing now.
    int Playing() const { return library.PlayingSampleCount(); }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;

private:
    std::string m_start;
};

TEST_F(ClientGameObjectSoundsTest, EachLoopPlaysWithinItsRangeAndNotBeyond)
{
    struct Case {
        uint32_t flag;
        float distance;
        bool plays;
    };
    const Case cases[] = {
        {ClientGameObject::kFlagJammed, 30.0f, true}, // exactly 30 is not beyond
        {ClientGameObject::kFlagJammed, 30.01f, false},
        {ClientGameObject::kFlagBurning, 20.0f, true},
        {ClientGameObject::kFlagBurning, 20.01f, false},
        {ClientGameObject::kFlagBurning, 25.0f, false}, // the jammer's range is not the burn's
        {0, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " at " << c.distance);
        testkit::BodiedClientObject& client = MakeAt(c.distance);
        client.SetClientFlags(c.flag, true);
        const int before = Playing();
        client.UpdateLoopingSounds();
        EXPECT_EQ(Playing() - before, c.plays ? 1 : 0);
        Drop(client); // its destruction stops what it plays
        EXPECT_EQ(Playing(), before);
    }
}

TEST_F(ClientGameObjectSoundsTest, APlayingLoopFollowsTheObjectAndStopsWhenItLeavesOrTheFlagGoes)
{
    testkit::BodiedClientObject& client = MakeAt(10.0f);
    client.SetClientFlags(ClientGameObject::kFlagJammed | ClientGameObject::kFlagBurning, true);
    client.Update(0.1f); // the frame's sound tick is due
    ASSERT_EQ(Playing(), 2);

    client.GetGameObject()->mPosition.x = 25.0f;
    client.Update(0.05f);
    EXPECT_EQ(Playing(), 2) << "not before the next tick";
    client.Update(0.05f);
    EXPECT_EQ(Playing(), 1) << "the burn stops beyond 20, the jammer plays on within 30";
    EXPECT_EQ(library.CallsStartingWith("Start3DSample").size(), 2u) << "moved, not started again";

    client.SetClientFlags(ClientGameObject::kFlagJammed, false);
    client.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 0);
}

TEST_F(ClientGameObjectSoundsTest, AnEndedLoopStartsAgainAndNothingPlaysWhileSoundIsDisabled)
{
    testkit::BodiedClientObject& client = MakeAt(5.0f);
    client.SetClientFlags(ClientGameObject::kFlagJammed, true);
    host.soundDisabled = true;
    client.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 0);

    host.soundDisabled = false;
    client.UpdateLoopingSounds();
    ASSERT_EQ(Playing(), 1);
    for (platform::Sample3dHandle handle : library.Samples())
        library.Finish3D(handle);
    client.UpdateLoopingSounds();
    EXPECT_EQ(Playing(), 1);
}

} // namespace
