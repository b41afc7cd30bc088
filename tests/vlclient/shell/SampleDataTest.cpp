// The sample data ./run starts on, read with the client's own readers: the start-up pack made by the pack
// builder, its markup, string table and configuration batch, the key-map scripts and the two INI files.
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UITextStyle.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/PackDirectory.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/shell/GameMarkupProperties.h"
#include "vlclient/shell/TextureCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kDataDir = std::string(VL_FIXTURES_DIR) + "/../../data";

// The start-up pack built into a temporary directory that is the current one for the test.
struct SampleDataTest : ::testing::Test {
    testkit::TempDir dir;
    std::string start = platform::CurrentDirectory();
    CommandParser parser;
    testkit::CapturingLogSink log;

    void SetUp() override
    {
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        size_t files = 0;
        ASSERT_TRUE(PackDirectory("startup", kDataDir + "/startup", files));
        EXPECT_GE(files, 10u);
        DatabaseManager::Instance();
        parser.ExecuteLine("db_open_pack startup");
    }
    void TearDown() override
    {
        VorlaneStringMap::Destroy();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }
};

TEST_F(SampleDataTest, StartupPackValidatesAndItsBatchRuns)
{
    parser.ExecuteLine("db_validate");
    EXPECT_TRUE(log.Contains("passed validation"));
    EXPECT_FALSE(log.Contains("failed validation"));
    log.Clear();
    parser.ExecuteLine("batch build_config.ini");
    for (const auto& line : log.Lines())
        EXPECT_LT(line.level, LOG_ERROR) << line.text;
}

TEST_F(SampleDataTest, MarkupLoadsWithoutComplaintsAndHoldsTheNamedElements)
{
    // Images come by name from the program's own canvas factory, as under the UI controller.
    testkit::FreshUIManager fresh;
    TextureCanvasFactory images;
    UIManager::Instance().AddCanvasFactory(&images);
    std::string complaints;
    UILog::Writer previous = UILog::Instance().SetWriter([&](std::string_view text) { complaints += text; });
    // The names the client's code reads from markup, as the UI controller declares them.
    DeclareGameMarkupProperties();
    UILoader loader;
    loader.SetFileSource(DatabaseManager::Instance());
    // The overhead map's widgets, as the program registers them.
    loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
    loader.RegisterExtension(WeatherOverlay::kTag, &WeatherOverlay::LoaderExtension());
    UIPage* root = loader.LoadPage("ui_root.ui");
    UILog::Instance().SetWriter(previous);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(testkit::UnexpectedMarkupLog(complaints), "");
    for (const char* path : {"/SplashScreen.HalvicLogo",
                             "/SplashScreen.RatingLogo",
                             "/SplashScreen.VLLogo",
                             "/SplashScreen.LegalText1",
                             "/SplashScreen.LegalText2",
                             "/SplashScreen.LegalText3",
                             "/Login.username",
                             "/Login.password",
                             "/Login.enterbutton",
                             "/Login.exitbutton",
                             "/Login.Login_Progress.Status_Message",
                             "/Login.Login_Progress.Login_Progress_bar",
                             "/SelectServer.ServerListPage.ServerList",
                             "/SelectServer.ServerListPage.ServerNameHeading",
                             "/SelectServer.FrontendBasic.NextButton",
                             "/SelectServer.FrontendBasic.HelpButton",
                             "/Datasources.ServerList",
                             "/Loading.MapImage",
                             "/Loading.Status.Text",
                             "/Loading.Status.Progress",
                             "/Loading.map01",
                             "/hud.Inventory",
                             "/Help.HelpList",
                             "/Help.HelpText",
                             "/VersionInfo.Version",
                             "/Dialogs.DefaultOKDialog.Text",
                             "/Dialogs.FrontendTextDialog.TextInput",
                             "/Dialogs.ConnectingToWorldServer.Progress.Progress"})
        EXPECT_NE(root->FindObject(path), nullptr) << path;
    // Every text and every button that carries words, on every shipped page, draws them in a font that
    // resolved: a text without one, or a button without a style with a text style, draws nothing; and every
    // drop-down list opens.
    std::vector<std::string> speechless;
    std::function<void(UIBaseObject&, const std::string&)> walk = [&](UIBaseObject& object,
                                                                      const std::string& path) {
        UIString words;
        const bool hasWords = (object.GetProperty("Text", words) && !words.empty()) ||
                              (object.GetProperty("LocalText", words) && !words.empty());
        if (hasWords && object.IsA(UIText::TypeId) && static_cast<UIText&>(object).GetFont() == nullptr)
            speechless.push_back(path + " (text without a font)");
        if (hasWords && object.IsA(UIButton::TypeId)) {
            const UIButtonStyle* style = static_cast<UIButton&>(object).GetStyle();
            if (style == nullptr || style->GetTextStyle(UIButtonStyle::Normal) == nullptr)
                speechless.push_back(path + " (button without a text style)");
        }
        // A drop-down list without a style never opens.
        if (object.IsA(UIDropdownbox::TypeId) && static_cast<UIDropdownbox&>(object).GetStyle() == nullptr)
            speechless.push_back(path + " (drop-down list without a style)");
        UIObjectList children;
        object.GetChildren(children);
        for (UIBaseObject* child : children)
            walk(*child, path + "." + child->GetName());
    };
    walk(*root, "");
    EXPECT_EQ(speechless, std::vector<std::string>{});
    // Every printable ASCII character has a glyph cut from the font image.
    auto* text = dynamic_cast<UITextStyle*>(root->FindObject("/Default"));
    ASSERT_NE(text, nullptr);
    for (char16_t code = u' '; code <= u'~'; ++code) {
        const UIFontCharacter* glyph = text->GetGlyph(code);
        ASSERT_NE(glyph, nullptr) << static_cast<int>(code);
        EXPECT_GT(glyph->GetAdvance(), 0);
        auto* image = dynamic_cast<TextureCanvas*>(glyph->GetSourceImage());
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->GetTextureName().Text(), "ui_font");
    }
    root->Destroy();
}

TEST_F(SampleDataTest, StringTableHoldsTheKeysThePagesName)
{
    VorlaneStringMap strings(*DatabaseManager::Instance());
    for (const char* key : {"@legal", "@Connecting", "@BadUsernameOrPassword", "@TransferToWorldFailed_Full",
                            "@WorldConnectionLost", "@CheckQuit", "@ServerStatus_Up", "@servertype_release"})
        EXPECT_NE(strings.Lookup(key),
                  u"(" + std::u16string(key, key + std::char_traits<char>::length(key)) + u")")
            << key;
}

TEST(SampleData, KeyMapScriptsRunWithoutErrors)
{
    const std::string start = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(kDataDir));
    CommandParser parser;
    DatabaseManager::Instance();
    KeyMapCommands commands;
    for (const char* suffix :
         {"_global_keymap.lst", "_overhead_keymap.lst", "_keymap.lst", "_soldier_keymap.lst",
          "_vehicle_keymap.lst", "_ground_keymap.lst", "_air_keymap.lst", "_betty_keymap.lst"}) {
        SCOPED_TRACE(suffix);
        testkit::CapturingLogSink log;
        KeyMap map;
        commands.SetTarget(&map);
        KeyMap::RunScript(commands, nullptr, std::string("default") + suffix);
        EXPECT_FALSE(map.IsEmpty());
        for (const auto& line : log.Lines())
            EXPECT_LT(line.level, LOG_ERROR) << line.text;
    }
    commands.SetTarget(nullptr);
    DatabaseManager::Destroy();
    platform::ChangeDirectory(start);
}

TEST(SampleData, SettingsOpenAWindowAndNameTheLocalLoginServer)
{
    ClientOptions options;
    options.SetIniFiles(kDataDir + "/machine.ini.template", kDataDir + "/client.ini");
    options.Load();
    options.LoadLoginServers();
    EXPECT_TRUE(options.windowed);
    EXPECT_EQ(options.width, 1024);
    EXPECT_EQ(options.height, 768);
    ASSERT_EQ(options.loginServers.size(), 1u);
    EXPECT_EQ(options.loginServers[0].host, "localhost");
    EXPECT_EQ(options.loginServers[0].port, 45000);
}

} // namespace
