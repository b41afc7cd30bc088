// What the UI controller makes at its construction steps and reaches beside it: the factory of the
// objects it owns, and the services of subsystems it only uses.
#pragma once

#include "ui/core/UIScriptEngine.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/CreateCharacterUI.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/frontend/InstantActionUI.h"
#include "vlclient/frontend/KeyMapUI.h"
#include "vlclient/frontend/LoadingUI.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/frontend/PageHandler.h"
#include "vlclient/frontend/SelectServerUI.h"
#include "vlclient/frontend/UICommands.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/frontend/WorldCharacterManagementUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/FadeOverlay.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/scripting/ClientScriptEngine.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/DirectInputJoystick.h"
#include "vlengine/VorlaneEngine.h"

#include <memory>
#include <string_view>

class FileSource;
class GameObject;
class GameObjectServices;
class Joystick;
class MissionScript;
class UILoaderExtension;
class VorlaneUI;
class WeatherManager;
class WorldEngine;
class WorldHost;

// Every operation has a default that makes or finds nothing, except the camera manager, the joysticks, the UI
// command handler and the client's script engine, which the client has: a null object is a subsystem that
// does not exist (yet), and the controller skips its steps. The program gives the controller the parts that
// have been built; tests give fakes.
class VorlaneUIParts {
public:
    virtual ~VorlaneUIParts() = default;

    // The label of each construction step, as the output log's start-up trace receives it.
    virtual void OnStartupStep(const char* /*label*/) {}

    // Where the markup is read from; null reads through the file database.
    virtual FileSource* GetFileSource() { return nullptr; }
    // Observation of the game objects; null observes nothing.
    virtual GameObjectServices* GetObjectServices() { return nullptr; }
    // The weather singleton, or null.
    virtual WeatherManager* GetWeather() { return nullptr; }
    // The markup loader's factory of a client widget tag ("GameObjectView", "OverheadMap",
    // "WeatherOverlay"), or null.
    virtual UILoaderExtension* GetWidgetExtension(std::string_view /*tag*/) { return nullptr; }
    // The joysticks whose events the controller routes, or null.
    virtual Joystick* GetJoystick() { return DirectInputJoystick::Instance(); }
    // The mission script's shared instance (made on first use), or null.
    virtual MissionScript* GetMissionScript() { return nullptr; }

    virtual std::unique_ptr<CameraManager> CreateCameraManager()
    {
        return std::make_unique<CameraManager>(GetObjectServices());
    }
    virtual std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller)
    {
        UICommandServices services;
        services.missionScript = [this] { return GetMissionScript(); };
        return std::make_unique<UICommands>(controller, services);
    }
    // The world, when the program has not made it already.
    virtual std::unique_ptr<VorlaneEngine> CreateWorld() { return nullptr; }
    // The engine seam and the host of the world made, which the camera view draws through; null without.
    virtual WorldEngine* GetWorldEngine() { return nullptr; }
    virtual WorldHost* GetWorldHost() { return nullptr; }
    virtual std::unique_ptr<VorlaneGame> CreateGame() { return nullptr; }

    // The front-end page controllers.
    virtual std::unique_ptr<PageHandler> CreateSplashScreen() { return nullptr; }
    virtual std::unique_ptr<LoadingUI> CreateLoading() { return nullptr; }
    virtual std::unique_ptr<PageHandler> CreateCredits() { return nullptr; }
    virtual std::unique_ptr<LoginUI> CreateLogin() { return nullptr; }
    virtual std::unique_ptr<SelectServerUI> CreateSelectServer() { return nullptr; }
    virtual std::unique_ptr<PageHandler> CreateSelectEmpire() { return nullptr; }
    virtual std::unique_ptr<InstantActionUI> CreateInstantAction() { return nullptr; }
    virtual std::unique_ptr<PageHandler> CreateSelectEmpireOffline() { return nullptr; }
    virtual std::unique_ptr<PageHandler> CreateSelectMissionOffline() { return nullptr; }
    virtual std::unique_ptr<WorldCharacterManagementUI> CreateCharacterManagement() { return nullptr; }
    virtual std::unique_ptr<CreateCharacterUI> CreateCreateCharacter() { return nullptr; }
    virtual std::unique_ptr<HelpUI> CreateHelp() { return nullptr; }
    virtual std::unique_ptr<VideoOptionsUI> CreateVideoOptions() { return nullptr; }
    // The key-mapping page the options window makes when its markup has one.
    virtual std::unique_ptr<KeyMapUI> CreateKeyMapUI() { return nullptr; }
    virtual std::unique_ptr<HUD> CreateHud() { return nullptr; }

    virtual std::unique_ptr<VorlaneFirstPerson> CreateFirstPerson(bool /*startFlag*/) { return nullptr; }
    virtual std::unique_ptr<VlComm> CreateVlComm() { return nullptr; }
    virtual std::unique_ptr<UIScriptEngine> CreateScriptEngine()
    {
        return std::make_unique<ClientScriptEngine>();
    }
    // The fade drawn over the UI, made on its first use.
    virtual std::unique_ptr<FadeOverlay> CreateFadeOverlay() { return nullptr; }
};
