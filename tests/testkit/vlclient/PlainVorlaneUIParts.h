// The UI controller's parts as a test starts from: the camera manager, the UI commands and the client's
// script engine are real, everything else is null, which the controller skips.
#pragma once

#include "vlclient/scripting/ClientScriptEngine.h"
#include "vlclient/shell/DirectInputJoystick.h"
#include "vlclient/shell/VorlaneUIParts.h"

#include <memory>
#include <string_view>

namespace testkit {

// Answers the UI controller's requests for its parts with as little as a test can start from. The
// Create methods hand over ownership through unique_ptr, while the getters return plain pointers
// that the caller does not own. The class keeps no state, so each call to a creator that builds
// something makes a new object. Since every answer is a virtual override and the class is not
// final, a test can derive from it and replace just the parts it needs.
class PlainVorlaneUIParts : public VorlaneUIParts {
public:
    void OnStartupStep(const char* /*label*/) override {}
    FileSource* GetFileSource() override { return nullptr; }
    GameObjectServices* GetObjectServices() override { return nullptr; }
    WeatherManager* GetWeather() override { return nullptr; }
    UILoaderExtension* GetWidgetExtension(std::string_view /*tag*/) override { return nullptr; }
    // Comes from DirectInputJoystick's static accessor instead of being a fixed null, so the
    // answer does not depend on this object.
    Joystick* GetJoystick() override { return DirectInputJoystick::Instance(); }
    MissionScript* GetMissionScript() override { return nullptr; }

    std::unique_ptr<CameraManager> CreateCameraManager() override
    {
        // The services come through the virtual getter, so a derived class that overrides
        // GetObjectServices also changes what the camera manager is built with; here it gets null.
        return std::make_unique<CameraManager>(GetObjectServices());
    }
    std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) override
    {
        UICommandServices services;
        // The lambda asks for the script at each call instead of storing a pointer now, so a
        // derived class may supply or change it later. It captures this, so the parts object must
        // still exist whenever the commands call it.
        services.missionScript = [this] { return GetMissionScript(); };
        return std::make_unique<UICommands>(controller, services);
    }
    std::unique_ptr<VorlaneEngine> CreateWorld() override { return nullptr; }
    WorldEngine* GetWorldEngine() override { return nullptr; }
    WorldHost* GetWorldHost() override { return nullptr; }
    std::unique_ptr<VorlaneGame> CreateGame() override { return nullptr; }

    std::unique_ptr<PageHandler> CreateSplashScreen() override { return nullptr; }
    std::unique_ptr<LoadingUI> CreateLoading() override { return nullptr; }
    std::unique_ptr<PageHandler> CreateCredits() override { return nullptr; }
    std::unique_ptr<LoginUI> CreateLogin() override { return nullptr; }
    std::unique_ptr<SelectServerUI> CreateSelectServer() override { return nullptr; }
    std::unique_ptr<PageHandler> CreateSelectEmpire() override { return nullptr; }
    std::unique_ptr<InstantActionUI> CreateInstantAction() override { return nullptr; }
    std::unique_ptr<PageHandler> CreateSelectEmpireOffline() override { return nullptr; }
    std::unique_ptr<PageHandler> CreateSelectMissionOffline() override { return nullptr; }
    std::unique_ptr<WorldCharacterManagementUI> CreateCharacterManagement() override { return nullptr; }
    std::unique_ptr<CreateCharacterUI> CreateCreateCharacter() override { return nullptr; }
    std::unique_ptr<HelpUI> CreateHelp() override { return nullptr; }
    std::unique_ptr<VideoOptionsUI> CreateVideoOptions() override { return nullptr; }
    std::unique_ptr<KeyMapUI> CreateKeyMapUI() override { return nullptr; }
    std::unique_ptr<HUD> CreateHud() override { return nullptr; }

    std::unique_ptr<VorlaneFirstPerson> CreateFirstPerson(bool /*startFlag*/) override { return nullptr; }
    std::unique_ptr<VlComm> CreateVlComm() override { return nullptr; }
    std::unique_ptr<UIScriptEngine> CreateScriptEngine() override
    {
        return std::make_unique<ClientScriptEngine>();
    }
    std::unique_ptr<FadeOverlay> CreateFadeOverlay() override { return nullptr; }
};

} // namespace testkit
