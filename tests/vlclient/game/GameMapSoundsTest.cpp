// The controller's map sounds as its frame runs them: made from the parts' sound service and object query,
// named for the map on the first frame, heard around the controlled avatar, still while sound is disabled.
#include "GameControllerFixture.h"

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"

namespace gametest {
namespace {

class OneHum final : public AmbientSoundObjects {
public:
    void CollectNear(const Vector3d&, float, std::vector<AmbientSoundObject>& out) override
    {
        AmbientSoundObject hum;
        hum.guid = 40;
        hum.position = Vector3d{10.0f, 0.0f, 0.0f};
        hum.soundName = "hum.wav";
        hum.minRange = 5.0f;
        hum.maxRange = 50.0f;
        out.push_back(hum);
    }
};

class SoundParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    Audio* GetAudio() override { return audio; }
    AmbientSoundObjects* GetAmbientSoundObjects() override { return &hums; }
    bool IsSoundDisabled() override { return disabled; }
    Audio* audio = nullptr;
    OneHum hums;
    bool disabled = false;
};

class GameMapSoundsTest : public GameControllerTest {
protected:
    void SetUp() override
    {
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        dir.Write("fx.wav", std::string(4000, '\x10'));
        dir.Write("fx.idx", "hum.wav 0 2000 22050 16\n");
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        soundParts.audio = audio.get();
        game = std::make_unique<VorlaneGame>(soundParts);
    }
    void TearDown() override
    {
        game.reset();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }
    int PlayingVoices() const { return library.PlayingSampleCount(); }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    SoundParts soundParts{journal, definitions.Database(), clock};

private:
    std::string m_start;
};

TEST_F(GameMapSoundsTest, TheFrameRunsTheMapSoundsAroundTheControlledAvatar)
{
    // No controlled object: nothing is made.
    game->Update(0.02f);
    EXPECT_EQ(nullptr, game->GetMapSounds());

    soundParts.objects->Create("soldier", 7);
    game->SetPlayerObject(7);
    game->Update(0.02f);
    ASSERT_NE(nullptr, game->GetMapSounds());
    EXPECT_EQ("_sounds", game->GetMapSounds()->ListName()); // no map loaded yet
    EXPECT_EQ(40, game->GetMapSounds()->Emitter(5).ownerGuid);
    EXPECT_EQ(1, PlayingVoices());

    // Loading the map's objects frees the emitters and stops their voices.
    game->LoadMapObjects();
    EXPECT_EQ(0, PlayingVoices());

    // With sound disabled the frames leave everything as it is.
    soundParts.disabled = true;
    for (int frame = 0; frame < 60; ++frame)
        game->Update(0.02f);
    EXPECT_EQ(0, PlayingVoices());
    soundParts.disabled = false;
    for (int frame = 0; frame < 60; ++frame)
        game->Update(0.02f);
    EXPECT_EQ(1, PlayingVoices());
}

} // namespace
} // namespace gametest
