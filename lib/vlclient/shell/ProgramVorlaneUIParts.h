// The parts the running program gives the UI controller.
#pragma once

#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/shell/ProgramVorlaneGameParts.h"
#include "vlclient/shell/VorlaneUIParts.h"

class ProgramWorld;

// Every part of the client; the markup comes through the file database.
class ProgramVorlaneUIParts : public VorlaneUIParts {
public:
    // Each construction step goes to the output log's start-up trace.
    void OnStartupStep(const char* label) override;
    // None: the markup is read through the file database.
    FileSource* GetFileSource() override { return nullptr; }
    // The joysticks of the input layer.
    Joystick* GetJoystick() override;
    // The camera manager over the game's objects, and the UI commands with the program's mission script.
    std::unique_ptr<CameraManager> CreateCameraManager() override;
    std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) override;
    // The HUD with every window class; the start ends with a fatal error naming a window whose maker is
    // missing.
    std::unique_ptr<HUD> CreateHud() override;
    // The window classes of the program's HUD.
    static HUDClasses HudClasses();
    // The HUD of those classes, or null after the fatal error when one has no maker.
    static std::unique_ptr<HUD> MakeHud(HUDClasses classes);
    // The first-person arms over the live engine; a false start flag keeps them without meshes.
    std::unique_ptr<VorlaneFirstPerson> CreateFirstPerson(bool startFlag) override;
    // The beamballs bands.
    std::unique_ptr<FadeOverlay> CreateFadeOverlay() override;
    std::unique_ptr<UIScriptEngine> CreateScriptEngine() override;
    // The game controller over the program's game parts.
    std::unique_ptr<VorlaneGame> CreateGame() override;
    // The world-server client, handing what it receives to the controller's game controller (made before it).
    std::unique_ptr<VlComm> CreateVlComm() override;
    std::unique_ptr<LoginUI> CreateLogin() override;
    std::unique_ptr<SelectServerUI> CreateSelectServer() override;
    std::unique_ptr<HelpUI> CreateHelp() override;
    // The options window, with the key-mapping page this class makes.
    std::unique_ptr<VideoOptionsUI> CreateVideoOptions() override;
    std::unique_ptr<KeyMapUI> CreateKeyMapUI() override;
    std::unique_ptr<WorldCharacterManagementUI> CreateCharacterManagement() override;
    std::unique_ptr<CreateCharacterUI> CreateCreateCharacter() override;
    std::unique_ptr<PageHandler> CreateSelectEmpire() override;
    std::unique_ptr<PageHandler> CreateSelectEmpireOffline() override;
    std::unique_ptr<PageHandler> CreateSelectMissionOffline() override;
    std::unique_ptr<PageHandler> CreateSplashScreen() override;
    std::unique_ptr<LoadingUI> CreateLoading() override;
    std::unique_ptr<PageHandler> CreateCredits() override;
    std::unique_ptr<InstantActionUI> CreateInstantAction() override;
    // The client widgets built so far: the game-object view.
    UILoaderExtension* GetWidgetExtension(std::string_view tag) override;
    // The world's weather manager, once the world has made it.
    WeatherManager* GetWeather() override;
    // The world over the live engine and the client's options; its seams while the controller holds it.
    std::unique_ptr<VorlaneEngine> CreateWorld() override;
    WorldEngine* GetWorldEngine() override;
    WorldHost* GetWorldHost() override;
    // The key actions and UI commands stop the program's mission script engine.
    MissionScript* GetMissionScript() override;
    // Observation of the game's objects, through the object manager the game makes.
    GameObjectServices* GetObjectServices() override { return &m_objectServices; }

    // The parts the game controller made by CreateGame runs on; they go with these.
    ProgramVorlaneGameParts& GetGameParts() { return m_gameParts; }

private:
    ProgramWorld* m_world = nullptr;
    GameObjectManagerServices m_objectServices;
    ProgramVorlaneGameParts m_gameParts;
};
