// The console commands of the UI: pages, page sets, properties, HUD colour, lost connections, the debug
// displays' switches, sound, music, help hints and "quit", acting on the UI controller.
#pragma once

#include "utils/CommandHandler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Audio;
class MissionScript;
class MusicManager;
class VorlaneUI;

// What the commands drive beside the controller, looked up when a command needs it: the sound service and
// the music (null: the process's singletons), and the mission script engine (made on first use by the
// lookup; none without one).
struct UICommandServices {
    Audio* audio = nullptr;
    MusicManager* music = nullptr;
    std::function<MissionScript*()> missionScript;
};

// The UI controller makes the one handler at its construction and deletes it first at its teardown; the
// handler's tokens live as long as it does. Usage texts go to the debug trace and the switches'
// confirmations to the debug message sink; the player sees neither.
class UICommands : public CommandHandler {
public:
    enum Command : int {
        kShowPage = 0,
        kPurgePage,
        kHideDialog,
        kPushState,
        kPopState,
        kSetProperty,
        kSetHudColor,
        kWasLoginDisconnect,
        kWasWorldDisconnect,
        kInvalidVersion,
        kShowPhysics,
        kShowNetwork,
        kShowNetworkPredict,
        kShowProjectiles,
        kShowDamageRadius,
        kShowCollision,
        kShowSpherePack,
        kShowSkeleton,
        kShowFootsteps,
        kShowAudio,
        kEnableAudio,
        kDisableAudio,
        kQuit,
        kUseHelp,
        kMusicMute,
        kMusicUnmute,
        kMusicSetVolume,
        kCommandCount
    };

    // Registers the tokens and becomes the handler that RunLine permits.
    explicit UICommands(VorlaneUI& ui, const UICommandServices& services = {});
    ~UICommands() override;

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // The handler of the process, or null.
    static UICommands* Instance() { return s_instance; }
    // Runs a line of the program's own (never outside text) through the global parser with this handler as
    // the only one permitted, so that only UI commands run; the parser's restriction is restored afterwards.
    // Nothing runs while there is no handler or no parser.
    static void RunLine(const char* line);

private:
    Audio* GetAudio() const;
    MusicManager* GetMusic() const;
    static bool SwitchOn(const std::vector<std::string>& args);
    static void SetSwitch(uint32_t& word, uint32_t mask, const std::vector<std::string>& args,
                          const char* onText, const char* offText);
    static void SetLetter(uint32_t& word, uint32_t first, uint32_t second,
                          const std::vector<std::string>& args);

    static UICommands* s_instance;

    VorlaneUI& m_ui;
    UICommandServices m_services;
};
