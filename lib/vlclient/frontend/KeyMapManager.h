// The client's eight key maps: loading them from the player's or the default scripts, passing key events
// and the frame to them, following the controlled avatar's key-map stack, and answering action queries.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/frontend/KeyMap.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ClientGameObject;
class CommandHandler;
class GameObjectServices;

// Key-map ids, one per control context.
enum KeyMapId : int32_t {
    KeyMapGlobal = 0,
    KeyMapOverhead = 1,
    KeyMapHud = 2,
    KeyMapSoldier = 3,
    KeyMapVehicle = 4,
    KeyMapGround = 5,
    KeyMapAir = 6,
    KeyMapBetty = 7,
    KeyMapCount = 8,
};

// What the manager works with; a null pointer is a subsystem that does not exist (yet). Without the game
// objects nothing is observed and there is never a context, so every query answers false.
struct KeyMapManagerServices {
    GameObjectServices* objects = nullptr;
    // The user option store, whose "setoption" may also run from key-map scripts.
    CommandHandler* userOptions = nullptr;
};

class KeyMapManager : public GameObjectObserver {
public:
    // Longest user name: its script names must fit 255 characters.
    static constexpr size_t kMaxUserName = 255;

    // The services the singleton is built with; set before the first Instance.
    static void SetInstanceServices(const KeyMapManagerServices& services);
    // The manager, created on the first call (empty, user name "user").
    static KeyMapManager* Instance();
    static void Destroy();
    // The option store the key-map scripts' "setoption" lines reach (null: none).
    void SetUserOptions(CommandHandler* userOptions) { m_services.userOptions = userOptions; }

    explicit KeyMapManager(const KeyMapManagerServices& services);
    // Stops observing and destroys every key map.
    ~KeyMapManager() override;
    KeyMapManager(const KeyMapManager&) = delete;
    KeyMapManager& operator=(const KeyMapManager&) = delete;

    // Fills the id's key map from the user script, unless the default script is newer, and then from the
    // default script while it is still empty. A key map that stays empty is destroyed and leaves the table.
    bool LoadKeymap(int32_t id);
    // Loads ids 0, 1, 2, 3, 4, 6, 5, 7; true only when every load succeeded.
    bool LoadAllKeymaps();
    // Indexes the working directory again (scripts may have been written since) and loads all key maps.
    bool ReloadKeymaps();
    // "<user name>_global_keymap.lst" and so on; "default_keymap.lst" for an id outside 0..7.
    std::string GetUserKeymapPath(int32_t id) const;
    // "default_global_keymap.lst" and so on; "default_keymap.lst" for an id outside 0..7.
    std::string GetDefaultKeymapPath(int32_t id) const;
    KeyMap* GetKeyMap(int32_t id) const;
    KeyMap* GetCommandTarget() const { return m_commands.Target(); }
    // Sets the target of the "km_" commands; a null key map is ignored.
    void SetCommandTarget(KeyMap* keyMap);
    // Runs a key-map script into a key map that need not be one of the manager's, and leaves the commands
    // without a target, so that they never reach a key map that is gone.
    void RunScriptInto(KeyMap& keyMap, const std::string& fileName);

    // The user name that starts the user script names. A name that could not be a configuration name is
    // refused (false, the name unchanged); a change takes effect at the next load.
    bool SetUserName(const std::string& name);
    const std::string& UserName() const { return m_userName; }

    // Per-frame input. Codes are folded (right-hand Shift, Ctrl, Alt onto the left-hand keys).
    void BeginFrame(int32_t modifiers);
    int32_t FrameModifiers() const { return m_frameModifiers; }
    // Only the low 8 bits of the code are used.
    void OnKeyDown(int32_t code);
    void OnKeyUp(int32_t code);
    // The immediate key-down flag: set by OnKeyDown, cleared by OnKeyUp at once.
    bool IsKeyDown(int32_t code) const;
    void UpdateActionStates();
    // Drops every held action and key state, the manager's own key flags included.
    void ResetAll();
    void EndFrame();

    // Held actions (0..24) over the controlled avatar's key maps: this frame and the previous frame.
    bool IsActionDown(int32_t action) const;
    bool WasActionDown(int32_t action) const;
    // The action a key triggers. With key-map id -1 the avatar's key maps are searched from the top of the
    // stack, exact modifier matches first, and keyMapOut tells where the key was found; with an id of 0..7
    // only that key map's event bindings are searched.
    bool FindAction(uint8_t code, int& action, int32_t& keyMapOut, int32_t keyMapId) const;
    // The same over event bindings alone.
    bool FindEventAction(uint8_t code, int& action, int32_t& keyMapOut, int32_t keyMapId) const;
    // The keys bound to the action in the topmost of the avatar's key maps that binds it.
    bool GetKeysForAction(int action, std::vector<std::string>& list) const;
    // False with the text unchanged while no key map exists.
    bool KeyCodeToName(uint8_t code, std::string& text) const;
    // The code of a key name whose modifiers are the frame's; 0 otherwise.
    uint8_t KeyCodeForName(const std::string& name) const;

    // Registers for event 0 (the controlled object changed) of every object.
    void StartObserving();
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The controlled avatar's client object whose key-map stack is used, or null.
    ClientGameObject* Context() const { return m_context; }

private:
    // The loaded key map of an id, or null.
    KeyMap* LoadedMap(int32_t id) const;
    // The context's key-map stack, bottom first; empty without a context.
    std::span<const int32_t> ActiveStack() const;
    bool HeldQuery(int32_t action, bool previous) const;
    bool Find(uint8_t code, int& action, int32_t& keyMapOut, int32_t keyMapId, bool eventsOnly) const;
    void ObserveAvatar(GameObject* avatar, bool observe);

    std::map<int32_t, std::unique_ptr<KeyMap>> m_keyMaps;
    // Owns the "km_" commands for as long as the manager lives; its target is the key map being loaded.
    KeyMapCommands m_commands;
    int32_t m_frameModifiers = 0;
    std::array<uint8_t, 256> m_keyDown{};
    ClientGameObject* m_context = nullptr;
    // The avatar whose events 13, 21 and 22 are observed.
    GameObject* m_avatar = nullptr;
    std::string m_userName = "user";
    KeyMapManagerServices m_services;
    bool m_observing = false;
};
