// The seed corpus of the recording playback fuzz target, made by the player's own recorder: a recorded
// session, and the same cut inside a record and inside a message. The test checks the checked-in seeds
// against what the recorder makes now; VL_WRITE_FUZZ_SEEDS=1 in the environment writes them instead.
#include "RecordingFiles.h"

#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace recordingtest;

TEST(RecordingFuzzSeeds, MatchWhatTheRecorderMakes)
{
    RecordingFixture fixture;
    testkit::TempDir dir;
    PacketPlayer player;
    LoggingHandler handler;
    RecordSession(fixture, player, dir.File("session.rec"), handler);
    const std::string session = dir.Read("session.rec");
    ASSERT_GT(session.size(), 200u);
    const std::pair<const char*, std::string> seeds[] = {
        {"session.rec", session},
        {"cut_record.rec", session.substr(0, session.size() - 30)},
        {"cut_message.rec", session.substr(0, session.find("world") + 2)},
    };

    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    const std::filesystem::path folder = testkit::FixturesDir() + "/fuzz/RecordingPlayback";
    for (const auto& [name, contents] : seeds) {
        const std::filesystem::path path = folder / name;
        if (write) {
            std::filesystem::create_directories(folder);
            std::ofstream(path, std::ios::binary) << contents;
        }
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), contents) << path;
    }
}
