// The program's headless run as "-headless" makes it is heard by nobody: on a copy of the shipped data with
// the training map, the offline front end walked into the first lesson and the map loaded, the lesson's
// greeting is played through a sound library that plays it in time to nowhere. No thread is started in the
// process while it runs, the sound output library (OpenAL Soft) is not mapped for it, and the platform report
// names no sound device of the machine.
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/Audio.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

constexpr uint32_t kFrameMs = 50;
// The sound output library the client opens. (The ALSA and PulseAudio client libraries are mapped into every
// process of the client all the same: Debian's SDL links them, and they open nothing until asked.)
constexpr const char* kSoundOutputLibraries[] = {"libopenal.so"};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The ids of this process's threads.
std::set<std::string> Threads()
{
    std::set<std::string> threads;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                threads.insert(entry->d_name);
        closedir(tasks);
    }
    return threads;
}

// The sound output libraries mapped into this process.
std::set<std::string> SoundOutputsMapped()
{
    const std::string maps = ReadFile("/proc/self/maps");
    std::set<std::string> mapped;
    for (const char* library : kSoundOutputLibraries)
        if (maps.find(library) != std::string::npos)
            mapped.insert(library);
    return mapped;
}

TEST(HeadlessHearsNothingTest, AMissionRunsToItsMapWithItsSoundsPlayedWithoutAnOutputOrAThread)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    // The shipped first lesson, which greets the player with a sound.
    ASSERT_TRUE(client.WriteTrainingMap());
    client.realGame = true;
    client.commandLine = "-off -headless";
    client.drawsNothing = true;
    testkit::OfflineMissionEntry entry("selectmissionoffline.Mission0.Button");
    // Only what this process had not mapped or started before shows what the run brings.
    const std::set<std::string> mappedBefore = SoundOutputsMapped();
    const std::set<std::string> threadsBefore = Threads();

    std::set<std::string> threadsStarted;
    std::string providers;
    bool soundPlayed = false;
    int framesAfterLoad = 0;
    client.Run(
        "",
        [&] {
            for (const std::string& thread : Threads())
                if (threadsBefore.count(thread) == 0)
                    threadsStarted.insert(ReadFile("/proc/self/task/" + thread + "/comm"));
            entry.Step(client.clock.ticks);
            const VorlaneGame* game = VorlaneGame::Get();
            if (game == nullptr || !game->IsMapLoaded() || game->IsMapLoadPending())
                return false;
            if (framesAfterLoad++ == 0) {
                providers.clear();
                for (InternedName name : Audio::Instance()->GetProviderNames())
                    providers += std::string(name.Text()) + ";";
            }
            Audio& audio = *Audio::Instance();
            for (const auto& [name, sample] : audio.QuickSamples())
                soundPlayed = soundPlayed || audio.IsPlaying2D(sample->handle);
            return framesAfterLoad >= 20 && soundPlayed;
        },
        1200, kFrameMs);

    EXPECT_GE(framesAfterLoad, 20) << "the map did not load; on page " << client.ActivePage();
    EXPECT_EQ(providers, "Silent output;") << "the sounds go to a library that opens no output";
    EXPECT_TRUE(soundPlayed) << "the lesson's greeting is played as a heard run plays it";
    std::string started;
    for (const std::string& name : threadsStarted)
        started += name; // each ends with its line break
    EXPECT_TRUE(threadsStarted.empty()) << "threads started: " << started;
    for (const std::string& library : SoundOutputsMapped())
        EXPECT_EQ(mappedBefore.count(library), 1u) << library << " was mapped for the run";
    const std::string report = ReadFile(client.dir.File("platformstats.txt"));
    EXPECT_NE(report.find("Device: none: this run plays no sound"), std::string::npos) << report;
}

} // namespace
