// The UI console commands on a UI controller over recording fakes, run as console lines: the flag words
// each switch and letter command leaves, the page, dialog and property commands, sound and music, the
// help hints with the mission engine, "quit", the return to the login page, the restricted line runner,
// and the controller's own script engine running a command from a page.
#include "vlclient/frontend/UICommands.h"

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "platform/window/EventPump.h"
#include "testkit/FatalErrorRecorder.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIManager.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/MusicManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Sound is off while the settings' flag is, as the program's host reports it.
class OptionsAudioHost final : public AudioHost {
public:
    double GetEngineTime() override { return 0.0; }
    int32_t GetGroundCode(const AudioVector&) override { return 14; }
    // The flag is read from the global options at each call, so what "disableaudio" or
    // "enableaudio" changes holds for the next sound without the host being told.
    bool IsSoundDisabled() override
    {
        return (ClientOptions::Global().diagnosticFlags & kDiagnosticSoundDisabled) != 0;
    }
    // Gives the identity matrix for whatever angles come in, so no test here depends on
    // orientation.
    void RotationFromAngles16(const AudioAngles&, float rows[3][3]) override
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rows[i][j] = i == j ? 1.0f : 0.0f;
    }
};

// Every zone looks alike: no owner (-1) and the same environment, so a zone lookup cannot change
// what the music tests measure.
class NoZones final : public ZoneTable {
public:
    int32_t GetOwnerEmpireById(int32_t) override { return -1; }
    int32_t GetEnvironmentById(int32_t) override { return 2; }
};

// Records its one command, to show what a restricted run lets through.
class ProbeCommand final : public CommandHandler {
public:
    ProbeCommand() { AddToken(InternedName("probe"), 0); }
    void CommandCallback(int, const std::vector<std::string>& args) override { calls.push_back(args); }
    std::vector<std::vector<std::string>> calls;
};

// The recording parts, with the real command handler and the real script engine.
class CommandParts final : public testkit::FakeVorlaneUIParts {
public:
    // Hands over the services as they stand when the handler is made, so they must be filled in
    // before a VorlaneUI is built from these parts.
    std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) override
    {
        return std::make_unique<UICommands>(controller, services);
    }
    std::unique_ptr<UIScriptEngine> CreateScriptEngine() override
    {
        // The qualified call goes past the fake's own override to the plain parts, so page scripts
        // really run instead of being recorded.
        return PlainVorlaneUIParts::CreateScriptEngine();
    }
    // Holds plain pointers into the fixture, which keeps the ownership. The mission script is
    // given as a callable, so it is looked up when needed.
    UICommandServices services;
};

class UICommandsTest : public testkit::VorlaneUIFixture {
protected:
    // The order matters. The folder becomes the working directory and gets its sound file before
    // the database is made, the mission script is made anew only after its fake host is set, and
    // the controller comes last because its parts already need all of these services.
    void SetUp() override
    {
        VorlaneUIFixture::SetUp();
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(folder.Path()));
        folder.Write("beep.mp3", "ID3 beep");
        DatabaseManager::Instance();
        audio = std::make_unique<Audio>(library, host);
        musicAudio = std::make_unique<AudioMusicAdapter>(*audio);
        music = std::make_unique<MusicManager>(*musicAudio, zones);
        MissionScript::Destroy();
        MissionScript::SetHost(&missionHost);
        missions = MissionScript::Instance();
        commandParts.services = {audio.get(), music.get(), [this] { return missions; }};
        // The diagnostic word is global to the process and several tests flip its sound bit, so
        // TearDown puts this value back for the tests that follow.
        m_savedDiagnostics = ClientOptions::Global().diagnosticFlags;
        ui = std::make_unique<VorlaneUI>(false, commandParts);
    }
    // The base goes first, while the sound, music and mission objects the commands point to still
    // exist. Then music, adapter and audio go in the reverse order of their making, since each
    // refers to the next. The working directory is left before the folder member is destroyed and
    // its directory removed.
    void TearDown() override
    {
        VorlaneUIFixture::TearDown();
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        ClientOptions::Global().diagnosticFlags = m_savedDiagnostics;
        music.reset();
        musicAudio.reset();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    void Run(const std::string& line) { parser.ExecuteLine(line); }
    // Returns what was recorded after the mark, which is the journal's size taken just before the
    // step under test.
    std::vector<std::string> JournalOf(size_t mark) const
    {
        return {commandParts.journal.begin() + static_cast<std::ptrdiff_t>(mark), commandParts.journal.end()};
    }

    CommandParser parser;
    testkit::TempDir folder;
    platform::RecordingSoundLibrary library;
    OptionsAudioHost host;
    NoZones zones;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<AudioMusicAdapter> musicAudio;
    std::unique_ptr<MusicManager> music;
    testkit::FakeMissionScriptHost missionHost;
    MissionScript* missions = nullptr;
    CommandParts commandParts;

private:
    std::string m_start;
    uint32_t m_savedDiagnostics = 0;
};

// Each row sets all four flag words to kOther, adds its own starting bits to one of them, runs the
// line and compares all four. For "showcollision false" the client word starts as 0x80000001 with
// the collision bit and must end as 0x80000001, and so must the other three.
TEST_F(UICommandsTest, SwitchesAndLettersSetTheirBitsAndNoOthers)
{
    enum Word { Client, Display, Diagnostic, Feature };
    constexpr uint32_t kOther = 0x80000001u; // bits no command touches
    struct Row {
        const char* line;
        Word word;
        uint32_t before;
        uint32_t after;
    };
    // A switch is cleared only by a single "false" in whatever case: "off", "0" or a second word
    // still sets it. The network commands pick the first bit, the second bit or neither from their
    // one word. With no word, an unknown one, an empty one or two words, "shownetwork" sets both
    // bits.
    const Row rows[] = {
        {"showcollision", Client, 0, kClientShowCollision},
        {"showcollision false", Client, kClientShowCollision, 0},
        {"showcollision FALSE", Client, kClientShowCollision, 0},
        {"showcollision off", Client, 0, kClientShowCollision},
        {"showcollision 0", Client, 0, kClientShowCollision},
        {"showcollision false again", Client, 0, kClientShowCollision},
        {"showcollision true", Client, 0, kClientShowCollision},
        {"showphysics", Client, 0, kClientShowPhysics},
        {"showprojectiles false", Client, kClientShowProjectiles, 0},
        {"showdamageradius", Client, 0, kClientShowDamageRadius},
        {"showspherepack", Client, 0, kClientShowSpherePack},
        {"showskeleton", Client, 0, kClientShowSkeleton},
        {"showfootsteps", Diagnostic, 0, kDiagnosticShowFootsteps},
        {"showaudio false", Diagnostic, kDiagnosticShowAudio, 0},
        {"shownetwork p", Client, kClientShowNetworkSecond, kClientShowNetworkFirst},
        {"shownetwork Vector", Client, kClientShowNetworkFirst, kClientShowNetworkSecond},
        {"shownetwork no", Client, kClientShowNetworkFirst | kClientShowNetworkSecond, 0},
        {"shownetwork", Client, 0, kClientShowNetworkFirst | kClientShowNetworkSecond},
        {"shownetwork x", Client, 0, kClientShowNetworkFirst | kClientShowNetworkSecond},
        {"shownetwork n p", Client, 0, kClientShowNetworkFirst | kClientShowNetworkSecond},
        {"shownetwork \"\"", Client, 0, kClientShowNetworkFirst | kClientShowNetworkSecond},
        {"shownetworkpredict P", Display, 0, kDisplayShowNetworkPredictFirst},
        {"shownetworkpredict none", Display, kDisplayShowNetworkPredictSecond, 0},
        {"enableaudio", Diagnostic, kDiagnosticSoundDisabled, 0},
        {"enableaudio 1 2", Diagnostic, kDiagnosticSoundDisabled, 0},
        {"disableaudio", Diagnostic, 0, kDiagnosticSoundDisabled},
        {"use_help", Feature, 0, kFeatureHelpHints},
        {"use_help false", Feature, kFeatureHelpHints, 0},
    };
    ClientOptions& options = ClientOptions::Global();
    // The pointers stand in the order of the Word enumerators, because a row's word is used as the
    // index.
    uint32_t* const words[] = {&options.clientFlags, &options.displayFlags, &options.diagnosticFlags,
                               &options.featureFlags};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Setting all the words again for each row keeps one row's result from hiding a mistake in
        // the next.
        for (uint32_t* word : words)
            *word = kOther;
        *words[row.word] = kOther | row.before;
        Run(row.line);
        for (int word = 0; word < 4; ++word)
            EXPECT_EQ(*words[word], kOther | (word == row.word ? row.after : 0u)) << word;
    }
    // Switching the help hints off stops the mission script; switching them on does not.
    missions->stopped = false;
    // The table ended with "use_help false", which had already stopped the script. That is why its
    // stopped mark is cleared by hand before these two checks.
    Run("use_help");
    EXPECT_TRUE(missions->IsRunning());
    Run("use_help false");
    EXPECT_FALSE(missions->IsRunning());
}

TEST_F(UICommandsTest, MusicVolumeIsClampedAndNonNumbersChangeNothing)
{
    // The rows build on one another and must stay in this order. A percentage becomes a fraction,
    // so 40 gives 0.4, and 150 ends at 1.0. So does -5, not at 0. After 20 has left 0.2, a word, a
    // missing number and two numbers must each leave that 0.2 alone.
    const std::pair<const char*, float> rows[] = {
        {"music_setvolume 40", 0.4f}, {"music_setvolume 150", 1.0f}, {"music_setvolume 30", 0.3f},
        {"music_setvolume -5", 1.0f}, {"music_setvolume 20", 0.2f},  {"music_setvolume x", 0.2f},
        {"music_setvolume", 0.2f},    {"music_setvolume 5 6", 0.2f}, {"music_setvolume 0", 0.0f},
    };
    for (const auto& [line, volume] : rows) {
        Run(line);
        EXPECT_FLOAT_EQ(music->Volume(), volume) << line;
    }
    Run("music_mute");
    EXPECT_NE(music->GetFlags() & MusicManager::kDisabled, 0u);
    // The extra word does not stop "music_unmute", unlike "music_setvolume", which ignores a line
    // with too many words.
    Run("music_unmute now");
    EXPECT_EQ(music->GetFlags() & MusicManager::kDisabled, 0u);
}

TEST_F(UICommandsTest, WithoutAMusicManagerTheMusicCommandsDoNothing)
{
    // The running program has no music manager until a zone table is given to it.
    ASSERT_FALSE(MusicManager::IsAvailable());
    // Assigning the new controller alone would build it before the old one is released, so the old
    // one is dropped first and two never exist at once.
    ui.reset();
    commandParts.services.music = nullptr;
    ui = std::make_unique<VorlaneUI>(false, commandParts);
    // The fixture's music manager still exists but is no longer wired to the commands, so an
    // unchanged volume shows that they did not reach it some other way.
    const float volume = music->Volume();
    testkit::FatalErrorRecorder fatal;
    for (const char* line : {"music_mute", "music_setvolume 40", "music_unmute"})
        Run(line);
    EXPECT_TRUE(fatal.Texts().empty());
    EXPECT_FLOAT_EQ(music->Volume(), volume);
}

TEST_F(UICommandsTest, DisabledAudioStopsWhatPlaysAndKeepsNewSamplesSilent)
{
    const InternedName beep("beep.mp3");
    const platform::QuickHandle playing = audio->Play2D(beep, 0);
    ASSERT_NE(playing, 0u);
    ASSERT_TRUE(audio->IsPlaying2D(playing));

    Run("disableaudio");
    EXPECT_FALSE(audio->IsPlaying2D(playing));
    // While sound is off Play2D answers 0 instead of a handle.
    EXPECT_EQ(audio->Play2D(beep, 0), 0u);
    EXPECT_FALSE(audio->IsPlaying2D(playing));

    Run("enableaudio");
    EXPECT_NE(audio->Play2D(beep, 0), 0u);
    // This asks about the first handle, not the one just returned: it counts as playing again.
    EXPECT_TRUE(audio->IsPlaying2D(playing));
}

TEST_F(UICommandsTest, PageDialogAndPropertyCommandsActOnTheController)
{
    Run("ui_showpage Credits");
    EXPECT_THAT(OpenPages(), ElementsAre("Credits"));
    // Three lines that must do nothing: no page name, one word too many, and an unknown page. One
    // check after them is enough, since Credits must still be the only open page.
    Run("ui_showpage");
    Run("ui_showpage Login extra");
    Run("ui_showpage NoSuchPage");
    EXPECT_THAT(OpenPages(), ElementsAre("Credits"));

    // Depth is compared with its starting value. The push with an extra word is ignored, so two
    // lines add one level.
    const size_t depth = ui->GetPageStackDepth();
    Run("ui_pushstate");
    Run("ui_pushstate now");
    EXPECT_EQ(ui->GetPageStackDepth(), depth + 1);
    // Login takes the place of Credits, which the push has saved. The pop with an extra word
    // leaves Login open, and the plain one brings Credits back.
    Run("ui_showpage Login");
    Run("ui_popstate again");
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
    Run("ui_popstate");
    EXPECT_THAT(OpenPages(), ElementsAre("Credits"));

    // The quotes make two words one argument. Without a value, or with two unquoted ones, the
    // property keeps its text.
    Run("ui_setprop Login.Login_Progress.Status_Message.Text \"Two words\"");
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "Two words");
    Run("ui_setprop Login.Login_Progress.Status_Message.Text");
    Run("ui_setprop Login.Login_Progress.Status_Message.Text a b");
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "Two words");

    // Of the three lines only the first reaches the HUD: a colour name and a second colour are
    // both refused.
    const size_t mark = commandParts.journal.size();
    Run("ui_sethudcolor #FF8000");
    Run("ui_sethudcolor orange");
    Run("ui_sethudcolor #FF8000 #000000");
    EXPECT_THAT(JournalOf(mark), ElementsAre("hud Colorize #FF8000"));

    Run("ui_invalidversion");
    std::string top;
    ASSERT_NE(ui->GetTopDialog(&top), nullptr);
    EXPECT_EQ(top, "FrontendOKDialog");
    EXPECT_EQ(Property("Dialogs.FrontendOKDialog.OK.OnPress"), "quit");
    // Trailing words do not matter to "ui_hidedialog", while "ui_purgepage" below does nothing
    // when it gets one.
    Run("ui_hidedialog any words");
    EXPECT_EQ(ui->GetTopDialog(), nullptr);

    Run("ui_purgepage Credits x");
    EXPECT_NE(Page("Credits"), nullptr);
    Run("ui_purgepage Credits");
    EXPECT_EQ(Page("Credits"), nullptr);
}

TEST_F(UICommandsTest, QuitPostsTheQuitRequestAndALostLoginQuits)
{
    for (const char* line : {"quit", "quit now", "ui_waslogindisconnect"}) {
        // A quit request stays posted until it is cancelled, so without this the second and third
        // lines would pass on the first one's request.
        platform::CancelPostedQuit();
        Run(line);
        EXPECT_TRUE(platform::IsQuitPosted()) << line;
    }
    platform::CancelPostedQuit();
    Run("ui_waslogindisconnect please");
    EXPECT_FALSE(platform::IsQuitPosted());
}

TEST_F(UICommandsTest, ALostWorldConnectionReturnsToTheLoginPage)
{
    // Leaves a page, two saved states and a dialog behind, so the return to the login page has
    // something of each kind to clear away.
    Run("ui_showpage Credits");
    Run("ui_pushstate");
    Run("ui_pushstate");
    ui->ShowOKDialogNarrow("@WorldConnectionLost");
    ASSERT_NE(ui->GetTopDialog(), nullptr);

    const size_t mark = commandParts.journal.size();
    Run("ui_wasworlddisconnect");
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
    // The stack holds only the set with the HUD page; the login page is shown and connects again.
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
    ASSERT_EQ(ui->GetPageStackDepth(), 1u);
    const std::vector<std::string> journal = JournalOf(mark);
    // Must hold before the last two entries are taken, as stepping back from the end of a shorter
    // journal is undefined.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(journal.end() - 2, journal.end()),
                ElementsAre("login Attach Login", "login RequestConnect"));
    Run("ui_popstate");
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
}

TEST_F(UICommandsTest, RestrictedLinesRunOnlyUICommandsAndRestoreTheRestriction)
{
    ProbeCommand probe;
    // Runs once with no restriction in force and once with one that admits the probe. Both times
    // the probe must stay silent during RunLine, and the earlier handler must be back afterwards.
    for (CommandHandler* before :
         {static_cast<CommandHandler*>(nullptr), static_cast<CommandHandler*>(&probe)}) {
        parser.SetSecureHandlers(before, nullptr);
        UICommands::RunLine("ui_setprop Login.Login_Progress.Status_Message.Text 0.5\nprobe x\n");
        EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Text"), "0.5");
        EXPECT_TRUE(probe.calls.empty());
        EXPECT_EQ(parser.SecureHandler1(), before);
        // Emptied so that the second pass cannot succeed on the value left by the first.
        ui->SetProperty("Login.Login_Progress.Status_Message.Text", "");
    }

    // Without a handler nothing runs, not even unrestricted.
    ui.reset();
    EXPECT_EQ(UICommands::Instance(), nullptr);
    EXPECT_FALSE(parser.HasToken(InternedName("ui_setprop")));
    // The last pass left the probe as the admitted handler, so a line that reached the parser here
    // would show up in its calls.
    UICommands::RunLine("probe y");
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(UICommandsTest, TheControllersScriptEngineRunsCommandsFromPages)
{
    UIBaseObject* text = ui->FindObject("Login.Login_Progress.Status_Message", UITypeText);
    ASSERT_NE(text, nullptr);
    // The script finds Target as a property of the widget it runs for. Its first line copies the
    // value to a new property Shown, and its second passes the value, not the word "Target", to
    // the command, which therefore opens Credits.
    text->SetProperty("Target", u"Credits");
    // The cast down to a widget relies on FindObject having been asked for a text object.
    UIManager::Instance().ExecuteScript(u"Shown = Target\nui_showpage Target", static_cast<UIWidget*>(text));
    EXPECT_THAT(OpenPages(), ElementsAre("Credits"));
    EXPECT_EQ(Property("Login.Login_Progress.Status_Message.Shown"), "Credits");
}

} // namespace
