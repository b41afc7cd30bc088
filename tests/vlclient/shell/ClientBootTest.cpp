// The program's start-up and shutdown order through recording services.
#include "vlclient/shell/ClientBoot.h"

#include "vlclient/shell/BootServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class RecordingBootServices : public BootServices {
public:
    std::vector<std::string> trace;
    // The defaults describe a plain successful start without an animation file. A test changes one
    // before Run to steer a single branch; animsExist = true, for example, adds the
    // LoadUberAnimations step.
    bool display = true, checkPasses = true, animsExist = false, highTextures = true, appRuns = true;
    bool restricted = false;
    // Filled by RunPackLine while restricted is set, in call order.
    std::vector<std::string> restrictedLines;

    void Note(const std::string& step) { trace.push_back(step); }

    // The comma operator notes the step first and then yields the answer. The folder returned here
    // comes back in the expected SetIniFiles and MakeWritable paths.
    std::string RecordWorkingDirectory() override { return Note("RecordWorkingDirectory"), "/games/vl"; }
    bool CreatePlatformReport() override { return Note("CreatePlatformReport"), display; }
    bool RunSystemCheck() override { return Note("RunSystemCheck"), checkPasses; }
    void ParseCommandLine(const std::string& line) override { Note("ParseCommandLine " + line); }
    void SetIniFiles(const std::string& machine, const std::string& client) override
    {
        Note("SetIniFiles " + machine + " " + client);
    }
    void MakeWritable(const std::string& path) override { Note("MakeWritable " + path); }
    void CreateOutputLog() override { Note("CreateOutputLog"); }
    void LoadIniFiles() override { Note("LoadIniFiles"); }
    const char* FindUberMesh() override { return Note("FindUberMesh"), "uber"; }
    void SetMouseExclusive() override { Note("SetMouseExclusive"); }
    void FillSinCosTables() override { Note("FillSinCosTables"); }
    void CreateCommandParserAndFileDatabase() override { Note("CreateCommandParserAndFileDatabase"); }
    void RestrictToFileDatabase() override { Note("RestrictToFileDatabase"), restricted = true; }
    void RunPackLine(const std::string& line) override
    {
        // A line that arrives before RestrictToFileDatabase or after LiftRestriction lands in the
        // main trace with a prefix, which makes the exact comparison of the trace fail.
        if (restricted)
            restrictedLines.push_back(line);
        else
            Note("unrestricted " + line);
    }
    void LiftRestriction() override { Note("LiftRestriction"), restricted = false; }
    void CreateGameObjectDatabase() override { Note("CreateGameObjectDatabase"); }
    void CreateAppServices() override { Note("CreateAppServices"); }
    void CreateEngine(const char* uber) override
    {
        // The null check is needed because adding a null char pointer to a std::string is
        // undefined; a null name is traced as "none".
        Note(std::string("CreateEngine ") + (uber ? uber : "none"));
    }
    void ApplyEngineFeatures() override { Note("ApplyEngineFeatures"); }
    void SetClearColor(uint32_t colour) override { Note("SetClearColor " + std::to_string(colour)); }
    void CreateSpherePackSystem() override { Note("CreateSpherePackSystem"); }
    void SetRenderApp() override { Note("SetRenderApp"); }
    void ApplyDetailLevel(int32_t level) override { Note("ApplyDetailLevel " + std::to_string(level)); }
    void StartAudio() override { Note("StartAudio"); }
    void SetJoltCameraSource(const char* name) override { Note(std::string("SetJoltCameraSource ") + name); }
    bool FileExists(const char* name) override { return Note(std::string("FileExists ") + name), animsExist; }
    void LoadUberAnimations(const char* name) override { Note(std::string("LoadUberAnimations ") + name); }
    void SetTextureReleaseAllowed() override { Note("SetTextureReleaseAllowed"); }
    void StartOfflineTraining() override { Note("StartOfflineTraining"); }
    void SetHighTextureQuality(bool high) override
    {
        Note(high ? "SetHighTextureQuality 1" : "SetHighTextureQuality 0");
    }
    // The query leaves no trace entry, so the expected sequences do not depend on when or how
    // often it is asked.
    bool IsHighTextureQuality() override { return highTextures; }
    void AddTexturePack(uint32_t bit, const char* name) override
    {
        Note("AddTexturePack " + std::to_string(bit) + " " + name);
    }
    bool RunApp() override { return Note("RunApp"), appRuns; }
    void DestroyApp() override { Note("DestroyApp"); }
    void DestroyUIController() override { Note("DestroyUIController"); }
    void NotifyAppShutdown() override { Note("NotifyAppShutdown"); }
    void DestroySpherePackSystem() override { Note("DestroySpherePackSystem"); }
    void DestroyEngine() override { Note("DestroyEngine"); }
    void DeleteAppServices() override { Note("DeleteAppServices"); }
    void DestroyAudioAndFileDatabase() override { Note("DestroyAudioAndFileDatabase"); }
    void DestroyCommandParser() override { Note("DestroyCommandParser"); }
    void DeleteTimer() override { Note("DeleteTimer"); }
    void DeleteOutputLog() override { Note("DeleteOutputLog"); }
    void DestroyPlatformReport() override { Note("DestroyPlatformReport"); }
};

// Compares the whole trace for a run with the default flags. The expected list is built in three
// parts: the fixed start-up steps, the texture packs from two parallel arrays, then the shutdown
// steps.
TEST(ClientBoot, StartupAndShutdownInOrder)
{
    RecordingBootServices s;
    EXPECT_EQ(ClientBoot(s).Run("-C:Hero"), 0);
    std::vector<std::string> expected = {
        "RecordWorkingDirectory",
        "CreatePlatformReport",
        "RunSystemCheck",
        "ParseCommandLine -C:Hero",
        "SetIniFiles /games/vl/machine.ini /games/vl/client.ini",
        "MakeWritable /games/vl/machine.ini",
        "CreateOutputLog",
        "LoadIniFiles",
        "FindUberMesh",
        "SetMouseExclusive",
        "FillSinCosTables",
        "CreateCommandParserAndFileDatabase",
        "RestrictToFileDatabase",
        "LiftRestriction",
        "CreateGameObjectDatabase",
        "CreateAppServices",
        "CreateEngine uber",
        "ApplyEngineFeatures",
        "SetClearColor 0",
        "CreateSpherePackSystem",
        "SetRenderApp",
        "ApplyDetailLevel 0",
        "StartAudio",
        "SetJoltCameraSource camerashake",
        "FileExists anims.ubr",
        "SetTextureReleaseAllowed",
        "SetHighTextureQuality 1",
    };
    const char* packs[] = {"dds_ui.fat",
                           "dds_weapons.fat",
                           "dds_vehicles.fat",
                           "dds_objects.fat",
                           "dds_soldiers.fat",
                           "dds_building_textures.fat",
                           "dds_building_lightmaps.fat",
                           "dds_flora.fat",
                           "dds_rocks.fat",
                           "dds_effects.fat",
                           "dds_samples.fat",
                           "dds_loose.fat",
                           "dds_bridges.fat",
                           "dds_skies.fat"};
    // Entry i belongs to packs[i], so both arrays must keep the same order and length. The values
    // are powers of two with gaps: 2, 8192 and 32768 are not used, which puts dds_bridges.fat at
    // 16384 and dds_skies.fat at 65536.
    const uint32_t bits[] = {1, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 16384, 65536};
    for (int i = 0; i < 14; ++i)
        expected.push_back("AddTexturePack " + std::to_string(bits[i]) + " " + packs[i]);
    for (const char* step :
         {"RunApp", "DestroyApp", "DestroyUIController", "NotifyAppShutdown", "DestroySpherePackSystem",
          "DestroyEngine", "DeleteAppServices", "DestroyAudioAndFileDatabase", "DestroyCommandParser",
          "DeleteTimer", "DeleteOutputLog", "DestroyPlatformReport"})
        expected.push_back(step);
    // Order and length must both match, so an added, missing or moved step fails here.
    EXPECT_THAT(s.trace, ElementsAreArray(expected));

    std::vector<std::string> lines;
    // The patch packs are expected from the highest number down, patch20 first and patch1 last,
    // followed by the startup pack and the batch file. All 22 lines have to run between
    // RestrictToFileDatabase and LiftRestriction to be in this list.
    for (int n = 20; n >= 1; --n)
        lines.push_back("db_open_pack patch" + std::to_string(n));
    lines.push_back("db_open_pack startup");
    lines.push_back("batch build_config.ini");
    EXPECT_THAT(s.restrictedLines, ElementsAreArray(lines));
}

// Checks single steps by membership, not position. Each lookup compares the complete string, so
// the arguments have to match too.
TEST(ClientBoot, OptionalStepsFollowTheirConditions)
{
    RecordingBootServices s;
    s.animsExist = true;
    s.highTextures = false;
    EXPECT_EQ(ClientBoot(s).Run("-W:x -off"), 0);
    const auto has = [&](const std::string& step) {
        return std::find(s.trace.begin(), s.trace.end(), step) != s.trace.end();
    };
    // The existence check uses the name anims.ubr, while the load call gets the name without its
    // extension.
    EXPECT_TRUE(has("LoadUberAnimations anims"));
    EXPECT_TRUE(has("StartOfflineTraining"));
    EXPECT_TRUE(has("SetHighTextureQuality 0"));

    // None of these three words may start the training: one has a slash in place of the dash, one
    // only begins with -off, and one has -off at the end of another option's value.
    RecordingBootServices slash;
    ClientBoot(slash).Run("/off -offline -C:kick-off");
    EXPECT_EQ(std::count(slash.trace.begin(), slash.trace.end(), "StartOfflineTraining"), 0);
}

// A false result from RunApp changes the exit code from 0 to 1, but the shutdown still runs
// through to its last step.
TEST(ClientBoot, AWindowOrInterfaceThatCannotBeMadeExitsWithOneAfterTheShutdown)
{
    RecordingBootServices s;
    s.appRuns = false;
    EXPECT_EQ(ClientBoot(s).Run(""), 1);
    EXPECT_EQ(s.trace.back(), "DestroyPlatformReport");
}

// A refusal returns 1 at once, and the exact traces show that no shutdown step follows, not even
// DestroyPlatformReport. A failed platform report also keeps the system check from running.
TEST(ClientBoot, RefusedMachineExitsWithOneAndMakesNothingElse)
{
    RecordingBootServices check;
    check.checkPasses = false;
    EXPECT_EQ(ClientBoot(check).Run(""), 1);
    EXPECT_THAT(check.trace, ElementsAre("RecordWorkingDirectory", "CreatePlatformReport", "RunSystemCheck"));

    RecordingBootServices display;
    display.display = false;
    EXPECT_EQ(ClientBoot(display).Run(""), 1);
    EXPECT_THAT(display.trace, ElementsAre("RecordWorkingDirectory", "CreatePlatformReport"));
}

} // namespace
