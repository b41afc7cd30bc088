// The options window from the shipped markup, driven through the UI manager over the option store with
// recording services and a recording key-mapping page: configurations saved, listed, loaded and deleted by
// name, the save-on-exit dialog, the tabs' Default buttons, and the video tab's controls and resolutions.
#include "RecordingOptionsServices.h"

#include "game_engine/render/RenderCore.h"
#include "platform/sys/FileSystem.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/UISliderbar.h"
#include "utils/CommandParser.h"
#include "vlclient/frontend/DisplayModeList.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/KeyMapUI.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/frontend/VideoOptionsUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using testkit::FrontEndHarness;

namespace {

// The key-mapping page as the window drives it: each call, with the key-map manager's user name where the
// call works on a configuration's files.
class RecordingKeyMapPage final : public KeyMapUI {
public:
    // The record is the fixture's own vector, held by reference, so it must outlive this page.
    // TearDown resets the UI while the fixture's members still exist, which keeps that order.
    explicit RecordingKeyMapPage(std::vector<std::string>& calls) : m_calls(calls) {}
    void Attach(UIPage*) override { m_calls.push_back("Attach"); }
    void Detach() override { m_calls.push_back("Detach"); }
    void Update(uint32_t) override {}
    bool IsPageVisible() const override { return false; }
    void OnKeyDown(uint8_t, int32_t) override {}
    void OnKeyUp(uint8_t, int32_t) override {}
    void OnMouseInput(const MouseState&) override {}
    void OnJoystickInput(const JoystickEvent&) override {}
    // The five calls that work on a configuration's files report success, so the window takes its
    // success path and what differs between tests is the order and the names recorded.
    bool Save() override { return Named("Save"); }
    bool Delete() override { return Named("Delete"); }
    bool Reload() override { return Named("Reload"); }
    bool Revert() override { return Named("Revert"); }
    bool RestoreDefaults() override { return Named("RestoreDefaults"); }
    void LoadDeviceOptions() override { m_calls.push_back("LoadDeviceOptions"); }
    void SaveDeviceOptions() override { m_calls.push_back("SaveDeviceOptions"); }
    bool IsDirty() const override { return dirty; }
    // While this is false the page reports no unsaved key mappings of its own.
    bool dirty = false;

private:
    // Reads the user name at the moment of the call, not when a test checks the record. An entry
    // such as "Save userdefault" therefore also proves that the manager had already been switched
    // to that name before the page was told to save.
    bool Named(const char* call)
    {
        m_calls.push_back(std::string(call) + " " + KeyMapManager::Instance()->UserName());
        return true;
    }
    std::vector<std::string>& m_calls;
};

// A file that is missing or cannot be opened gives an empty string, so a search for expected text
// in it fails like any other mismatch.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    // The stream is a temporary: it closes at the end of this statement, so the text is on disk
    // before the next line runs. An existing file of that name is replaced.
    std::ofstream(path) << text;
}

class VideoOptionsUITest : public FrontEndHarness {
protected:
    // The console the option files run through.
    CommandParser parser;

    void SetUp() override
    {
        // The base fixture comes first because the engine folder and the front-end parts used
        // below belong to it.
        FrontEndHarness::SetUp();
        ClientOptions& options = ClientOptions::Global();
        // ClientOptions is shared by the whole process, so its values are kept here before the
        // first change and put back by TearDown. The flag is stored as 1 or 0 to fit the integer
        // array.
        m_saved = {options.width, options.height, options.windowed ? 1 : 0, options.performanceLevel};
        options.width = 1024;
        options.height = 768;
        options.windowed = false;
        // The global options now hold a pointer into this fixture. TearDown has to clear it before
        // the fixture's members are destroyed.
        options.SetEngine(&services);
        UserOptionsServices store;
        store.audio = &services;
        store.music = &services;
        store.display = &services;
        store.systemCheck = &services;
        UserOptions::SetInstanceServices(store);
        services.providers = {"Open Positional", "Open Headphones"};
        // The option files live in the working directory: a folder of the test's own, below another one
        // that holds a file a traversing name would reach.
        m_start = platform::CurrentDirectory();
        m_work = engine.directory.Path() + "/work";
        platform::MakeDirectory(m_work);
        // A fatal failure in SetUp keeps the test body from running, so no test writes or deletes
        // option files in the folder the test program was started from.
        ASSERT_TRUE(platform::ChangeDirectory(m_work));
        // Both hooks have to be in place before Begin starts the front end. They capture the
        // fixture and not copies of its data, so a test that replaces the mode list before Begin
        // gets its own list.
        frontEndParts.makeKeyMapUI = [this] { return std::make_unique<RecordingKeyMapPage>(keyMapCalls); };
        frontEndParts.displayModes = [this] { return modes; };
    }
    void TearDown() override
    {
        // The UI goes first, while the services, the call record and the test's working directory
        // it may still use are all in place.
        ui.reset();
        FrontEndHarness::TearDown();
        // The working directory belongs to the process: left as it is, the next test would start
        // inside this test's folder.
        platform::ChangeDirectory(m_start);
        ClientOptions& options = ClientOptions::Global();
        // The services object dies with the fixture, and the global options would otherwise keep a
        // dangling pointer to it.
        options.SetEngine(nullptr);
        options.width = m_saved[0];
        options.height = m_saved[1];
        options.windowed = m_saved[2] != 0;
        options.performanceLevel = m_saved[3];
    }

    // The controller over the shipped pages, on the page the window opens over.
    void Begin()
    {
        // Mode lists and any other state read at start-up must be set before this call. State read
        // when the window opens, such as the windowed flag, can still be changed between this and
        // OpenOptionsWindow.
        Start();
        ui->FindPopup("selectempireoffline");
        Frame();
    }

    // Usable only after Begin, which has the front end create the window; before that there is
    // nothing to dereference.
    VideoOptionsUI& Window() const { return *frontEndParts.optionsWindow; }
    UserOptions& Store() const { return *ui->GetUserOptions(); }
    // Paths are relative to the options window. The cast is unchecked, so the type constant must
    // be the one that belongs to Widget; a null result stays null for the caller to test.
    template <class Widget> Widget* Find(const std::string& path, int type) const
    {
        return static_cast<Widget*>(ui->FindObject("VideoOptions." + path, type));
    }
    UICheckbox* Box(const std::string& path) const { return Find<UICheckbox>(path, UITypeCheckbox); }
    UISliderbar* Slider(const std::string& path) const { return Find<UISliderbar>(path, UITypeSliderbar); }
    UIDropdownbox* Drop(const std::string& path) const
    {
        return Find<UIDropdownbox>(path, UITypeDropdownbox);
    }
    UITextbox* NameBox() const { return Find<UITextbox>("LoadSave.ConfigurationName", UITypeTextbox); }
    // Takes the full path, unlike the finders above. A widget that does not exist counts as not
    // shown, so a false result alone does not prove that the path names anything.
    bool Shown(const std::string& path) const
    {
        UIWidget* widget = Widget(path);
        return widget != nullptr && widget->IsVisible();
    }

    // The player moves a slider; a drop-down box takes an item by the arrow keys, as it does when focused.
    void Slide(const std::string& path, int32_t value)
    {
        UISliderbar* slider = Slider(path);
        ASSERT_NE(slider, nullptr) << path;
        // The tests read the option store straight after this, so the window's reaction to the new
        // value has to happen within the call.
        slider->SetValue(value, true);
    }
    void Choose(const std::string& path, int32_t index)
    {
        UIDropdownbox* box = Drop(path);
        ASSERT_NE(box, nullptr) << path;
        UIMessage key;
        key.type = UIMessageKeyDown;
        // Selects the neighbour and lets one arrow key make the last step, so the choice passes
        // through the box's own key handling. Index 4 is set to 3 and moved Down; index 0 has no
        // row above it, so it is set to 1 and moved Up, which needs a list of at least two items.
        if (index > 0) {
            box->SetSelectedItemIndex(index - 1);
            key.key = UIMessage::Down;
        } else {
            box->SetSelectedItemIndex(index + 1);
            key.key = UIMessage::Up;
        }
        box->ProcessMessage(key);
        ASSERT_EQ(box->GetSelectedItemIndex(), index) << path;
    }
    // The player clicks the drop-down box's face, then the item's row where the open list shows it.
    void Point(const std::string& path, int32_t index)
    {
        UIDropdownbox* box = Drop(path);
        ASSERT_NE(box, nullptr) << path;
        // Puts a second between this click and any earlier one, so the two cannot be taken for a
        // double click.
        Frame(1000);
        ASSERT_TRUE(Click("VideoOptions." + path));
        ASSERT_TRUE(box->IsOpen()) << path;
        const UIRect list = box->GetListbox()->GetWorldRect();
        const int32_t rowHeight = box->GetRowTemplate()->GetSize().y;
        UIMessage message;
        message.x = list.left + 10;
        // Aims at the middle of the row. With rows 20 high, index 2 lies 2 * 20 + 10 = 50 below
        // the list's top. This holds only while the list is scrolled to its start and the row is
        // within its visible part.
        message.y = list.top + index * rowHeight + rowHeight / 2;
        Frame(1000);
        // The messages go straight to the UI manager in the order a real click produces them: the
        // pointer arrives, the button goes down, the button comes up.
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp}) {
            message.type = type;
            UIManager::Instance().ProcessMessage(message);
        }
        // Picking a row must also close the list; one left open would cover the controls below it
        // for the next click.
        EXPECT_FALSE(box->IsOpen()) << path;
        ASSERT_EQ(box->GetSelectedItemIndex(), index) << path;
    }
    // The names of the load dialog's items with their slots.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> rows;
        auto* list = static_cast<UIListbox*>(ui->FindObject("/Dialogs.OptionsLoad.List", UITypeListbox));
        for (const UIData* item : list->GetDataSource()->GetItems()) {
            // A fresh string for each row, so no slot can carry over from the row before. A row
            // reads like "2 b".
            std::string slot;
            item->GetPropertyNarrow("slot", slot);
            rows.push_back(slot + " " + item->GetName());
        }
        return rows;
    }
    std::vector<std::string> Resolutions() const
    {
        std::vector<std::string> rows;
        // Reads the data source behind the resolution box and not the box itself, so it also works
        // while the window is hidden. A row reads like "2 1024 x 768".
        auto* source = static_cast<UIDataSource*>(
            ui->FindObject("/Datasources.VideoResolutionDataSource", UITypeDataSource));
        for (const UIData* item : source->GetItems()) {
            std::string index;
            item->GetPropertyNarrow("index", index);
            rows.push_back(index + " " + item->GetName());
        }
        return rows;
    }
    size_t Count(const std::string& call) const
    {
        // Matches the whole recorded text, arguments included: "MusicVolume(0.80)" does not count
        // a call with 0.25.
        return static_cast<size_t>(std::count(services.calls.begin(), services.calls.end(), call));
    }
    size_t CountPrefix(const std::string& prefix) const
    {
        // For calls whose later arguments do not matter: "DisplayMode(" counts every size,
        // "DisplayMode(800,600,0," only that one.
        return static_cast<size_t>(
            std::count_if(services.calls.begin(), services.calls.end(),
                          [&](const std::string& call) { return call.starts_with(prefix); }));
    }

    fakes::RecordingOptionsServices services;
    // Filled by the key-mapping page through the reference it was given, in call order and across
    // all openings of the window within one test.
    std::vector<std::string> keyMapCalls;
    // The default list holds the 1024 x 768 that SetUp gives the client, so opening the video tab
    // needs no extra row. 800 x 600 is at index 1, which the preset checks rely on.
    std::vector<DisplayModeSize> modes{{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
    std::string m_work;

private:
    // Width, height, windowed and performance level, in that order; SetUp and TearDown must agree
    // on it.
    std::array<int32_t, 4> m_saved{};
    std::string m_start;
};

TEST(DisplayModeListTest, KeepsTheSquareShapesUntilTheWidthsStartOver)
{
    // In the first case 1280 x 720 is dropped for its 16:9 shape, while 4:3 sizes and the 5:4 size
    // 1280 x 1024 stay. In the second the width falls from 800 back to 640, which ends the list,
    // so the 1024 x 768 after it is not taken either. Only wide modes, or no modes, give an empty
    // result.
    const struct {
        std::vector<DisplayModeSize> modes;
        std::vector<DisplayModeSize> kept;
    } cases[] = {
        {{{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 960}, {1280, 1024}, {1600, 1200}},
         {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}}},
        {{{640, 480}, {800, 600}, {640, 480}, {1024, 768}}, {{640, 480}, {800, 600}}},
        {{{1280, 720}, {1920, 1080}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayModeList::Select(c.modes), c.kept);

    UIDataSource source;
    // A row left from an earlier fill. The count of 3 below holds only if Fill replaces the old
    // contents instead of adding to them.
    source.AddChild(new UIData);
    DisplayModeList::Fill(source, {{800, 600}, {800, 600}, {1024, 768}});
    ASSERT_EQ(source.GetItems().size(), 3u);
    std::string width, height, index;
    source.GetItems()[2]->GetPropertyNarrow("width", width);
    source.GetItems()[2]->GetPropertyNarrow("height", height);
    source.GetItems()[2]->GetPropertyNarrow("index", index);
    EXPECT_EQ(source.GetItems()[2]->GetName() + " " + width + " " + height + " " + index,
              "1024 x 768 1024 768 2");
    // Two modes of one size: lookups by name find the first.
    EXPECT_EQ(DisplayModeList::IndexOf(source, 800, 600), 0);
    EXPECT_EQ(DisplayModeList::IndexOf(source, 1024, 768), 2);
    // A size that is not listed also gives 0, so the result alone cannot tell "first row" from
    // "not found".
    EXPECT_EQ(DisplayModeList::IndexOf(source, 1152, 864), 0);
}

TEST_F(VideoOptionsUITest, AttachesHiddenToTheShippedMarkupWithEveryTextInTheStringTable)
{
    // Has to exist before Begin, because the messages it captures are written while the markup
    // loads.
    testkit::CapturingUILog log;
    Begin();
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
    ASSERT_NE(frontEndParts.optionsWindow, nullptr);
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_EQ(Window().GetCurrentTab(), VideoOptionsUI::kKeyMapTab);
    // Start-up attaches the page and nothing more: device options and key maps stay untouched
    // until the window is opened.
    EXPECT_EQ(keyMapCalls, std::vector<std::string>{"Attach"});
    EXPECT_EQ(Window().GetNormalOpacity(), 0.8f);

    // Every key the window's markup and code show has its text.
    std::set<std::string> keys{"@SaveOptionsOnExit", "@SaveOptionsError"};
    const std::regex key("@[A-Za-z0-9_]+");
    for (const char* file : {"options.ui", "dialogs.ui"}) {
        const std::string markup = ReadAll(testkit::StartupDataDir() + "/" + file);
        // The iterator keeps positions inside the searched string, so the markup must be a named
        // variable that outlives the loop and not a temporary.
        for (auto it = std::sregex_iterator(markup.begin(), markup.end(), key); it != std::sregex_iterator();
             ++it)
            keys.insert(it->str());
    }
    const std::string table = ReadAll(testkit::StartupDataDir() + "/english.str");
    // The line break in front and the equals sign behind make this a match of the whole key:
    // "@Save" is not satisfied by a line for "@SaveOptionsError". A key on the table's very first
    // line would not be found, as no line break precedes it.
    for (const std::string& name : keys)
        EXPECT_NE(table.find("\n" + name + "="), std::string::npos) << name;
}

TEST_F(VideoOptionsUITest, OpensOnceWithTheBackgroundOfItsSideAndATab)
{
    Begin();
    // The second argument says which side opens the window: true shows the front end's background
    // and dialogs, false the ones used in game.
    ui->OpenOptionsWindow(VideoOptionsUI::kKeyMapTab, true);
    ASSERT_TRUE(Window().IsVisible());
    EXPECT_TRUE(Shown("VideoOptions.FrontendBackground"));
    EXPECT_FALSE(Shown("VideoOptions.Background"));
    EXPECT_TRUE(Box("KeymapCheckbox")->IsChecked());
    EXPECT_TRUE(Shown("VideoOptions.KeymapOptionsPage"));
    EXPECT_FALSE(Shown("VideoOptions.VideoOptionsPage"));
    Frame();
    EXPECT_TRUE(ui->IsKeyboardCaptured());

    // A second open while shown takes no second backup.
    Store().SetMusicVolume(60);
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, false);
    // 25 is the volume from before the edit. A second backup would have stored 60, and Cancel
    // could then no longer bring back the value the player started with. The tab asked for by the
    // second call is ignored too.
    EXPECT_EQ(Store().Backup().musicVolume, 25);
    EXPECT_EQ(Window().GetCurrentTab(), VideoOptionsUI::kKeyMapTab);

    // The tab check boxes act as a group: checking one unchecks the other and swaps the visible
    // page.
    ASSERT_TRUE(Click("VideoOptions.SoundCheckbox"));
    EXPECT_EQ(Window().GetCurrentTab(), VideoOptionsUI::kSoundTab);
    EXPECT_FALSE(Box("KeymapCheckbox")->IsChecked());
    EXPECT_TRUE(Shown("VideoOptions.SoundOptionsPage"));
    EXPECT_FALSE(Shown("VideoOptions.KeymapOptionsPage"));
    // Help opens on the topic of the current tab, so the tab has to be switched before this click
    // for the sound topic to be selected.
    ASSERT_TRUE(Click("VideoOptions.HelpButton"));
    EXPECT_TRUE(Shown("Help"));
    const UIData* topic =
        static_cast<UIListbox*>(ui->FindObject("Help.HelpList", UITypeListbox))->GetSelectedData();
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->GetName(), "OptionsSound");
}

TEST_F(VideoOptionsUITest, SavingTheDefaultConfigurationSavesItAsUserdefaultWithItsKeyMaps)
{
    Begin();
    // "Default" is reserved for the built-in settings, so a save under it has to go to another
    // name. The checks below follow that name through the text box, the store, the file, the
    // machine INI and the key maps.
    ASSERT_TRUE(Store().SetConfigurationName(u"Default"));
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    EXPECT_EQ(NameBox()->GetLocalText(), u"Default");
    Slide("SoundOptionsPage.SoundMusic", 70);
    ASSERT_TRUE(Click("VideoOptions.LoadSave.SaveButton"));

    EXPECT_FALSE(Window().IsVisible());
    EXPECT_EQ(NameBox()->GetLocalText(), u"userdefault");
    EXPECT_EQ(Store().ConfigurationName(), u"userdefault");
    // The file name is the configuration's name followed by "_options.lst", and each option is a
    // console command that can be run again to load it.
    EXPECT_NE(ReadAll("userdefault_options.lst").find("setoption \"sound music\" \"70\""), std::string::npos);
    EXPECT_FALSE(platform::IsRegularFile("Default_options.lst"));
    EXPECT_EQ(ClientOptions::Global().MachineIni().ReadString("user", "configuration", ""), "userdefault");
    // The order matters: device options are read when the window opens, and the key maps are saved
    // only after the user name has changed, so they land beside the new option file and not under
    // "Default".
    const std::vector<std::string> expected{"Attach", "LoadDeviceOptions", "Save userdefault",
                                            "SaveDeviceOptions"};
    EXPECT_EQ(keyMapCalls, expected);

    // Typed, any case of "default" closes the panel's Save and Delete.
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    // Typing adds to what the box holds, so it is emptied first.
    NameBox()->SetLocalText(u"");
    ASSERT_TRUE(Type("VideoOptions.LoadSave.ConfigurationName", "DEFAULT"));
    EXPECT_FALSE(Widget("VideoOptions.LoadSave.SaveButton")->IsEnabled());
    EXPECT_FALSE(Widget("VideoOptions.LoadSave.DeleteButton")->IsEnabled());
    // The box now reads "DEFAULT2". Only the whole word is reserved, so a name that merely starts
    // with it can be saved.
    ASSERT_TRUE(Type("VideoOptions.LoadSave.ConfigurationName", "2"));
    EXPECT_TRUE(Widget("VideoOptions.LoadSave.SaveButton")->IsEnabled());
}

TEST_F(VideoOptionsUITest, TheLoadDialogListsLoadsAndDeletesConfigurationsByName)
{
    // Names that test the listing: the suffix matches in any case, so "mixed_OPTIONS.lst" gives
    // "mixed"; a doubled suffix is cut at its first occurrence and gives "a"; both spellings of
    // default are left out, as are the file with no name before the suffix and the one with
    // another extension.
    for (const char* file : {"zed_options.lst", "a_options.lst_options.lst", "default_options.lst",
                             "DEFAULT_Options.LST", "mixed_OPTIONS.lst", "notes.txt", "_options.lst"})
        WriteText(file, "setoption \"sound music\" \"30\"\n");
    // A volume of its own, different from the 30 in the other files and from the initial 25, so
    // the 40 seen after loading can only come from this file.
    WriteText("b_options.lst", "setoption \"sound music\" \"40\"\n");
    // The program's file database indexes its working directory when it starts.
    DatabaseManager::Instance()->AddPath(m_work);
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, false);
    NameBox()->SetLocalText(u"kept");
    ASSERT_TRUE(Click("VideoOptions.LoadSave.LoadButton"));
    ASSERT_TRUE(Shown("Dialogs.OptionsLoad"));
    EXPECT_TRUE(Shown("Dialogs.OptionsLoad.Background"));
    EXPECT_FALSE(Shown("Dialogs.OptionsLoad.FrontendBackground"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1 a", "2 b", "3 mixed", "4 zed"}));
    EXPECT_TRUE(Widget("Dialogs.OptionsLoad.OK")->IsEnabled());

    // Delete in the dialog removes the selected configuration and keeps the box's name. The player's
    // clicks come a second apart (two quick ones make a double click, which loads).
    Frame(1000);
    // Rows are 20 high, so 3 * 20 + 10 = 70 is the middle of the fourth row, "zed".
    ASSERT_TRUE(ClickAt("Dialogs.OptionsLoad.List", 20, 3 * 20 + 10));
    Frame(1000);
    ASSERT_TRUE(Click("Dialogs.OptionsLoad.Delete"));
    EXPECT_FALSE(platform::IsRegularFile("zed_options.lst"));
    // The key maps are deleted under the selected name although the text box says "kept". The
    // manager is switched to "zed" for that call and back afterwards, as the user name check below
    // shows.
    EXPECT_EQ(keyMapCalls.back(), "Delete zed");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1 a", "2 b", "3 mixed"}));
    EXPECT_EQ(NameBox()->GetLocalText(), u"kept");
    EXPECT_EQ(KeyMapManager::Instance()->UserName(), "kept");

    Frame(1000);
    // The middle of the second row, at height 30: "b".
    ASSERT_TRUE(ClickAt("Dialogs.OptionsLoad.List", 20, 1 * 20 + 10));
    Frame(1000);
    ASSERT_TRUE(Click("Dialogs.OptionsLoad.OK"));
    EXPECT_FALSE(Shown("Dialogs.OptionsLoad"));
    EXPECT_EQ(Store().ConfigurationName(), u"b");
    EXPECT_EQ(Store().Current().musicVolume, 40);
    EXPECT_EQ(Slider("SoundOptionsPage.SoundMusic")->GetValue(), 40);
    EXPECT_EQ(NameBox()->GetLocalText(), u"b");
    // Device options are read again after the key maps have been reloaded, so this is the last
    // call, and "Reload b" is looked for anywhere before it.
    EXPECT_EQ(keyMapCalls.back(), "LoadDeviceOptions");
    EXPECT_NE(std::find(keyMapCalls.begin(), keyMapCalls.end(), "Reload b"), keyMapCalls.end());
}

TEST_F(VideoOptionsUITest, ANameThatLeavesTheFolderSavesAndDeletesNothing)
{
    // With the suffix added, the name "../x" leads to this file, one level above the working
    // directory.
    WriteText("../x_options.lst", "kept\n");
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    const std::vector<std::string> before = keyMapCalls;
    // Each button must refuse the name by itself. Delete is tried first, while the file is certain
    // to exist; its unchanged text then shows that neither button touched it.
    for (const char* button : {"VideoOptions.LoadSave.DeleteButton", "VideoOptions.LoadSave.SaveButton"}) {
        NameBox()->SetLocalText(u"../x");
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(ReadAll("../x_options.lst"), "kept\n") << button;
        EXPECT_TRUE(Window().IsVisible()) << button;
        const auto* status =
            static_cast<UIText*>(ui->FindObject("VideoOptions.LoadSave.StatusText", UITypeText));
        // The status line repeats the refused name, so the player can see what was wrong with it;
        // the window stays open for another try.
        EXPECT_NE(status->GetLocalText().find(u".."), std::u16string::npos) << button;
    }
    // The refusal comes before the key-mapping page is told anything, so its files are not touched
    // under the bad name either.
    EXPECT_EQ(keyMapCalls, before);
    EXPECT_EQ(Store().ConfigurationName(), u"user");
}

TEST_F(VideoOptionsUITest, CancelAsksBeforeDroppingEditsAndRestoresTheBackup)
{
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    // With nothing edited there is nothing to ask about, so the window closes without showing the
    // dialog.
    ASSERT_TRUE(Click("VideoOptions.CancelButton"));
    EXPECT_FALSE(Window().IsVisible()) << "no edit: closed at once";
    EXPECT_FALSE(Shown("Dialogs"));

    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    ASSERT_EQ(Slider("SoundOptionsPage.SoundMusic")->GetValue(), 25);
    Slide("SoundOptionsPage.SoundMusic", 80);
    EXPECT_EQ(Store().Current().musicVolume, 80);
    // The edit is heard at once, as the volume divided by 100, before anything is saved. That is
    // why Cancel must also undo it in the audio service and not just in the store.
    EXPECT_EQ(Count("MusicVolume(0.80)"), 1u);
    ASSERT_TRUE(Click("VideoOptions.CancelButton"));
    ASSERT_TRUE(Shown("Dialogs.FrontendOKCancelDialog"));
    // Cancel in this dialog means leaving without saving: it closes the dialog and the window
    // together and does not return to the edits.
    ASSERT_TRUE(Click("Dialogs.FrontendOKCancelDialog.Cancel"));
    EXPECT_FALSE(Shown("Dialogs.FrontendOKCancelDialog"));
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_EQ(Store().Current().musicVolume, 25);
    // Restoring the backup sends the old volume to the audio service exactly once.
    EXPECT_EQ(Count("MusicVolume(0.25)"), 1u);
    EXPECT_NE(std::find(keyMapCalls.begin(), keyMapCalls.end(), "Revert user"), keyMapCalls.end());

    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    // Reopening starts from the restored values with a new backup, so the window counts as
    // unchanged.
    EXPECT_EQ(Slider("SoundOptionsPage.SoundMusic")->GetValue(), 25);
    EXPECT_FALSE(Window().IsChanged());
}

TEST_F(VideoOptionsUITest, DefaultShowsTheSoundDefaultsUnappliedAndAppliesTheVideoPreset)
{
    Begin();
    Store().SetVolume2D(40);
    // A single music switch turned off is enough to clear the "all" box when the window opens.
    Store().SetMusicOption(MusicSwitch::Loss, false);
    ui->OpenOptionsWindow(VideoOptionsUI::kSoundTab, true);
    EXPECT_FALSE(Box("SoundOptionsPage.SoundAll")->IsChecked());
    // Leaves in the record only what the Default click itself causes.
    services.calls.clear();
    ASSERT_TRUE(Click("VideoOptions.LoadSave.DefaultButton"));
    EXPECT_EQ(Slider("SoundOptionsPage.SoundVolume2d")->GetValue(), 100);
    EXPECT_EQ(Store().Current().volume2d, 100);
    EXPECT_TRUE(Box("SoundOptionsPage.SoundAll")->IsChecked());
    // The store already holds the defaults, but no service has been told about them. The message
    // is evaluated only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(services.calls.empty()) << services.calls.front();

    // Can be set this late because the class is asked for when the video tab's Default is clicked.
    services.machineClass = 1;
    ASSERT_TRUE(Click("VideoOptions.VideoCheckbox"));
    ASSERT_TRUE(Click("VideoOptions.LoadSave.DefaultButton"));
    EXPECT_EQ(Count("ApplyMachineClass(1)"), 1u);
    EXPECT_EQ(Store().Current().videoPreset, 0);
    EXPECT_EQ(Store().Current().screenWidth, 800);
    // Class 1 gives 800 x 600, which is the second entry of the fixture's default modes; the box
    // has to follow the store.
    EXPECT_EQ(Drop("VideoOptionsPage.GeneralVideo.VideoResolution")->GetSelectedItemIndex(), 1);
}

TEST_F(VideoOptionsUITest, TheVideoTabListsTheSquareModesAndReadsItsControls)
{
    modes = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 960}, {1280, 1024}, {1600, 1200}};
    // A 4:3 size missing from the list above, so the window cannot fall back on a listed row.
    ClientOptions::Global().width = 1152;
    ClientOptions::Global().height = 864;
    Begin();
    // 1280 x 720 is left out and the remaining six are numbered without a gap. The client's own
    // size is not there yet; it is added when the window opens.
    EXPECT_EQ(Resolutions(), (std::vector<std::string>{"0 640 x 480", "1 800 x 600", "2 1024 x 768",
                                                       "3 1280 x 960", "4 1280 x 1024", "5 1600 x 1200"}));
    ui->OpenOptionsWindow(VideoOptionsUI::kVideoTab, true);
    EXPECT_TRUE(Shown("VideoOptions.VideoOptionsPage.WarningText"));
    EXPECT_FALSE(Shown("VideoOptions.VideoOptionsPage.AdvancedVideo"));
    // A window size the display does not list is shown as it is, after the listed modes, and reading the tab
    // keeps it.
    EXPECT_EQ(Resolutions().back(), "6 1152 x 864");
    EXPECT_EQ(Drop("VideoOptionsPage.GeneralVideo.VideoResolution")->GetSelectedItemIndex(), 6);

    // Preset 4 is the custom one, under which the view distance slider can be used.
    Choose("VideoOptionsPage.GeneralVideo.VideoQuality", 4);
    services.calls.clear();
    // The two ends of the slider: 1000 stands for a distance of 1024 and 0 for 200, so the lowest
    // setting still leaves something to see.
    for (const auto& [slider, distance] : {std::pair{1000, 1024}, std::pair{0, 200}}) {
        Slide("VideoOptionsPage.GeneralVideo.VideoYon", slider);
        EXPECT_EQ(Store().Current().viewDistance, distance);
    }
    EXPECT_EQ(Store().Current().screenWidth, 1152);
    EXPECT_EQ(Store().Current().screenHeight, 864);
    EXPECT_EQ(CountPrefix("DisplayMode("), 0u) << "the front end only stores the size";

    ASSERT_TRUE(Click("VideoOptions.VideoOptionsPage.AdvancedTab"));
    EXPECT_TRUE(Shown("VideoOptions.VideoOptionsPage.AdvancedVideo"));
    EXPECT_FALSE(Shown("VideoOptions.VideoOptionsPage.GeneralVideo"));
    // One check box sets the full-resolution flag of every texture group, which the loop below
    // checks one by one.
    ASSERT_TRUE(Click("VideoOptions.VideoOptionsPage.AdvancedVideo.TextureAll"));
    Choose("VideoOptionsPage.AdvancedVideo.VideoTexturePreload", 2);
    for (int group = 0; group < OptionSettings::kFullResGroups; ++group)
        EXPECT_TRUE(Store().Current().fullRes[group]) << group;
    EXPECT_EQ(Store().Current().prefetchLevel, 2);
}

// A resolution list longer than the drop-down's list: the wheel over the open list walks its selection to
// the last row and scrolls it into view, and the scroll bar beside the list, its thumb dragged to the end,
// shows the last row; a click on the list's bottom row then picks it either way.
TEST_F(VideoOptionsUITest, TheResolutionListReachesItsLastRowByTheWheelAndByItsScrollBar)
{
    modes.clear();
    // Gives 14 modes, 640 x 480 up to 1940 x 1455, with 13 as the last index. Each width divides
    // by 4, so the shape is exactly 4:3, and the widths keep rising; the mode filter therefore
    // drops none of them.
    for (int32_t width = 640; width <= 1940; width += 100)
        modes.push_back({width, width * 3 / 4});
    const int32_t last = int32_t(modes.size()) - 1;
    // The window's size is a listed mode, so the list holds the modes alone.
    ClientOptions::Global().width = 640;
    ClientOptions::Global().height = 480;
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kVideoTab, true);
    const std::string path = "VideoOptionsPage.GeneralVideo.VideoResolution";
    UIDropdownbox* box = Drop(path);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(Resolutions().size(), modes.size());
    const int32_t rowHeight = box->GetRowTemplate()->GetSize().y;
    // Sends one raw message to the UI manager. The button state is separate from the message type,
    // so a drag has to pass left = 1 on the move as well as on the press.
    const auto at = [](int32_t type, int32_t x, int32_t y, int16_t wheel = 0, uint8_t left = 0) {
        UIMessage message;
        message.type = type;
        message.x = x;
        message.y = y;
        message.wheel = wheel;
        message.leftButton = left;
        UIManager::Instance().ProcessMessage(message);
    };
    // A failed ASSERT in here leaves only the lambda and the test goes on, so later checks may
    // fail as a consequence of the first one.
    const auto open = [&] {
        Frame(1000);
        ASSERT_TRUE(Click("VideoOptions." + path));
        ASSERT_TRUE(box->IsOpen());
        ASSERT_NE(box->GetScrollbar(), nullptr) << "the list's rows do not fit: it needs a bar";
        Frame(1000);
    };
    // The player's click on the open list's bottom row.
    const auto pickBottomRow = [&] {
        // Clicks half a row above the list's lower edge. That is the last mode only if the list
        // has really been scrolled to its end, which makes this click the proof of the scrolling.
        ASSERT_TRUE(box->IsOpen());
        const UIRect list = box->GetListbox()->GetWorldRect();
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp})
            at(type, list.left + 10, list.bottom - rowHeight / 2);
        EXPECT_FALSE(box->IsOpen());
    };

    Choose(path, 0);
    open();
    const UIRect list = box->GetListbox()->GetWorldRect();
    // Without this the test would prove nothing: if all rows fitted, the last one could be clicked
    // with no scrolling.
    ASSERT_LT(list.bottom - list.top, rowHeight * int32_t(modes.size()));
    at(UIMessageMouseMove, list.left + 10, list.top + 10);
    // From row 0 it takes 13 notches to reach row 13. The two extra ones check that the selection
    // stops at the end and neither wraps nor runs past it.
    for (int32_t notch = 0; notch < last + 2; ++notch)
        at(UIMessageWheel, list.left + 10, list.top + 10, -1);
    EXPECT_EQ(box->GetListbox()->GetSelectedIndex(), last);
    pickBottomRow();
    EXPECT_EQ(box->GetSelectedItemIndex(), last) << "the wheel";

    // Back to the first row, so that the second half cannot pass on the selection the wheel left
    // behind.
    Choose(path, 0);
    open();
    UIScrollbar* bar = box->GetScrollbar();
    int32_t thumbAt = 0, thumbLength = 0;
    // The thumb's position is measured from the top of the bar, so the bar's world position is
    // added to it for the pointer messages below.
    bar->GetThumbRect(thumbAt, thumbLength);
    const UIRect track = bar->GetWorldRect();
    const int32_t x = (track.left + track.right) / 2;
    at(UIMessageMouseMove, x, track.top + thumbAt + thumbLength / 2);
    at(UIMessageLeftDown, x, track.top + thumbAt + thumbLength / 2, 0, 1);
    // Drags 40 beyond the end of the track with the button held. The thumb has to stop at the end,
    // which leaves the list on its last rows.
    at(UIMessageMouseMove, x, track.bottom + 40, 0, 1);
    at(UIMessageLeftUp, x, track.bottom + 40);
    // Scrolling by the bar changes what is visible and not what is selected. The list must also
    // stay open, which the next click requires first.
    EXPECT_EQ(box->GetSelectedItemIndex(), 0) << "the bar scrolls and picks nothing";
    pickBottomRow();
    EXPECT_EQ(box->GetSelectedItemIndex(), last) << "the scroll bar";
}

TEST_F(VideoOptionsUITest, PresetsSetTheResolutionByMachineClassAndOpenTheCustomControls)
{
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kVideoTab, false);
    ASSERT_TRUE(Shown("VideoOptions.Background"));

    // High keeps the INI size, even over one chosen but not saved.
    Store().SetScreenWidth(800);
    Store().SetScreenHeight(600);
    // 1024 is the width from SetUp: the preset goes back to the configured size and does not keep
    // the 800 set in the store just above.
    Choose("VideoOptionsPage.GeneralVideo.VideoQuality", 3);
    EXPECT_EQ(Store().Current().videoPreset, 3);
    EXPECT_EQ(Store().Current().screenWidth, 1024);

    // Recommended on a class-1 machine: 800 x 600, and in game the display changes at once, once.
    services.machineClass = 1;
    services.calls.clear();
    Choose("VideoOptionsPage.GeneralVideo.VideoQuality", 0);
    EXPECT_EQ(Store().Current().screenWidth, 800);
    // The count starts after the clear above, so a display change made by the earlier preset is
    // not included.
    EXPECT_EQ(CountPrefix("DisplayMode(800,600,0,"), 1u);
    Slide("VideoOptionsPage.GeneralVideo.VideoYon", 500);
    // The slider move must not send the display mode again, as its size has not changed since the
    // preset applied it.
    EXPECT_EQ(CountPrefix("DisplayMode("), 1u);
    EXPECT_EQ(ClientOptions::Global().width, 800);

    // Controls that only the custom preset hands to the player; under the other presets they are
    // dimmed and locked.
    const char* customOnly[] = {"VideoColor",          "VideoParticle",      "VideoTextureQuality",
                                "VideoShadowCheck",    "VideoLODCheck",      "VideoFlora",
                                "VideoDetailWebCheck", "VideoDecalCheck",    "VideoWeatherCheck",
                                "VideoSkyCheck",       "VideoWarpgateCheck", "VideoYon",
                                "VideoYonText",        "VideoFloraText"};
    // The presets picked with the pointer from the open list.
    for (const auto& [preset, opacity] : {std::pair{4, 1.0f}, std::pair{2, 0.5f}}) {
        Point("VideoOptionsPage.GeneralVideo.VideoQuality", preset);
        EXPECT_EQ(Store().Current().videoPreset, preset);
        for (const char* name : customOnly) {
            UIWidget* widget = Widget(std::string("VideoOptions.VideoOptionsPage.GeneralVideo.") + name);
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_EQ(widget->GetOpacity(), opacity) << name;
            // Texts are dimmed like the rest, but take no input, so their enabled state is not
            // checked.
            if (widget->IsA(UITypeText))
                continue;
            EXPECT_EQ(widget->IsEnabled(), preset == 4) << name;
        }
    }
}

TEST_F(VideoOptionsUITest, GammaActsAtOnceInFullScreenAndNotAtAllInAWindow)
{
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kVideoTab, false);
    EXPECT_FALSE(Shown("VideoOptions.VideoOptionsPage.GeneralVideo.VideoGammaNotice"));
    Slide("VideoOptionsPage.GeneralVideo.VideoGammaBrightness", 500);
    // The middle of the slider, 500, stands for a brightness of 0.75.
    EXPECT_FLOAT_EQ(Store().Current().gammaBrightness, 0.75f);
    // At least once: the test needs the value to reach the engine and does not fix how often it is
    // sent.
    EXPECT_GE(Count("EngineBrightness(0.75)"), 1u);
    ASSERT_TRUE(Click("VideoOptions.CancelButton"));
    // Leaves without saving, so the window is closed and the next open reads the display state
    // again. Opened from the game, it uses the default dialog and not the front end's.
    ASSERT_TRUE(Click("Dialogs.DefaultOKCancelDialog.Cancel"));

    ClientOptions::Global().windowed = true;
    ui->OpenOptionsWindow(VideoOptionsUI::kVideoTab, false);
    EXPECT_TRUE(Shown("VideoOptions.VideoOptionsPage.GeneralVideo.VideoGammaNotice"));
    UISliderbar* contrast = Slider("VideoOptionsPage.GeneralVideo.VideoGammaContrast");
    EXPECT_FALSE(contrast->IsEnabled());
    EXPECT_EQ(contrast->GetOpacity(), 0.5f);
    services.calls.clear();
    const float before = Store().Current().gammaContrast;
    // Sets the value directly, which works even on a disabled slider. It checks that the window's
    // handler ignores the change by itself and does not rely on the control being locked.
    Slide("VideoOptionsPage.GeneralVideo.VideoGammaContrast", 100);
    EXPECT_EQ(Store().Current().gammaContrast, before);
    // Looks for the word anywhere in the call, so contrast sent through any of the recorded
    // services would fail the test.
    for (const std::string& call : services.calls)
        EXPECT_EQ(call.find("Contrast"), std::string::npos) << call;
}

// The window drawn on the OpenGL device the way the program draws the UI, and read back.
class VideoOptionsGlTest : public VideoOptionsUITest {
protected:
    static constexpr uint32_t kWidth = 1024, kHeight = 768;

    void SetUp() override
    {
        // The device, the font images and the stages are prepared before the base SetUp, so
        // everything the UI creates later finds a device already set.
        device = testkit::MakeGlScreen(kWidth, kHeight);
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        // The optional puts off building the stages until this point, when the device exists. The
        // macro passes a fatal failure inside the constructor on to this SetUp.
        ASSERT_NO_FATAL_FAILURE(stages.emplace());
        RenderCore::Get()->SetDevice(device.get());
        VideoOptionsUITest::SetUp();
    }
    void TearDown() override
    {
        // The UI is destroyed while the device is still set; only then is the render core's
        // pointer cleared, before the device itself goes with the fixture.
        VideoOptionsUITest::TearDown();
        RenderCore::Get()->SetDevice(nullptr);
    }

    // The brightest green channel inside the widget, and the darkest.
    std::pair<int, int> GreenRange(const std::string& path)
    {
        // A frame has to pass first so that the preset just chosen is reflected in what is drawn.
        Frame();
        const std::vector<uint32_t> pixels =
            testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
                .pixels;
        const UIRect area = Widget(path)->GetWorldRect();
        // Start values outside the 0 to 255 range, so the first pixel replaces both. They are
        // returned unchanged when the read-back has the wrong size or the widget lies off the
        // screen, and the caller's brightness check then fails on -1.
        int high = -1, low = 256;
        if (pixels.size() != size_t(kWidth) * kHeight)
            return {high, low};
        // The widget's rectangle is cut to the screen, as pixels outside it would be read from
        // beyond the buffer.
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, int32_t(kHeight)); ++y)
            for (int x = std::max(area.left, 0); x < std::min(area.right, int32_t(kWidth)); ++x) {
                const int g = testkit::Channel(pixels[size_t(y) * kWidth + size_t(x)], 8);
                high = std::max(high, g);
                low = std::min(low, g);
            }
        return {high, low};
    }

    // Declared before the stages and therefore destroyed after them.
    std::unique_ptr<platform::GlDevice> device;
    std::optional<testkit::ShippedStageList> stages;
};

TEST_F(VideoOptionsGlTest, ACustomOnlyControlIsDrawnAtFullOpacityUnderCustomAndAtHalfOtherwise)
{
    Begin();
    ui->OpenOptionsWindow(VideoOptionsUI::kVideoTab, false);
    // The white label of the view distance, which only the custom preset sets, over the window's background.
    const std::string label = "VideoOptions.VideoOptionsPage.GeneralVideo.VideoYonText";
    Choose("VideoOptionsPage.GeneralVideo.VideoQuality", 4);
    // The label does not fill its rectangle, so the darkest pixel inside it stands for the
    // background and the brightest for the text.
    const auto [full, fullBackground] = GreenRange(label);
    Choose("VideoOptionsPage.GeneralVideo.VideoQuality", 2);
    const auto [half, halfBackground] = GreenRange(label);
    // White text at full opacity comes close to 255. A lower value would mean the label was not
    // drawn, or already dimmed, and the comparison below would have no firm base.
    EXPECT_GT(full, 230);
    // Half the way from the background to the full label's brightest pixel.
    const double share = double(half - halfBackground) / double(std::max(full - fullBackground, 1));
    // For example, a full 255 and a half 147 over a background of 40 give 107 / 215, about 0.50.
    // The tolerance allows for rounding and for a background that is not quite even. The divisor
    // is at least 1, so a label that was not drawn fails here without a division by zero.
    EXPECT_NEAR(share, 0.5, 0.1) << full << " " << half << " over " << fullBackground;
}

} // namespace
