// Bindings of input keys to game actions for one control context, and the per-frame held-action state.
#pragma once

#include "utils/CommandHandler.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Modifier bits of a binding and of the frame's modifier set.
enum : int32_t { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct KeyBinding {
    uint8_t code = 0;
    int32_t modifiers = 0;

    int32_t OrderKey() const { return modifiers * 1024 + code; }
    bool operator<(const KeyBinding& other) const { return OrderKey() < other.OrderKey(); }
    bool operator==(const KeyBinding& other) const
    {
        return code == other.code && modifiers == other.modifiers;
    }

    // One modifier prefix (the first of Shift, Ctrl, Alt present) followed by the key's name.
    void ToString(std::string& text) const;
};

class KeyMap;

// Owns the key-map console commands and passes each to the current target key map. It is a separate
// object so that destroying a key map never removes the commands other key maps still need.
class KeyMapCommands : public CommandHandler {
public:
    KeyMapCommands();
    void SetTarget(KeyMap* target) { m_target = target; }
    KeyMap* Target() const { return m_target; }
    void CommandCallback(int id, const std::vector<std::string>& args) override;

private:
    KeyMap* m_target = nullptr;
};

class KeyMap : public CommandHandler {
public:
    static constexpr int kActionCount = 120;
    static constexpr int kHeldActionCount = 25;

    KeyMap();

    // Runs one command against this key map (ids 0 and 1 add a binding, 2 removes one).
    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // Runs a key-map script into the commands' current target; only key-map commands, the user option store
    // and the parser's built-ins may run from it.
    static void RunScript(KeyMapCommands& commands, CommandHandler* userOptions, const std::string& fileName);

    static bool ParseKeyName(const std::string& text, uint8_t& code, int32_t& modifiers);
    static bool KeyCodeToName(uint8_t code, std::string& text);
    static bool FindActionByName(const std::string& name, int& id);
    // Assigns the action's name; an id outside 0..119 gives an empty text and false.
    static bool GetActionName(int id, std::string& text);
    static uint8_t FoldModifier(uint8_t code);
    // The key names and their codes, in case-insensitive order.
    static const std::vector<std::pair<std::string, uint8_t>>& KeyNames();

    void AddBinding(int action, uint8_t code, int32_t modifiers);
    void RemoveBinding(uint8_t code, int32_t modifiers);
    void ClearBindings();
    bool IsEmpty() const { return m_eventTable.empty() && m_stateTable.empty(); }
    void CopyBindingsFrom(const KeyMap& other);
    void ListBindings(std::vector<std::pair<std::string, std::string>>& list) const;
    bool GetKeysForAction(int action, std::vector<std::string>& list) const;

    bool FindEventAction(uint8_t code, int& action, bool exactOnly) const;
    bool FindAction(uint8_t code, int& action, int32_t modifiers, bool exactOnly) const;

    void SetFrameModifiers(int32_t modifiers) { m_frameModifiers = modifiers; }
    int32_t FrameModifiers() const { return m_frameModifiers; }
    void OnKeyPressed(uint8_t code);
    void OnKeyReleased(uint8_t code);
    void UpdateActionStates();
    void EndFrame();

    bool IsActionDown(int id) const;
    bool WasActionDown(int id) const;
    void ResetState();
    void ClearKeyStates() { m_keyDown.fill(0); }

    bool ScriptLoaded() const { return m_scriptLoaded != 0; }
    void SetScriptLoaded(bool loaded) { m_scriptLoaded = loaded ? 1 : 0; }

private:
    using Table = std::map<KeyBinding, int32_t>;
    static bool Lookup(const Table& table, uint8_t code, int32_t modifiers, int& action);

    std::array<uint8_t, kHeldActionCount> m_currentActions{};
    std::array<uint8_t, kHeldActionCount> m_previousActions{};
    Table m_eventTable;
    Table m_stateTable;
    std::array<uint8_t, 256> m_keyDown{};
    std::vector<uint8_t> m_released;
    uint8_t m_scriptLoaded = 0;
    int32_t m_frameModifiers = 0;
};
