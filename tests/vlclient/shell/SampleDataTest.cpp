// The sample data ./run starts on, read with the client's own readers: the start-up pack made by the pack
// builder, its markup, string table and configuration batch, the key-map scripts and the two INI files.
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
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

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kDataDir = testkit::DataDir();
const std::string kCodeDir = testkit::SourceDir() + "/lib";

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The string table's definitions in file order, read by its line rules: a line whose first other character
// is "#" or that has no "=" defines nothing; the key runs to the first white space or "=", the text is all
// after the first "=".
std::vector<std::pair<std::string, std::string>> TableDefinitions()
{
    std::vector<std::pair<std::string, std::string>> definitions;
    const std::string text = FileText(kDataDir + "/startup/english.str");
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        const size_t equals = line.find('=');
        if (first == std::string::npos || line[first] == '#' || equals == std::string::npos)
            continue;
        const size_t keyEnd = std::min(line.find_first_of(" \t", first), equals);
        definitions.emplace_back(line.substr(first, keyEnd - first), line.substr(equals + 1));
    }
    return definitions;
}

// The keys a text of the shipped data names: "@" and a name at the start of a word or an attribute value.
std::set<std::string> KeysNamedIn(const std::string& text)
{
    static const std::regex key(R"re((?:^|[\s'"=(>])(@[A-Za-z_][A-Za-z0-9_]*))re");
    std::set<std::string> keys;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it)
        keys.insert((*it)[1].str());
    return keys;
}

// The keys the program's code asks for: string literals that are a key and nothing else.
std::map<std::string, std::string> KeysAskedByCode()
{
    static const std::regex literal(R"re("(@[A-Za-z_][A-Za-z0-9_]*)")re");
    std::map<std::string, std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kCodeDir)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        const std::string text = FileText(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
             ++it)
            keys.emplace((*it)[1].str(), entry.path().filename().string());
    }
    return keys;
}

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
        DatabaseManager::Destroy(); // a database an earlier test made indexes another directory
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

// Every key that the shipped markup and texts name, and every key the program's code asks for, has its text
// in the shipped string table, read from the start-up pack by the program's own map. A key the code only
// builds others from (a literal that ends where code appends a name or a number) is held to naming at least
// one key of the table.
TEST_F(SampleDataTest, EveryKeyTheDataAndTheCodeAskForIsInTheStringTable)
{
    VorlaneStringMap strings(*DatabaseManager::Instance());
    const auto missing = [&](const std::string& key) {
        return strings.LookupString(key) == u"(" + UINarrowToWide(key) + u")";
    };
    std::vector<std::string> unknown;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kDataDir)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || name == "english.str" ||
            (extension != ".ui" && extension != ".txt" && extension != ".ini" && extension != ".lst"))
            continue;
        for (const std::string& key : KeysNamedIn(FileText(entry.path())))
            if (missing(key))
                unknown.push_back(key + " (" + name + ")");
    }
    std::vector<std::string> tableKeys;
    for (const auto& [key, text] : TableDefinitions())
        tableKeys.push_back(Lower(key));
    for (const auto& [key, file] : KeysAskedByCode()) {
        const std::string prefix = Lower(key);
        const bool family = std::any_of(tableKeys.begin(), tableKeys.end(), [&](const std::string& k) {
            return k.size() > prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
        });
        if (missing(key) && !family)
            unknown.push_back(key + " (" + file + ")");
    }
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

// Keys are matched whatever their case, and a later definition replaces an earlier one: a key written twice
// (in any case) with two texts shows only the last, wherever the first was meant.
TEST(SampleData, NoKeyOfTheStringTableIsDefinedTwiceWithDifferentTexts)
{
    std::map<std::string, std::pair<std::string, std::string>> first;
    std::vector<std::string> conflicts;
    for (const auto& [key, text] : TableDefinitions()) {
        const auto [it, added] = first.emplace(Lower(key), std::pair{key, text});
        if (!added && it->second.second != text)
            conflicts.push_back(it->second.first + "=" + it->second.second + " and " + key + "=" + text);
    }
    EXPECT_EQ(conflicts, std::vector<std::string>{});
}

TEST(SampleData, KeyMapScriptsRunWithoutErrors)
{
    const std::string start = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(kDataDir));
    CommandParser parser;
    DatabaseManager::Destroy(); // a database an earlier test made indexes another directory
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
