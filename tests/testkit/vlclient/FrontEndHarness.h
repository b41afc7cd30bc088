// The front-end pages as a player meets them: the UI controller over the recording fakes, loading the
// shipped markup and string table of data/startup, with the real splash, loading, login, world list,
// character list and instant-action page controllers, the real 3D view widget and the real help window, the
// timer and the UI clock on one fake time, and a player that clicks, double-clicks, types and presses keys on
// widgets found by path through the UI manager.
#pragma once

#include "platform/sys/FileSystem.h"
#include "testkit/SourceTree.h"
#include "testkit/ui/UIMessages.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UILoaderExtension.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIWidget.h"
#include "utils/AsciiCase.h"
#include "utils/DatabaseManager.h"
#include "utils/StartupDirectory.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/CreateCharacterUIPage.h"
#include "vlclient/frontend/CreditsUI.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/frontend/InstantActionUIPage.h"
#include "vlclient/frontend/LoadingUIPage.h"
#include "vlclient/frontend/LoginUIPage.h"
#include "vlclient/frontend/SelectEmpireOfflineUI.h"
#include "vlclient/frontend/SelectEmpireUI.h"
#include "vlclient/frontend/SelectMissionOfflineUI.h"
#include "vlclient/frontend/SelectServerUIPage.h"
#include "vlclient/frontend/SplashScreenUI.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/frontend/WorldCharacterManagementUIPage.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/objects/GameObjectView.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testkit {

// What the UI library logged while the shipped markup loaded, less the lines about the 3D character views'
// tag, for controllers made without the client's widgets: there the views load as unknown objects of that
// type name (and the pages then show no character).
inline std::string UnexpectedMarkupLog(const std::string& log)
{
    std::string kept;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string line = log.substr(at, end - at);
        if (line.find("unknown tag 'GameObjectView'") == std::string::npos)
            kept += line;
        at = end;
    }
    return kept;
}

inline std::string StartupDataDir()
{
    return testkit::DataDir() + "/startup";
}

// The fakes, but the markup from data/startup and the splash page, the loading page, the login page, the
// world list page, the character list page, the instant-action page, the creation and empire pages, the
// offline empire and mission pages, the help window and the game-object view real.
class FrontEndParts : public FakeVorlaneUIParts {
public:
    FileSource* GetFileSource() override { return DatabaseManager::Instance(); }
    std::unique_ptr<LoginUI> CreateLogin() override
    {
        auto page = std::make_unique<LoginUIPage>();
        loginPage = page.get();
        return page;
    }
    std::unique_ptr<SelectServerUI> CreateSelectServer() override
    {
        auto page = std::make_unique<SelectServerUIPage>();
        selectServerPage = page.get();
        return page;
    }

    std::unique_ptr<HelpUI> CreateHelp() override
    {
        auto window = std::make_unique<HelpUI>();
        helpWindow = window.get();
        return window;
    }

    // The real options window, with the key-mapping page a test gives and the display modes it lists
    // (the renderer's by default).
    std::unique_ptr<VideoOptionsUI> CreateVideoOptions() override
    {
        VideoOptionsServices services;
        services.makeKeyMapUI = [this]() -> std::unique_ptr<KeyMapUI> {
            return makeKeyMapUI ? makeKeyMapUI() : nullptr;
        };
        services.displayModes = displayModes;
        auto window = std::make_unique<VideoOptionsUI>(std::move(services));
        optionsWindow = window.get();
        return window;
    }

    // A real world client: what the pages send can be read at a loopback world server.
    std::unique_ptr<VlComm> CreateVlComm() override
    {
        auto comm = std::make_unique<VlComm>();
        worldClient = comm.get();
        return comm;
    }
    std::unique_ptr<WorldCharacterManagementUI> CreateCharacterManagement() override
    {
        auto page = std::make_unique<WorldCharacterManagementUIPage>();
        characterPage = page.get();
        return page;
    }

    std::unique_ptr<CreateCharacterUI> CreateCreateCharacter() override
    {
        auto page = std::make_unique<CreateCharacterUIPage>(audio);
        createPage = page.get();
        return page;
    }
    std::unique_ptr<PageHandler> CreateSelectEmpire() override
    {
        auto page = std::make_unique<SelectEmpireUI>();
        empirePage = page.get();
        return page;
    }
    std::unique_ptr<PageHandler> CreateSelectEmpireOffline() override
    {
        auto page = std::make_unique<SelectEmpireOfflineUI>();
        offlineEmpirePage = page.get();
        return page;
    }
    std::unique_ptr<PageHandler> CreateSelectMissionOffline() override
    {
        auto page = std::make_unique<SelectMissionOfflineUI>();
        offlineMissionPage = page.get();
        return page;
    }
    // The console's UI commands, as the pages' scripts and the splash page run them.
    std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) override
    {
        return PlainVorlaneUIParts::CreateUICommands(controller);
    }
    std::unique_ptr<PageHandler> CreateSplashScreen() override
    {
        auto page = std::make_unique<SplashScreenUI>();
        splashPage = page.get();
        return page;
    }
    std::unique_ptr<LoadingUI> CreateLoading() override
    {
        auto page = std::make_unique<LoadingUIPage>();
        loadingPage = page.get();
        return page;
    }
    std::unique_ptr<PageHandler> CreateCredits() override
    {
        auto page = std::make_unique<CreditsUI>();
        creditsPage = page.get();
        return page;
    }
    // The 3D views load as views unless a test leaves them unknown.
    UILoaderExtension* GetWidgetExtension(std::string_view tag) override
    {
        if (registerViews && AsciiEqualsNoCase(tag, GameObjectView::kTag))
            return &GameObjectView::LoaderExtension();
        // The overhead map's continent widgets, as the program registers them.
        if (AsciiEqualsNoCase(tag, OverheadMap::kTag))
            return &OverheadMap::LoaderExtension();
        if (AsciiEqualsNoCase(tag, WeatherOverlay::kTag))
            return &WeatherOverlay::LoaderExtension();
        return nullptr;
    }

    std::unique_ptr<InstantActionUI> CreateInstantAction() override
    {
        auto page = std::make_unique<InstantActionUIPage>();
        instantActionPage = page.get();
        return page;
    }

    // The HUD controller: the recording fake unless a test gives a maker.
    std::unique_ptr<HUD> CreateHud() override
    {
        if (!makeHud)
            return FakeVorlaneUIParts::CreateHud();
        auto made = makeHud();
        realHud = made.get();
        return made;
    }

    bool registerViews = true;
    std::function<std::unique_ptr<HUD>()> makeHud;
    HUD* realHud = nullptr;
    // The sound service the creation page plays its voice samples through; set before Start.
    Audio* audio = nullptr;
    LoginUIPage* loginPage = nullptr;
    WorldCharacterManagementUIPage* characterPage = nullptr;
    InstantActionUIPage* instantActionPage = nullptr;
    CreateCharacterUIPage* createPage = nullptr;
    SelectEmpireUI* empirePage = nullptr;
    SelectEmpireOfflineUI* offlineEmpirePage = nullptr;
    SelectMissionOfflineUI* offlineMissionPage = nullptr;
    CreditsUI* creditsPage = nullptr;
    SplashScreenUI* splashPage = nullptr;
    LoadingUIPage* loadingPage = nullptr;
    VlComm* worldClient = nullptr;
    SelectServerUIPage* selectServerPage = nullptr;
    HelpUI* helpWindow = nullptr;
    VideoOptionsUI* optionsWindow = nullptr;
    std::function<std::unique_ptr<KeyMapUI>()> makeKeyMapUI;
    std::function<std::vector<DisplayModeSize>()> displayModes;
};

class FrontEndHarness : public VorlaneUIFixture {
protected:
    void SetUp() override
    {
        VorlaneUIFixture::SetUp();
        VorlaneStringMap::Destroy();
        DatabaseManager::Destroy();
        // The file database indexes the folder it is in.
        const std::string start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(StartupDataDir()));
        DatabaseManager::Instance()->AddPath(StartupDataDir());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        ASSERT_TRUE(platform::ChangeDirectory(start));
        ClientOptions& options = ClientOptions::Global();
        options.CommandLineLoginToken.clear();
        // The remembered world goes to the test's own machine.ini.
        m_savedIni[0] = options.MachineIni().GetPath();
        m_savedIni[1] = options.ClientIni().GetPath();
        options.SetIniFiles(engine.directory.File("machine.ini"), engine.directory.File("client.ini"));
        // Window layouts go to the test's folder.
        m_savedStartup = StartupDirectory::Get();
        StartupDirectory::Set(engine.directory.Path());
        // The UI clock reads the same fake time as the timer.
        UIManager::Instance().SetTimeSource([this] { return static_cast<uint32_t>(clock.ticks); });
    }

    void TearDown() override
    {
        if (UIManager* manager = UIManager::Existing())
            manager->SetTimeSource(nullptr);
        VorlaneUIFixture::TearDown();
        ClientOptions::Global().CommandLineLoginToken.clear();
        ClientOptions::Global().SetIniFiles(m_savedIni[0], m_savedIni[1]);
        StartupDirectory::Set(m_savedStartup);
        VorlaneStringMap::Destroy();
        DatabaseManager::Destroy();
    }

    VorlaneUI& Start()
    {
        ui = std::make_unique<VorlaneUI>(false, frontEndParts);
        return *ui;
    }

    // One frame after the time moved on by the milliseconds.
    void Frame(int64_t milliseconds = 16)
    {
        Advance(milliseconds);
        ui->Update();
    }

    UIWidget* Widget(std::string_view path) const
    {
        return static_cast<UIWidget*>(ui->FindObject(path, UITypeWidget));
    }

    // The player's hand: messages at the widget's centre, or at a point of it, through the UI manager.
    bool Send(int32_t type, std::string_view path, uint16_t key = 0)
    {
        UIWidget* widget = Widget(path);
        if (widget == nullptr)
            return false;
        const UIRect rect = widget->GetWorldRect();
        return SendAt(type, path, (rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2, key);
    }
    bool SendAt(int32_t type, std::string_view path, int32_t x, int32_t y, uint16_t key = 0)
    {
        UIWidget* widget = Widget(path);
        if (widget == nullptr)
            return false;
        const UIRect rect = widget->GetWorldRect();
        UIMessage message;
        message.type = type;
        message.x = rect.left + x;
        message.y = rect.top + y;
        message.key = key;
        UIManager::Instance().ProcessMessage(message);
        return true;
    }
    bool ClickAt(std::string_view path, int32_t x, int32_t y)
    {
        SendAt(UIMessageMouseMove, path, x, y);
        return SendAt(UIMessageLeftDown, path, x, y) && SendAt(UIMessageLeftUp, path, x, y);
    }
    bool Click(std::string_view path)
    {
        Send(UIMessageMouseMove, path);
        return Send(UIMessageLeftDown, path) && Send(UIMessageLeftUp, path);
    }
    bool DoubleClick(std::string_view path)
    {
        return Click(path) && Send(UIMessageLeftDoubleClick, path) && Send(UIMessageLeftUp, path);
    }
    // Clicks the box, then types the text one character at a time.
    bool Type(std::string_view path, std::string_view text)
    {
        if (!Click(path))
            return false;
        TypeCharacters(text);
        return true;
    }
    void PressKey(uint16_t key) { PressAndRelease(key); }

    FrontEndParts frontEndParts;

private:
    std::string m_savedIni[2];
    std::string m_savedStartup;
};

} // namespace testkit
