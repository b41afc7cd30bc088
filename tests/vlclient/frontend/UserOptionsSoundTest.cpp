// The option store with its built-in values over the real sound service and OpenAL Soft's wave output: the
// stored provider is not one this platform has, and positional sound plays all the same.
#include "testkit/vlclient/StillAudioHost.h"
#include "vlclient/frontend/UserOptions.h"

#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/OpenAlWaveOutput.h"
#include "testkit/TempDir.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/AudioOptionsAdapter.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/Sample3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One second of a 440 Hz tone as 16-bit mono PCM at 22,050 Hz: the raw track the 3D voices play from.
std::string ToneTrack()
{
    std::string pcm;
    for (int i = 0; i < 22050; ++i) {
        const auto sample = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 22050.0));
        pcm.push_back(static_cast<char>(sample & 0xFF));
        pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    return pcm;
}

} // namespace

TEST(UserOptionsSound, BuiltInOptionsPlayPositionalSoundThroughTheProviderOnOffer)
{
    testkit::OpenAlWaveOutputPath(); // before the process's first OpenAL call
    // The option store opens its provider when it is made: none left by an earlier test may stand in.
    UserOptions::Destroy();
    Audio::Destroy();
    testkit::TempDir dir;
    // Every way out of the test, a failed assertion too, leaves the services and the directory as found.
    struct Restore {
        std::string start = platform::CurrentDirectory();
        ~Restore()
        {
            UserOptions::Destroy();
            Audio::Destroy();
            Audio::SetHost(nullptr);
            DatabaseManager::Destroy();
            platform::ChangeDirectory(start);
        }
    } restore;
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    dir.Write("3dsounds.wav", ToneTrack());
    dir.Write("3dsounds.idx", "tone 0 44100 22050 16\n");
    testkit::CapturingLogSink log;
    testkit::StillAudioHost host;
    Audio::SetHost(&host);
    AudioOptionsAdapter audio;
    ClientOptions::Global() = ClientOptions();
    ClientOptions::Global().SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
    UserOptionsServices services;
    services.audio = &audio;
    UserOptions::SetInstanceServices(services);

    UserOptions* options = UserOptions::Instance();
    EXPECT_EQ(options->Current().soundProvider, UserOptions::kDefaultProvider);
    Audio* sound = Audio::Instance();
    ASSERT_NE(sound->CurrentProvider(), nullptr);
    EXPECT_EQ(sound->CurrentProvider()->Name(), "OpenAL Soft");
    int named = 0;
    for (const testkit::LoggedLine& line : log.Lines())
        named += line.text.find("opened \"OpenAL Soft\"") != std::string::npos;
    EXPECT_EQ(named, 1);

    const uint32_t id = sound->Play3D(InternedName("tone"), 1, AudioVector{10, 0, 0}, 100.0f, 1.0f, 10);
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(sound->Is3DFinished(id));
    sound->Stop3D(id);
    EXPECT_TRUE(sound->Is3DFinished(id));

    // Saving keeps the stored name: option files move between machines.
    ASSERT_TRUE(options->Save());
    const std::string first =
        std::string("setoption \"sound provider\" \"") + UserOptions::kDefaultProvider + "\"\n";
    EXPECT_EQ(dir.Read("user_options.lst").rfind(first, 0), 0u);
}
