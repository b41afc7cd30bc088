// The option store in a temporary working directory with a real command parser and file database: the
// "setoption" command, the option files of the profiles, the copies and the reset groups, against
// recording fakes of the subsystems it drives.
#include "vlclient/frontend/UserOptions.h"

#include "RecordingOptionsServices.h"
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/ClientOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Registers a key-map command, to show which commands an option file may run.
class KeyBindingCommands final : public CommandHandler {
public:
    KeyBindingCommands() { AddToken(InternedName("km_addbinding"), 0); }
    // Keeps one argument per call. at() throws if a line brings fewer than two entries, so a
    // malformed call cannot go unnoticed.
    void CommandCallback(int, const std::vector<std::string>& args) override { lines.push_back(args.at(1)); }
    std::vector<std::string> lines;
};

// What a store with the built-in values saves.
const char* const kBuiltInFile = R"(setoption "sound provider" "Miles Fast 2D Positional Audio"
setoption "sound volume2d" "100"
setoption "sound volume3d" "100"
setoption "sound music" "25"
setoption "sound reverse" "false"
setoption "sound sanctuary" "true"
setoption "sound shuttle" "true"
setoption "sound soi" "true"
setoption "sound soi warning" "true"
setoption "sound soi combat" "true"
setoption "sound temperate" "true"
setoption "sound desert" "true"
setoption "sound arctic" "true"
setoption "sound volcanic" "true"
setoption "sound temperate combat" "true"
setoption "sound desert combat" "true"
setoption "sound arctic combat" "true"
setoption "sound volcanic combat" "true"
setoption "sound victory" "true"
setoption "sound loss" "true"
setoption "sound promotion" "true"
setoption "game always run" "true"
setoption "game head bob" "true"
setoption "game ejected casings" "true"
setoption "game name display type" "0"
setoption "game exclamationhelp" "true"
setoption "game radar auto" "true"
setoption "mouse freelook" "true"
setoption "mouse invert" "false"
setoption "mouse smooth" "false"
setoption "mouse steer" "false"
setoption "mouse reverse pilot" "false"
setoption "mouse sensitivity" "1.000000"
setoption "mouse steeringsensitivity" "0.040000"
setoption "mouse steeringautocenterregion" "0.100000"
setoption "joystick0 reverse pilot" "false"
setoption "joystick0 sensitivity" "1.000000"
setoption "joystick1 reverse pilot" "false"
setoption "joystick1 sensitivity" "1.000000"
setoption "joystick2 reverse pilot" "false"
setoption "joystick2 sensitivity" "1.000000"
setoption "banner scroll speed" "70.000000"
setoption "use mount delay" "false"
setoption "mount delay" "2.000000"
setoption "show latency" "false"
setoption "show stats" "false"
setoption "nice level" "0.000000"
)";

// Most tests make their own store over the client member. Those that need the start-up path go
// through UserOptions::Instance(), which works on ClientOptions::Global(), so they first reset the
// global options and point them at this folder's files.
struct UserOptionsTest : ::testing::Test {
    testkit::TempDir dir;
    // Initialized before the constructor body changes the directory, so it holds the place to
    // return to.
    std::string start = platform::CurrentDirectory();
    CommandParser parser;
    fakes::RecordingOptionsServices services;
    ClientOptions client;
    // One recorder fills all six service slots, so calls to different subsystems land in a single
    // list and their order can be checked.
    UserOptionsServices wiring{&services, &services, &services, &services, &services, &services};

    UserOptionsTest()
    {
        UserOptions::Destroy(); // the global store of an earlier test would answer Instance()
        platform::ChangeDirectory(dir.Path());
        DatabaseManager::Destroy(); // made again on first use, searching this test's folder
        // Both settings files lie in the temporary folder, so nothing a test saves touches the
        // user's own.
        client.SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
        client.SetEngine(&services);
    }
    // The global store goes before the recorder and settings it was wired to, which are members
    // and die after this body. Leaving the folder comes last here, before the dir member removes
    // it.
    ~UserOptionsTest() override
    {
        UserOptions::Destroy();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }

    // A store made this way has the built-in values and the configuration name "default". It reads
    // no option file until a test calls Load().
    std::unique_ptr<UserOptions> Make() { return std::make_unique<UserOptions>(client, wiring); }
    // The marker text tells a key that was never written from one with an empty value.
    std::string Machine(const char* section, const char* key)
    {
        return client.MachineIni().ReadString(section, key, "(absent)");
    }
};

} // namespace

TEST_F(UserOptionsTest, FirstRunKeepsBuiltInValuesAndNamesTheUserConfiguration)
{
    // Instance() builds the global store on its first call, so the options, their files and the
    // services must be in place by then.
    ClientOptions::Global() = ClientOptions();
    ClientOptions::Global().SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
    UserOptions::SetInstanceServices(wiring);
    UserOptions* store = UserOptions::Instance();
    // With no machine file there is no configured name, so the store chooses "user" and writes
    // that choice to the machine file at once.
    EXPECT_EQ(store->ConfigurationName(), u"user");
    EXPECT_EQ(Machine("user", "configuration"), "user");
    EXPECT_TRUE(store->IsLoaded());
    EXPECT_EQ(UserOptions::Instance(), store);

    ASSERT_TRUE(store->Save());
    EXPECT_EQ(dir.Read("user_options.lst"), kBuiltInFile);
    UserOptions::Destroy();
}

TEST_F(UserOptionsTest, TheDefaultProfileRunsFirstAndTheConfiguredOneOverIt)
{
    // The default file gives music 40 and turns the statistics on, and Pilot's file names only
    // music 60. The current values therefore end with 60 and the statistics still on, while
    // Defaults() keeps the 40. Both volumes reach the music service in that order, as 0.40 and
    // 0.60.
    dir.Write("default_options.lst", "setoption \"sound music\" \"40\"\nsetoption \"show stats\" \"true\"\n");
    dir.Write("Pilot_options.lst", "setoption \"sound music\" \"60\"\n");
    dir.Write("machine.ini", "[user]\nconfiguration=Pilot\n");
    ClientOptions::Global() = ClientOptions();
    ClientOptions::Global().SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
    UserOptions::SetInstanceServices(wiring);
    UserOptions* store = UserOptions::Instance();
    EXPECT_EQ(store->Defaults().musicVolume, 40);
    EXPECT_TRUE(store->Defaults().showStats);
    EXPECT_EQ(store->Current().musicVolume, 60);
    EXPECT_TRUE(store->Current().showStats);
    // Neither file names another provider, so the store opens the stored one once loaded.
    EXPECT_THAT(services.calls, ElementsAre("MusicVolume(0.40)", "MusicVolume(0.60)",
                                            "Open3DProvider(Miles Fast 2D Positional Audio,3dsounds)"));
    UserOptions::Destroy();
}

TEST_F(UserOptionsTest, AProviderThePlatformLacksGivesWayToTheFirstItOffers)
{
    testkit::CapturingLogSink log;
    // The requested provider and the built-in one both fail, so the store goes on to the first
    // name on the platform's list. "There" is not tried once "Here" has opened.
    services.failingProviders = {"Miles Fast 2D Positional Audio", "Elsewhere"};
    services.providers = {"Here", "There"};
    auto store = Make();
    parser.ExecuteLine(R"(setoption "sound provider" "Elsewhere")");
    EXPECT_THAT(services.calls, ElementsAre("Open3DProvider(Elsewhere,3dsounds)",
                                            "Open3DProvider(Miles Fast 2D Positional Audio,3dsounds)",
                                            "Open3DProvider(Here,3dsounds)"));
    // The stored choice stays as the user gave it, although another provider was opened.
    EXPECT_EQ(store->Current().soundProvider, "Elsewhere");
    EXPECT_TRUE(log.Contains("Sound provider \"Elsewhere\" is not available; opened \"Here\""));

    // Nothing that opens: an error, and no provider tried twice.
    services.calls.clear();
    // Now the request is the built-in provider itself, so the list of attempts is one shorter: it
    // is not repeated as its own fallback.
    services.failingProviders.insert("Here");
    store->SetSoundProvider("Miles Fast 2D Positional Audio");
    EXPECT_THAT(services.calls, ElementsAre("Open3DProvider(Miles Fast 2D Positional Audio,3dsounds)",
                                            "Open3DProvider(Here,3dsounds)"));
    EXPECT_TRUE(log.Contains("No 3D sound provider could be opened"));

    // Without the sample set no provider can open: the sound service names the file, and no other provider
    // is tried or blamed.
    services.calls.clear();
    // The earlier steps logged messages with the word "provider", which would defeat the last
    // check.
    log.Clear();
    services.trackMissing = true;
    store->SetSoundProvider("Elsewhere");
    EXPECT_THAT(services.calls, ElementsAre("Open3DProvider(Elsewhere,3dsounds)"));
    EXPECT_FALSE(log.Contains("provider"));
}

TEST_F(UserOptionsTest, ARefusedConfigurationInTheMachineFileFallsBackToUser)
{
    // The configured name becomes part of a file name, so one with path separators must not be
    // used. The store takes "user" instead, writes it over the refused name in the machine file
    // and logs what it refused.
    dir.Write("machine.ini", "[user]\nconfiguration=../../etc/x\n");
    testkit::CapturingLogSink log;
    ClientOptions::Global() = ClientOptions();
    ClientOptions::Global().SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
    UserOptions::SetInstanceServices(wiring);
    EXPECT_EQ(UserOptions::Instance()->ConfigurationName(), u"user");
    EXPECT_EQ(Machine("user", "configuration"), "user");
    EXPECT_TRUE(log.Contains("../../etc/x"));
    UserOptions::Destroy();
}

TEST_F(UserOptionsTest, SetoptionReadsEachKindOfValue)
{
    services.failingProviders = {"Broken"};
    auto store = Make();
    struct Case {
        const char* line;
        // The exact list of service calls the line must cause. An empty list means that the value
        // is stored or ignored without a subsystem being told.
        std::vector<std::string> calls;
        // Reads the one setting a row is about. Whole numbers, switches and fractions all become
        // double, so a single comparison serves every row.
        std::function<double(const OptionSettings&)> read;
        double expected;
    };
    auto volume2d = [](const OptionSettings& o) { return double(o.volume2d); };
    // Sensitivity is held between 0.2 and 3, so 0.1 becomes 0.2 and 5 becomes 3. The text "nan"
    // ends at the lower bound.
    auto sensitivity = [](const OptionSettings& o) { return double(o.mouseSensitivity); };
    // A switch is on only for "true" in whatever case. "1" and "yes" both turn it off.
    auto headBob = [](const OptionSettings& o) { return double(o.headBob); };
    // The rows share one store and run in order, so several expect what an earlier row left. "
    // 1.5x" is read as 1.5, and the next two lines, with a missing value and an extra one, must
    // keep it. A volume of "abc" is read as 0. Sanctuary switches tracks 2, 3 and 4 the first time
    // and nothing when repeated. The joystick's number comes from the option name and is the first
    // argument of its call.
    const Case cases[] = {
        {R"(setoption "sound volume2d" "150")", {"EffectsVolume(1.00)"}, volume2d, 100},
        // 150 is compared with the stored 100, so the volume is applied again.
        {R"(setoption "sound volume2d" "150")", {"EffectsVolume(1.00)"}, volume2d, 100},
        {R"(setoption "sound volume2d" "100")", {}, volume2d, 100},
        {R"(setoption "SOUND VOLUME3D" "-5")",
         {"3DVolume(0.00)"},
         [](const OptionSettings& o) { return double(o.volume3d); },
         0},
        {R"(setoption "sound music" "abc")",
         {"MusicVolume(0.00)"},
         [](const OptionSettings& o) { return double(o.musicVolume); },
         0},
        {R"(setoption "game head bob" "1")", {}, headBob, 0},
        {R"(setoption "game head bob" "TRUE")", {}, headBob, 1},
        {R"(setoption "game head bob" "yes")", {}, headBob, 0},
        {R"(setoption "nice level" "-5")",
         {},
         [](const OptionSettings& o) { return double(o.niceLevel); },
         -5},
        {R"(setoption "mouse sensitivity" "0.1")", {}, sensitivity, 0.2f},
        {R"(setoption "mouse sensitivity" "5")", {}, sensitivity, 3},
        {R"(setoption "mouse sensitivity" " 1.5x")", {}, sensitivity, 1.5},
        {R"(setoption "mouse sensitivity")", {}, sensitivity, 1.5},
        {R"(setoption "mouse sensitivity" "2" "extra")", {}, sensitivity, 1.5},
        {R"(setoption "mouse sensitivity" "nan")", {}, sensitivity, 0.2f},
        {R"(setoption "mouse steeringautocenterregion" "0")",
         {},
         [](const OptionSettings& o) { return double(o.mouseSteeringAutoCenter); },
         0.02f},
        {R"(setoption "no such option" "1")", {}, sensitivity, 0.2f},
        {R"(setoption "sound sanctuary" "false")",
         {"Track(2,0)", "Track(3,0)", "Track(4,0)"},
         [](const OptionSettings& o) { return double(o.Music(MusicSwitch::Sanctuary)); },
         0},
        {R"(setoption "sound sanctuary" "false")", {}, [](const OptionSettings&) { return 0.0; }, 0},
        {R"(setoption "sound desert" "no")",
         {"Track(9,0)"},
         [](const OptionSettings& o) { return double(o.Music(MusicSwitch::Desert)); },
         0},
        {R"(setoption "joystick1 sensitivity" "9")",
         {"JoySensitivity(1,3.00)"},
         [](const OptionSettings& o) { return double(o.joystickSensitivity[1]); },
         3},
        {R"(setoption "joystick2 reverse pilot" "true")",
         {"JoyReverse(2,1)"},
         [](const OptionSettings& o) { return double(o.joystickReversePilot[2]); },
         1},
        {R"(setoption "banner scroll speed" "1e2")",
         {},
         [](const OptionSettings& o) { return double(o.bannerScrollSpeed); },
         100},
        {R"(setoption "game name display type" "7")",
         {},
         [](const OptionSettings& o) { return double(o.nameDisplayType); },
         7},
    };
    for (const Case& row : cases) {
        // Cleared for each row, so a row answers only for its own calls.
        services.calls.clear();
        parser.ExecuteLine(row.line);
        EXPECT_EQ(services.calls, row.calls) << row.line;
        EXPECT_FLOAT_EQ(row.read(store->Current()), row.expected) << row.line;
    }

    // The failed provider is followed by the built-in one, which opens here, yet "Broken" stays
    // the stored name.
    services.calls.clear();
    parser.ExecuteLine(R"(setoption "sound provider" "Broken")");
    EXPECT_THAT(services.calls, ElementsAre("Open3DProvider(Broken,3dsounds)",
                                            "Open3DProvider(Miles Fast 2D Positional Audio,3dsounds)"));
    EXPECT_EQ(store->Current().soundProvider, "Broken");
    services.calls.clear();
    // A name of 101 characters is refused before anything is opened, and the stored one stays.
    store->SetSoundProvider(std::string(101, 'p'));
    EXPECT_THAT(services.calls, IsEmpty());
    EXPECT_EQ(store->Current().soundProvider, "Broken");

    // Name plates hear of the display type only once the store is loaded.
    store->Load();
    // Load() itself may call the services, so its calls are dropped. In the table above the same
    // option with "7" was stored without a call, because the store was not loaded then.
    services.calls.clear();
    parser.ExecuteLine(R"(setoption "game name display type" "2")");
    EXPECT_THAT(services.calls, ElementsAre("NameDisplayType(2)"));
}

TEST_F(UserOptionsTest, NegativeNiceLevelIsKeptButSavedAsZero)
{
    auto store = Make();
    parser.ExecuteLine(R"(setoption "nice level" "-5")");
    OptionList list;
    store->GetOptionList(list);
    // One entry for each line of kBuiltInFile. The assertion also keeps back() from being used on
    // an empty list.
    ASSERT_EQ(list.size(), 47u);
    // The list that goes to the file shows 0.000000, while the live setting keeps its -5. Only the
    // saved text is raised to zero.
    EXPECT_EQ(list.back(), (std::pair<std::string, std::string>("nice level", "0.000000")));
    EXPECT_FLOAT_EQ(store->Current().niceLevel, -5.0f);
}

TEST_F(UserOptionsTest, AnOptionFileRunsOnlyOptionCommandsAndRestoresTheEarlierState)
{
    // Makes "km_addbinding" a known command, so its silence below comes from the restriction and
    // not from a missing handler.
    KeyBindingCommands keys;
    dir.Write("user_options.lst",
              "# my options\nkm_addbinding \"W\" \"Forward\"\nsetoption \"show stats\" \"true\"\n");
    auto store = Make();
    // A new store is named "default" and would not look for user_options.lst.
    ASSERT_TRUE(store->SetConfigurationName(u"user"));

    DatabaseManager::Instance()->DiskReadAllowed = 1;
    // Before the load the key commands are the admitted ones. The store must replace that
    // restriction while its file runs, so the binding line does nothing, and then put it back.
    parser.SetSecureHandlers(&keys, nullptr);
    store->Load();
    EXPECT_THAT(keys.lines, IsEmpty());
    EXPECT_TRUE(store->Current().showStats);
    EXPECT_EQ(DatabaseManager::Instance()->DiskReadAllowed, 1);
    EXPECT_EQ(parser.SecureHandler1(), &keys);

    // The second round starts from the opposite state, with no restriction and disk reading off. A
    // load that simply left fixed values behind would fail one of the two rounds.
    parser.SetSecureHandlers(nullptr, nullptr);
    DatabaseManager::Instance()->DiskReadAllowed = 0;
    store->Load();
    EXPECT_EQ(DatabaseManager::Instance()->DiskReadAllowed, 0);
    EXPECT_EQ(parser.SecureHandler1(), nullptr);
}

TEST_F(UserOptionsTest, SaveThenLoadRoundTripsANewConfiguration)
{
    auto store = Make();
    ASSERT_TRUE(store->SetConfigurationName(u"Pilot One"));
    // Each value differs from the built-in one, so a line lost in saving or loading shows up when
    // the two lists are compared.
    for (const char* line :
         {R"(setoption "sound provider" "Other Provider")", R"(setoption "sound volume3d" "55")",
          R"(setoption "sound loss" "false")", R"(setoption "game always run" "false")",
          R"(setoption "mouse sensitivity" "2.25")", R"(setoption "joystick0 sensitivity" "0.5")",
          R"(setoption "mount delay" "3.5")", R"(setoption "nice level" "4")",
          R"(setoption "game name display type" "2")"})
        parser.ExecuteLine(line);
    ASSERT_TRUE(store->Save());
    OptionList saved;
    store->GetOptionList(saved);
    // The first store is gone before the second is made, so the values can only come back through
    // the file.
    store.reset();

    // The database was indexed before the file existed; the saved file is found all the same.
    auto loaded = Make();
    // Still the built-in 100 and not the 55 just saved: making a store does not read the option
    // file.
    EXPECT_EQ(loaded->Current().volume3d, 100);
    ASSERT_TRUE(loaded->SetConfigurationName(u"Pilot One"));
    loaded->Load();
    OptionList read;
    loaded->GetOptionList(read);
    EXPECT_EQ(read, saved);
    EXPECT_EQ(Machine("user", "configuration"), "Pilot One");
}

TEST_F(UserOptionsTest, ASaveThatCannotWriteReportsFailureAndStillCommitsVideo)
{
    testkit::CapturingLogSink log;
    auto store = Make();
    // A directory with the name of the store's option file makes opening it for writing fail. The
    // store has its first name, "default", hence this path.
    ASSERT_TRUE(platform::MakeDirectory("default_options.lst"));
    store->SetViewDistance(700);
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(log.Contains("default_options.lst"));
    // The option file and the video settings are saved apart. The view distance reaches the
    // machine file and the backup even though Save() answers false.
    EXPECT_EQ(Machine("video", "max_yon"), "700");
    EXPECT_EQ(store->Backup().viewDistance, 700);
}

TEST_F(UserOptionsTest, ConfigurationNamesThatCouldLeaveTheDirectoryAreRefused)
{
    auto store = Make();
    // Refused are an empty name, both kinds of slash, two dots, control characters, a character
    // well outside Latin-1 and a name of 101 characters. The list of accepted names below has the
    // other side of those limits: a space, an accented letter and exactly 100 characters.
    const std::u16string refused[] = {
        u"",
        u"../evil",
        u"a/b",
        u"a\\b",
        u"..",
        u"tab\there",
        u"line\nbreak",
        u"\u4E2D",
        std::u16string(101, u'x'),
    };
    for (const std::u16string& name : refused) {
        std::string status;
        EXPECT_FALSE(store->SetConfigurationName(name, &status));
        EXPECT_FALSE(status.empty());
        // A refusal changes nothing: the store keeps its name, and the check after the loop shows
        // that the machine file was not written either.
        EXPECT_EQ(store->ConfigurationName(), u"default");
    }
    EXPECT_EQ(Machine("user", "configuration"), "(absent)");

    for (const std::u16string& name :
         {std::u16string(u"My Config"), std::u16string(u"caf\u00E9"), std::u16string(100, u'x')})
        EXPECT_TRUE(store->SetConfigurationName(name));
}

TEST_F(UserOptionsTest, LastServerIsKeptInTheMachineFileWithoutLineBreaks)
{
    auto store = Make();
    EXPECT_EQ(store->GetLastServer(), u"");
    EXPECT_TRUE(store->SetLastServer(u"Werner"));
    // The name is stored as one line of the machine file. A line break inside it would start a
    // second line, here one that reads as a configuration entry, so the name is refused and the
    // earlier server stays.
    EXPECT_FALSE(store->SetLastServer(u"Evil\r\nconfiguration=../x"));
    EXPECT_EQ(store->GetLastServer(), u"Werner");
}

TEST_F(UserOptionsTest, RevertAppliesWhatDiffersFromTheBackup)
{
    auto store = Make();
    // Must come before the changes, as the backup is the state that the revert returns to.
    store->TakeBackup();
    store->SetMusicVolume(80);
    store->SetVolume2D(50);
    store->SetMusicOption(MusicSwitch::Victory, false);
    store->SetGammaBrightness(0.5f);
    store->SetResolution(1280, 1024);
    parser.ExecuteLine(R"(setoption "mouse sensitivity" "2.5")");
    // The setters have already applied their own values, and only what the revert does is of
    // interest.
    services.calls.clear();

    store->RevertToBackup();
    // Only settings that differ are applied again: effects from 50 back to 100 as 1.00, music from
    // 80 to 25 as 0.25, the three victory tracks, the brightness and the display mode. Mouse
    // sensitivity also goes back to 1, but without a service call.
    EXPECT_THAT(services.calls,
                ElementsAre("EffectsVolume(1.00)", "MusicVolume(0.25)", "Track(25,1)", "Track(26,1)",
                            "Track(27,1)", "EngineContrast(0.00)", "EngineBrightness(1.00)",
                            "DisplayMode(1024,768,0,1)", "UpdateScreenSize"));
    EXPECT_EQ(store->Current().musicVolume, 25);
    EXPECT_FLOAT_EQ(store->Current().mouseSensitivity, 1.0f);
    EXPECT_EQ(client.width, 1024);
}

TEST_F(UserOptionsTest, SetResolutionChangesTheModeOnlyWhenItDiffers)
{
    auto store = Make();
    // These two settings show in the last two arguments of the mode change: 1 and 2 here, against
    // 0 and 1 in the revert test, which leaves them alone.
    client.SetTripleBuffer(true, false);
    client.SetWindowed(true, false);
    services.calls.clear();
    // The size already in force, so no mode change may follow.
    store->SetResolution(1024, 768);
    EXPECT_THAT(services.calls, IsEmpty());
    store->SetResolution(800, 600);
    EXPECT_THAT(services.calls, ElementsAre("DisplayMode(800,600,1,2)", "UpdateScreenSize"));
    EXPECT_EQ(client.height, 600);
}

TEST_F(UserOptionsTest, VideoPresetGroupsPullWhatTheSystemCheckWrote)
{
    // Stands in for the system check by writing into the client settings: distance 1024 and flora
    // 1000 for class 3, distance 200 and no flora for others. The store has to pull these values
    // afterwards to show them.
    services.applyPreset = [this](int32_t machineClass) {
        client.SetMaxYon(machineClass == 3 ? 1024 : 200, true);
        client.SetDetailFlora(machineClass == 3 ? 1000 : 0, true);
    };
    auto store = Make();
    // Differs from the default width of 1024, to show which groups take the default size and which
    // keep the client's.
    client.SetWidth(1280, false);
    store->SetGammaBrightness(0.3f);
    services.machineClass = 3;
    services.calls.clear();

    // Groups 1, 2 and 5 give presets 0, 1 and 4, so the preset is the group less one. Group 1
    // applies the machine's own class, here 3, and takes the default size and brightness.
    store->ResetToDefaults(1, false);
    EXPECT_EQ(services.calls.front(), "ApplyMachineClass(3)");
    const OptionSettings& high = store->Current();
    EXPECT_EQ(high.videoPreset, 0);
    EXPECT_EQ(high.screenWidth, 1024);
    EXPECT_EQ(high.screenHeight, 768);
    EXPECT_EQ(high.viewDistance, 1024);
    // The store keeps flora as a level, and the 1000 written by the preset is read as level 3.
    EXPECT_EQ(high.floraLevel, 3);
    EXPECT_TRUE(high.particleEffects && high.cloudEffects);
    EXPECT_FLOAT_EQ(high.gammaBrightness, 1.0f);

    store->ResetToDefaults(2, false);
    const OptionSettings& low = store->Current();
    EXPECT_EQ(low.videoPreset, 1);
    // Group 2 pulls the client's width of 1280 where group 1 had put 1024. Its view distance of
    // 200 shows that it did not apply class 3.
    EXPECT_EQ(low.screenWidth, 1280);
    EXPECT_EQ(low.viewDistance, 200);
    EXPECT_FALSE(low.particleEffects || low.cloudEffects);

    store->ResetToDefaults(5, true);
    EXPECT_EQ(store->Current().videoPreset, 4);
}

TEST_F(UserOptionsTest, OtherGroupsCopyTheirDefaultsWithoutApplyingThem)
{
    auto store = Make();
    for (const char* line : {R"(setoption "sound music" "90")", R"(setoption "sound victory" "false")",
                             R"(setoption "mouse invert" "true")", R"(setoption "joystick1 sensitivity" "2")",
                             R"(setoption "game radar auto" "false")", R"(setoption "show latency" "true")"})
        parser.ExecuteLine(line);
    services.calls.clear();

    // Group 6 puts back the sound settings and leaves the inverted mouse alone.
    store->ResetToDefaults(6, false);
    EXPECT_EQ(store->Current().musicVolume, 25);
    EXPECT_TRUE(store->Current().Music(MusicSwitch::Victory));
    EXPECT_TRUE(store->Current().mouseInvert);
    // Group 7 puts back the mouse and leaves the joystick at 2.
    store->ResetToDefaults(7, false);
    EXPECT_FALSE(store->Current().mouseInvert);
    EXPECT_FLOAT_EQ(store->Current().joystickSensitivity[1], 2.0f);
    // Group 0 also covers what the two groups before it left: joystick, radar and latency display.
    store->ResetToDefaults(0, false);
    EXPECT_FLOAT_EQ(store->Current().joystickSensitivity[1], 1.0f);
    EXPECT_TRUE(store->Current().radarAuto);
    EXPECT_FALSE(store->Current().showLatency);
    // The resets change the stored values only. A music, track or joystick call here would mean
    // that one had been applied as well.
    for (const std::string& call : services.calls)
        EXPECT_THAT(call, ::testing::Not(::testing::AnyOf(::testing::StartsWith("Music"),
                                                          ::testing::StartsWith("Track"),
                                                          ::testing::StartsWith("Joy"))));
}

TEST_F(UserOptionsTest, PullAndCommitConvertBetweenTheStoreAndTheSettings)
{
    dir.Write("machine.ini", "[video]\ncolor_depth=16\ndetailflora=700\nmesh_detail=medium\nshadows=medium\n"
                             "effect_level=bogus\nuse_background_thread=true\nfullres_rocks=true\n");
    // The store takes its video values from the client settings when it is made, so the file has
    // to be loaded first.
    client.Load();
    auto store = Make();
    const OptionSettings& pulled = store->Current();
    // The store keeps indexes and levels where the file has values: a colour depth of 16 is index
    // 0, and flora 700 is level 2. An unknown effect level is read as 1.
    EXPECT_EQ(pulled.colorDepthIndex, 0);
    EXPECT_EQ(pulled.floraLevel, 2);
    EXPECT_FALSE(pulled.highMeshDetail);
    EXPECT_FALSE(pulled.shadows);
    EXPECT_EQ(pulled.effectsQuality, 1);
    EXPECT_TRUE(pulled.fullRes[7]);

    // Values out of range are brought to the nearest end: flora 9 becomes level 3, written as
    // 1000, and texture quality -3 is written as "low". Colour depth index 1 is written as 32.
    store->SetFloraLevel(9);
    store->SetColorDepthIndex(1);
    store->SetHighMeshDetail(true);
    store->SetShadows(true);
    // Index 0 is the weapons entry of the file and index 7 the rocks entry. The two are set
    // opposite ways, so a mix-up of the indexes would show.
    store->SetFullRes(0, true);
    store->SetFullRes(7, false);
    store->SetTextureQuality(-3);
    services.calls.clear();
    store->CommitVideoSettings();
    EXPECT_EQ(Machine("video", "detailflora"), "1000");
    EXPECT_EQ(Machine("video", "color_depth"), "32");
    EXPECT_EQ(Machine("video", "mesh_detail"), "high");
    EXPECT_EQ(Machine("video", "shadows"), "medium");
    EXPECT_EQ(Machine("video", "texture_quality"), "low");
    EXPECT_EQ(Machine("video", "fullres_weapons"), "true");
    EXPECT_EQ(Machine("video", "fullres_rocks"), "false");
    // No setter touched this one, so the commit has to write back the value that was pulled.
    EXPECT_EQ(Machine("video", "use_background_thread"), "true");
    EXPECT_EQ(Machine("weather", "cloud_effects"), "true");
    EXPECT_EQ(services.calls.back(), "Mesh(0,1)");
    // A commit also renews the backup, so a later revert returns to the committed values, here the
    // limited level 3.
    EXPECT_EQ(store->Backup().floraLevel, 3);
}
