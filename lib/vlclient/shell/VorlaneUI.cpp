// The UI controller's construction in its fixed order, its teardown and the game object events it follows.
#include "vlclient/shell/VorlaneUI.h"

#include "vlclient/shell/GameMarkupProperties.h"
#include "vlclient/terminals/FlashOpacityEffector.h"
#include "vlclient/terminals/InventoryDataSource.h"
#include "vlclient/terminals/RepeatingLocationEffector.h"
#include "vlclient/terminals/WinkOnEffector.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "platform/sys/MessageBox.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILoaderExtension.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIScriptEngine.h"
#include "utils/DebugTrace.h"
#include "utils/FatalError.h"
#include "utils/LogDeviceManager.h"
#include "utils/OutputLog.h"
#include "utils/TextConversion.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/LoadingUI.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/frontend/SelectServerUI.h"
#include "vlclient/frontend/UICommands.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/FadeOverlay.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/ClientLogServices.h"
#include "vlclient/shell/GameSoundCanvas.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/TextureCanvas.h"
#include "vlclient/shell/UIInputAdapter.h"
#include "vlclient/shell/VorlaneLocalizedStringFactory.h"
#include "vlclient/shell/VorlaneUIParts.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// Builds the client's UI controller step by step, follows the controlled game object while it
// lives, and takes everything down again. Instance makes the single controller from the parts
// given to SetInstanceParts; its constructor creates the services, loads the root page through
// InitializeUI, registers page controllers by name and opens the first pages. Object events then
// arrive in NotifyObjectChanged, which rebinds observers, camera and inventory rows or changes the
// fade. The destructor works in an order set by which part still points at which, so steps in
// either sequence cannot be moved freely.
VorlaneUI* VorlaneUI::s_instance = nullptr;
VorlaneUIParts* VorlaneUI::s_parts = nullptr;

namespace {

// The events followed on every object, and those followed on the controlled object alone.
constexpr int32_t kGlobalEvents[] = {kEventControlledObjectChanged, 159, 162, 161};
// ObserveControlledObject registers these on one object, so they have to be stopped on the old
// object when control moves to another.
constexpr int32_t kControlledObjectEvents[] = {kEventParentChanged, kEventHealthChanged,
                                               kEventObjectDestroyed, kEventObjectDeleted};

// The widget tags the client adds to the markup loader.
constexpr const char* kWidgetTags[] = {"GameObjectView", "OverheadMap", "WeatherOverlay"};

// The output log that takes over the program's at the controller's teardown; it lives to the end of the
// process.
std::unique_ptr<OutputLog>& ReplacementOutputLog()
{
    // SetOutputLog is given a raw pointer, so the owner has to outlive the controller; the
    // function-local static is made on first use.
    static std::unique_ptr<OutputLog> log;
    return log;
}

std::string CurrentDirectory()
{
    // The error_code overload reports a failure without throwing, and the caller then gets an
    // empty string.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

// A controller that already exists is not affected, as it keeps its own reference to the parts it
// was built with.
void VorlaneUI::SetInstanceParts(VorlaneUIParts* parts)
{
    s_parts = parts;
}

bool VorlaneUI::Instance(bool startFlag)
{
    if (s_instance == nullptr) {
        // The controller is made of the parts the program installs; without them there is nothing to make.
        if (s_parts == nullptr) {
            LogWrite(LOG_ERROR, "VorlaneUI", "Instance", "No UI parts were installed; the UI cannot start");
            return false;
        }
        // The result of new is not stored here because the constructor puts itself into s_instance
        // as its first step.
        new VorlaneUI(startFlag, *s_parts);
    }
    return s_instance != nullptr;
}

void VorlaneUI::Destroy()
{
    // The destructor clears s_instance, so a second call deletes null and does nothing.
    delete s_instance;
}

// Sends the label to the output log and to the parts. It is called after the work it names, so the
// last label traced shows how far construction came.
void VorlaneUI::StartupStep(const char* label)
{
    StartupTrace(GetOutputLog(), label);
    m_parts.OnStartupStep(label);
}

void VorlaneUI::RegisterPage(const char* name, PageHandler* handler)
{
    // A part that was not made arrives as null and gets no entry. Names are compared without case,
    // so registering "Login" after "login" would replace the first handler.
    if (handler != nullptr)
        m_pageHandlers[name] = {handler, false};
}

VorlaneUI::VorlaneUI(bool startFlag, VorlaneUIParts& parts)
    : m_parts(parts), m_objects(parts.GetObjectServices()), m_startFlag(startFlag)
{
    // 1. The singleton first, so that code run from here on reaches the controller.
    s_instance = this;
    m_interfaceEnabled = true;
    m_fadeRate = 1.0f;

    InitializeLogServices();
    StartupStep("InitializeLogServices");

    m_userOptions = UserOptions::Instance();
    StartupStep("Created Settings");

    m_cameraManager = parts.CreateCameraManager();
    StartupStep("Created CameraManager");

    // Without an engine the size becomes 0 by 0 and construction goes on.
    Engine3d* engine = Engine3d::Get();
    const int32_t screenWidth = engine ? static_cast<int32_t>(std::lround(engine->GetScreenWidth())) : 0;
    const int32_t screenHeight = engine ? static_cast<int32_t>(std::lround(engine->GetScreenHeight())) : 0;
    m_screenCanvas = std::make_unique<ScreenCanvas>(UIPoint{screenWidth, screenHeight});
    // Windows are placed on the whole screen until the HUD docks its bars.
    HUDWindow::SetArea({0, 0, screenWidth, screenHeight});
    m_screenCanvas->SetRenderTarget(nullptr);
    StartupStep("Created Screen Canvas");

    m_commands = parts.CreateUICommands(*this);
    StartupStep("Created VLUI Command Parser");

    // Called for its side effect: the map is created now, before InitializeUI adds the factory
    // that looks texts up in it.
    VorlaneStringMap::Instance();
    StartupStep("Created Vorlane String Map");

    // The key-map scripts may set options.
    m_keyMaps = KeyMapManager::Instance();
    // The options have to be handed over before LoadAllKeymaps, which runs those scripts.
    if (m_keyMaps != nullptr)
        m_keyMaps->SetUserOptions(m_userOptions);
    if (m_keyMaps != nullptr)
        m_keyMaps->LoadAllKeymaps(); // a missing key map is reported by its load and leaves it empty
    StartupStep("Initilized KeyMap");

    if (!InitializeUI()) {
        // The box has to come before FatalError, which normally ends the process.
        platform::ShowMessageBox(
            CurrentDirectory(),
            "Could not initialize user interface.\nCheck your path or directory structure.",
            platform::MessageBoxIcon::Error);
        const std::string message = std::string("Could not initialize user interface: ") + kRootPageFile +
                                    " is missing from the data or holds no page";
        FatalError(message.c_str(), __FILE__, __LINE__);
        // Only a test's fatal-error handler returns here; the controller goes on without a root page.
    }
    StartupStep("Initialized UI Library");

    m_world = parts.CreateWorld();
    // The member was constructed with two null pointers; this replaces it with a view on the
    // world's engine and host.
    m_camera = CameraView(parts.GetWorldEngine(), parts.GetWorldHost());
    StartupStep("Instantiated VorlaneEngine");

    m_game = parts.CreateGame();
    StartupStep("Instantiated VorlaneGame");

    if (m_cameraManager)
        m_cameraManager->Register();
    // The destructor walks the same array to stop observing, so an id added there is both started
    // and stopped.
    if (m_objects != nullptr)
        for (int32_t event : kGlobalEvents)
            m_objects->StartObservingEvent(this, event);
    if (m_keyMaps != nullptr)
        m_keyMaps->StartObserving();
    StartupStep("Initilized observer");

    // Moves a page controller into m_pageWindows and returns its raw pointer in its own type,
    // ready for a typed member and for RegisterPage. The pointer is read before the move, which
    // leaves the unique_ptr empty. A null part takes no slot and comes back as null, which
    // RegisterPage ignores.
    auto keep = [this](auto window) {
        auto* raw = window.get();
        if (window)
            m_pageWindows.push_back(std::move(window));
        return raw;
    };
    RegisterPage("splashscreen", keep(parts.CreateSplashScreen()));
    StartupStep("InitializeSplashScreen");
    m_loading = keep(parts.CreateLoading());
    RegisterPage("loading", m_loading);
    StartupStep("InitializeLoadingScreen");
    RegisterPage("Credits", keep(parts.CreateCredits()));
    StartupStep("InitializeCreditsScreen");
    m_login = keep(parts.CreateLogin());
    RegisterPage("login", m_login);
    StartupStep("InitializeLogin");
    StartupStep("InitializeMapSelect");
    m_selectServer = keep(parts.CreateSelectServer());
    RegisterPage("selectserver", m_selectServer);
    StartupStep("InitializeSelectServer");
    RegisterPage("selectempire", keep(parts.CreateSelectEmpire()));
    StartupStep("InitializeSelectEmpire");
    m_instantAction = keep(parts.CreateInstantAction());
    RegisterPage("instantaction", m_instantAction);
    StartupStep("InitializeInstantAction");
    RegisterPage("selectempireoffline", keep(parts.CreateSelectEmpireOffline()));
    StartupStep("InitializeOfflineEmpireSelect");
    RegisterPage("selectmissionoffline", keep(parts.CreateSelectMissionOffline()));
    StartupStep("InitializeOfflineMissionSelect");
    m_characterManagement = keep(parts.CreateCharacterManagement());
    RegisterPage("WorldCharacterManagement", m_characterManagement);
    StartupStep("InitializeWorldCharacterManagement");

    // The help window and the options window are bound to their pages at once and stay hidden.
    m_help = parts.CreateHelp();
    // The lookup asks for UITypePage, and the static_cast relies on that. A root page without
    // "Help" leaves the window unattached.
    if (m_help && m_rootPage != nullptr)
        if (auto* page = static_cast<UIPage*>(m_rootPage->GetObjectFromPath("Help", UITypePage))) {
            m_help->Attach(page);
            m_help->SetVisible(false);
        }
    StartupStep("InitializeHelp");

    // The result is not used: without a HUD, construction goes on with m_hud null.
    InitializeHUD();
    StartupStep("InitializeHUD");

    m_createCharacter = keep(parts.CreateCreateCharacter());
    RegisterPage("createcharacter", m_createCharacter);
    StartupStep("InitializeCreateCharacter");

    m_videoOptions = parts.CreateVideoOptions();
    if (m_videoOptions && m_rootPage != nullptr)
        if (auto* page = static_cast<UIPage*>(m_rootPage->GetObjectFromPath("VideoOptions", UITypePage))) {
            m_videoOptions->Attach(page);
            m_videoOptions->SetVisible(false);
        }
    StartupStep("InitializeVideoSettings");

    if (m_rootPage != nullptr)
        if (auto* version =
                dynamic_cast<UIWidget*>(m_rootPage->GetObjectFromPath("VersionInfo", UITypeWidget))) {
            version->SetVisible((ClientOptions::Global().displayFlags & kDisplayShowVersion) != 0);
            if (UIBaseObject* text = version->GetChild("Version")) {
                char buffer[64];
                // Major 0 and minor 1 put "0.1" in front of the build text. snprintf cuts the
                // result at 63 characters, so it cannot overrun the buffer.
                std::snprintf(buffer, sizeof(buffer), "%d.%d %s", kVersionMajor, kVersionMinor, kBuildDate);
                text->SetProperty("Text", MakeWideString(buffer));
            }
        }

    if (m_uiManager != nullptr)
        m_uiManager->SetRootPage(m_rootPage);
    StartupStep("SetRootPage");

    // The loop ends because PopPageSet takes one set off the stack each time.
    while (!m_pageStack.empty())
        PopPageSet();
    // The HUD is opened before the push and the splash screen after it, so the saved set holds the
    // HUD without the splash screen, and popping that set later brings the HUD back.
    FindPopup("hud");
    PushPageSet();
    FindPopup("splashscreen");
    StartupStep("Misc. Init");

    m_firstPerson = parts.CreateFirstPerson(m_startFlag);
    StartupStep("VorlaneFirstPerson");
    if (m_firstPerson)
        m_firstPerson->Initialize();
    // Looked up once and kept for the scope overlay; without a thunk the material stays null.
    if (MyThunk* thunk = MyThunk::Get())
        m_scopeMaterial = thunk->GetMaterial(InternedName("rocketmotion"));
    StartupStep("VLFPHU Init");

    m_vlComm = parts.CreateVlComm();
    if (m_vlComm)
        m_vlComm->Init(false);
    StartupStep("VlComm Init");

    m_scriptEngine = parts.CreateScriptEngine();
    // The manager receives a raw pointer while m_scriptEngine keeps ownership, so the destructor
    // sets the manager's pointer to null before the engine is deleted. The sound canvas below
    // follows the same rule.
    if (m_uiManager != nullptr && m_scriptEngine)
        m_uiManager->SetScriptEngine(m_scriptEngine.get());
    StartupStep("SetScriptEngine");

    m_soundCanvas = std::make_unique<GameSoundCanvas>();
    if (m_uiManager != nullptr)
        m_uiManager->SetSoundCanvas(m_soundCanvas.get());
    StartupStep("SetSoundCanvas");
}

void VorlaneUI::InitializeLogServices()
{
    if (LogDeviceManager* manager = LogDeviceManager::Instance())
        InitializeClientLogServices(*manager);
}

// Works in order of need: the string and canvas factories are known to the manager, and the
// extensions to the loader, before the root page is read. When the page cannot be loaded the
// manager and factories stay in place, while the page size, the view's screen fit and the pointer
// position are not set.
bool VorlaneUI::InitializeUI()
{
    m_uiManager = &UIManager::Instance();
    m_uiManager->SetCursorVisible(false);

    m_stringFactory = std::make_unique<VorlaneLocalizedStringFactory>();
    // The manager is given a raw pointer, so the factory has to outlive it; the destructor resets
    // the factory after UIManager::Release.
    m_uiManager->AddLocalizedStringFactory(m_stringFactory.get());

    m_imageCanvas = std::make_unique<TextureCanvasFactory>();
    m_inputAdapter = std::make_unique<UIInputAdapter>();
    m_uiManager->AddCanvasFactory(m_imageCanvas.get());

    // The loader and its extensions are needed for the root page alone.
    DeclareGameMarkupProperties();
    UILoader loader;
    loader.SetFileSource(m_parts.GetFileSource());
    // A tag for which the parts return no extension is left unregistered.
    for (const char* tag : kWidgetTags)
        if (UILoaderExtension* extension = m_parts.GetWidgetExtension(tag))
            loader.RegisterExtension(tag, extension);
    // The game's own effectors.
    loader.RegisterExtension("WinkOnEffector", &UIStandardLoader<WinkOnEffector>::Instance());
    loader.RegisterExtension("FlashOpacityEffector", &UIStandardLoader<FlashOpacityEffector>::Instance());
    loader.RegisterExtension("RepeatingLocationEffector",
                             &UIStandardLoader<RepeatingLocationEffector>::Instance());
    m_rootPage = loader.LoadPage(kRootPageFile);
    if (m_rootPage == nullptr)
        return false;

    Engine3d* engine = Engine3d::Get();
    const int32_t width = engine ? static_cast<int32_t>(std::lround(engine->GetScreenWidth())) : 0;
    const int32_t height = engine ? static_cast<int32_t>(std::lround(engine->GetScreenHeight())) : 0;
    m_rootPage->SetSize({width, height});
    m_rootPage->Pack();
    m_view.FitScreen(static_cast<float>(width), static_cast<float>(height));
    // FitScreen changes the base alone, so the scale in use is copied from it: 1280 by 1024 gives
    // 0.8 for both. With a width of 0 both stay at 0.75.
    m_view.verticalScale = m_view.verticalScaleBase;

    // Starts the pointer at the screen's centre, for example (512, 384) on 1024 by 768.
    if ((ClientOptions::Global().clientFlags & kClientMouseExclusive) != 0)
        m_uiManager->SetMouseLocation({static_cast<int32_t>(std::lround(width * 0.5f)),
                                       static_cast<int32_t>(std::lround(height * 0.5f))});
    return true;
}

bool VorlaneUI::InitializeHUD()
{
    std::unique_ptr<HUD> hud = m_parts.CreateHud();
    if (!hud)
        return false;
    // The raw pointer is taken before the move below, after which hud is null and m_pageWindows
    // owns the object.
    m_hud = hud.get();
    m_pageWindows.push_back(std::move(hud));
    m_pageHandlers["hud"] = {m_hud, false};
    if (m_rootPage != nullptr)
        m_rootPage->SetProperty("HUD.Inventory.Visible", u"false");
    return true;
}

// Goes by dependency, not in plain reverse of construction: first the commands, inventory rows and
// observers, then the page controllers, then the UI manager, and towards the end the game, the
// world and the string map. s_instance stays set until the last step, so code run by a part's
// destructor can still reach the controller; the members it reads there may already be null.
VorlaneUI::~VorlaneUI()
{
    m_commands.reset();
    // The rows' builder lets go of its data sources and objects while both still exist.
    m_inventoryRows.reset();
    if (m_objects != nullptr)
        for (int32_t event : kGlobalEvents)
            m_objects->StopObservingEvent(this, event);

    // A new output log takes over the open files of the program's.
    if (OutputLog* current = GetOutputLog(); current != nullptr && current != ReplacementOutputLog().get()) {
        auto replacement = std::make_unique<OutputLog>();
        // The files are taken over before the switch, so the new log already has them when the
        // program begins to write to it.
        replacement->TakeOver(current);
        SetOutputLog(replacement.get());
        // Hands the log to the static owner; without this it would be deleted at the end of the
        // block while still installed.
        ReplacementOutputLog() = std::move(replacement);
    }

    if (m_keyMaps != nullptr) {
        KeyMapManager::Destroy();
        // The pointer only borrowed the singleton, so it is cleared once that is gone.
        m_keyMaps = nullptr;
    }
    // The page controllers let go of their pages while the pages still exist, then go.
    for (auto& [name, entry] : m_pageHandlers)
        if (entry.attached) {
            entry.handler->Detach();
            entry.attached = false;
        }
    // The entries are raw pointers to objects owned by m_pageWindows, so they go before their
    // owners do.
    m_pageHandlers.clear();
    // The world list page holds the login page's client and its hooks: it lets go before either page goes.
    if (m_selectServer != nullptr)
        m_selectServer->SetLoginComm(nullptr);
    // These members also point into m_pageWindows. They become null before the clear below, so
    // code reached from a controller's destructor finds null and not a deleted neighbour.
    m_loading = nullptr;
    m_login = nullptr;
    m_selectServer = nullptr;
    m_characterManagement = nullptr;
    m_instantAction = nullptr;
    m_createCharacter = nullptr;
    m_hud = nullptr;
    m_pageWindows.clear();
    m_vlComm.reset();
    m_help.reset();

    if (m_uiManager != nullptr) {
        // The manager lets go of both borrowed pointers before the resets below delete the
        // objects.
        m_uiManager->SetSoundCanvas(nullptr);
        m_uiManager->SetScriptEngine(nullptr);
    }
    m_soundCanvas.reset();
    m_scriptEngine.reset();
    m_openPages.clear();
    m_pageStack.clear();
    if (m_uiManager != nullptr) {
        // Placed after the page controllers are gone and before the canvas and string factories
        // lent to the manager are reset.
        UIManager::Release();
        m_uiManager = nullptr;
    } else if (m_rootPage != nullptr) {
        m_rootPage->Destroy(); // loaded but never shown: nothing else holds it
    }
    m_rootPage = nullptr;
    m_imageCanvas.reset();
    m_inputAdapter.reset();

    m_cameraManager.reset();
    m_screenCanvas.reset();
    m_firstPerson.reset();
    m_videoOptions.reset();
    // The observed object may be null here; the helper then returns at once.
    ObserveControlledObject(m_observedObject, false);
    m_observedObject = nullptr;
    StopObservingAllObjects();
    m_game.reset();
    // The factory answers from the string map, so it goes before the map is destroyed below.
    m_stringFactory.reset();
    m_world.reset();
    VorlaneStringMap::Destroy();
    // The constructor is public and overwrites s_instance, so a controller clears the pointer only
    // while it is still the registered one.
    if (s_instance == this)
        s_instance = nullptr;
}

// Starts or stops the four per-object events as one group, so that the two sides stay matched. A
// null object or missing object services makes it do nothing, which lets callers pass
// m_observedObject unchecked.
void VorlaneUI::ObserveControlledObject(GameObject* object, bool observe)
{
    if (object == nullptr || m_objects == nullptr)
        return;
    for (int32_t event : kControlledObjectEvents) {
        if (observe)
            m_objects->StartObservingObject(this, object, event);
        else
            m_objects->StopObservingObject(this, object, event);
    }
}

void VorlaneUI::DropInventoryRowsOf(GameObject* object)
{
    // Rows bound to another avatar are left alone, and so are the open panes; the deletion of some
    // unrelated object must not close the player's inventory.
    if (m_inventoryRows == nullptr || m_inventoryRows->GetAvatar() != object)
        return;
    m_inventoryRows.reset();
    if (m_hud != nullptr)
        m_hud->CloseAllPanes();
}

// Lets go of the previous object before taking up the next; either may be null. Going from A to B
// stops A's events, drops A's inventory rows, then observes B and sets the camera. With a null
// next, the camera mode stays as it was.
void VorlaneUI::FollowControlledObject(GameObject* previous, GameObject* next)
{
    if (previous != nullptr) {
        if (previous == m_observedObject) {
            ObserveControlledObject(previous, false);
            m_observedObject = nullptr;
        }
        DropInventoryRowsOf(previous);
    }
    if (next != nullptr) {
        // Normally null by now. It is still set when the event named no previous object or a
        // different one, and without this call the old registrations would stay behind.
        ObserveControlledObject(m_observedObject, false);
        ObserveControlledObject(next, true);
        m_observedObject = next;
        // Bit 0 of mFlags selects camera mode 3, the same mode that kEventObjectDestroyed sets
        // below; without the bit the mode is 1.
        if (m_cameraManager)
            m_cameraManager->SetMode((next->mFlags & 0x1) != 0 ? 3 : 1);
        if (next->IsKindOf(kGameObjectTypeAvatar)) {
            // The three data sources are looked up by path under the root page; a missing one is
            // null and is skipped by the clearing loop.
            auto* inventory =
                static_cast<UIDataSource*>(FindObject("DataSources.Inventory", UITypeDataSource));
            auto* shortcuts =
                static_cast<UIDataSource*>(FindObject("DataSources.Shortcuts", UITypeDataSource));
            auto* favorites =
                static_cast<UIDataSource*>(FindObject("DataSources.InventoryFavorites", UITypeDataSource));
            // The sources belong to the page and outlast a rows' builder, so entries from an
            // earlier avatar are removed before the new builder is bound.
            for (UIDataSource* source : {inventory, shortcuts, favorites})
                if (source != nullptr)
                    source->Clear();
            m_inventoryRows = std::make_unique<InventoryDataSource>(inventory, shortcuts, favorites);
            // The avatar is bound after the assignment, so m_inventoryRows already points at the
            // new builder while SetAvatar runs.
            m_inventoryRows->SetAvatar(next);
        }
    }
}

// Receives both the global events and those of the controlled object. Ids without a case of their
// own, such as kEventParentChanged and kEventHealthChanged, reach the default and change nothing
// here.
void VorlaneUI::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged: {
        // An event that carries this id but is of another type gives null and is ignored.
        const auto* change = dynamic_cast<const ControlledObjectChangedEvent*>(&event);
        if (change != nullptr)
            FollowControlledObject(change->previousObject, change->newObject);
        break;
    }
    case kEventObjectDestroyed:
        // Only the camera changes at this point: the observers and inventory rows stay until the
        // object is deleted or control passes on.
        if (m_cameraManager)
            m_cameraManager->SetMode(3);
        break;
    case kEventObjectDeleted:
        // The object goes away after this event: nothing may stay bound to it or observe it.
        DropInventoryRowsOf(event.object);
        if (event.object != nullptr && event.object == m_observedObject) {
            ObserveControlledObject(m_observedObject, false);
            // Cleared so that neither a later change of control nor the destructor passes on a
            // pointer to the deleted object.
            m_observedObject = nullptr;
        }
        break;
    case 159:
        StartFade(0.0f, kFadeInRate);
        break;
    case 161:
    case 162:
        // Only the rate changes. The level carries on from its present value, so a running fade
        // turns round without a jump, and m_fadeActive is left as it is, so no fade is started
        // here.
        m_fadeRate = kFadeOutRate;
        break;
    default:
        break;
    }
}

// Replaces a fade already under way, as its level and rate are both overwritten.
void VorlaneUI::StartFade(float level, float rate)
{
    m_fadeActive = true;
    m_fadeLevel = level;
    m_fadeRate = rate;
}
