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
#include "vlclient/shell/CameraManager.h"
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

// Every part the controller makes or reaches; the program answers each (ProgramVorlaneUIParts), tests give
// fakes. A null answer is a subsystem the controller then skips.
class VorlaneUIParts {
public:
    virtual ~VorlaneUIParts() = default;

    // The label of each construction step, as the output log's start-up trace receives it.
    virtual void OnStartupStep(const char* label) = 0;

    // Where the markup is read from; null reads through the file database.
    virtual FileSource* GetFileSource() = 0;
    // Observation of the game objects; null observes nothing.
    virtual GameObjectServices* GetObjectServices() = 0;
    // The weather singleton, or null.
    virtual WeatherManager* GetWeather() = 0;
    // The markup loader's factory of a client widget tag ("GameObjectView", "OverheadMap",
    // "WeatherOverlay"), or null.
    virtual UILoaderExtension* GetWidgetExtension(std::string_view tag) = 0;
    // The joysticks whose events the controller routes, or null.
    virtual Joystick* GetJoystick() = 0;
    // The mission script's shared instance (made on first use), or null.
    virtual MissionScript* GetMissionScript() = 0;

    virtual std::unique_ptr<CameraManager> CreateCameraManager() = 0;
    virtual std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) = 0;
    // The world, when the program has not made it already.
    virtual std::unique_ptr<VorlaneEngine> CreateWorld() = 0;
    // The engine seam and the host of the world made, which the camera view draws through; null without.
    virtual WorldEngine* GetWorldEngine() = 0;
    virtual WorldHost* GetWorldHost() = 0;
    virtual std::unique_ptr<VorlaneGame> CreateGame() = 0;

    // The front-end page controllers.
    virtual std::unique_ptr<PageHandler> CreateSplashScreen() = 0;
    virtual std::unique_ptr<LoadingUI> CreateLoading() = 0;
    virtual std::unique_ptr<PageHandler> CreateCredits() = 0;
    virtual std::unique_ptr<LoginUI> CreateLogin() = 0;
    virtual std::unique_ptr<SelectServerUI> CreateSelectServer() = 0;
    virtual std::unique_ptr<PageHandler> CreateSelectEmpire() = 0;
    virtual std::unique_ptr<InstantActionUI> CreateInstantAction() = 0;
    virtual std::unique_ptr<PageHandler> CreateSelectEmpireOffline() = 0;
    virtual std::unique_ptr<PageHandler> CreateSelectMissionOffline() = 0;
    virtual std::unique_ptr<WorldCharacterManagementUI> CreateCharacterManagement() = 0;
    virtual std::unique_ptr<CreateCharacterUI> CreateCreateCharacter() = 0;
    virtual std::unique_ptr<HelpUI> CreateHelp() = 0;
    virtual std::unique_ptr<VideoOptionsUI> CreateVideoOptions() = 0;
    // The key-mapping page the options window makes when its markup has one.
    virtual std::unique_ptr<KeyMapUI> CreateKeyMapUI() = 0;
    virtual std::unique_ptr<HUD> CreateHud() = 0;

    virtual std::unique_ptr<VorlaneFirstPerson> CreateFirstPerson(bool startFlag) = 0;
    virtual std::unique_ptr<VlComm> CreateVlComm() = 0;
    virtual std::unique_ptr<UIScriptEngine> CreateScriptEngine() = 0;
    // The fade drawn over the UI, made on its first use.
    virtual std::unique_ptr<FadeOverlay> CreateFadeOverlay() = 0;
};
