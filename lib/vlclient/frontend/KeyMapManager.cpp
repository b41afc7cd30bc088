// The client's eight key maps: loading them from the player's or the default scripts, passing key events
// and the frame to them, following the controlled avatar's key-map stack, and answering action queries.
#include "vlclient/frontend/KeyMapManager.h"

#include "platform/sys/FileAttributes.h"
#include "platform/sys/FileSystem.h"
#include "utils/DatabaseManager.h"
#include "utils/LogSink.h"
#include "utils/TextConversion.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/UserOptions.h"

#include <cstring>

namespace {

// Keeps the key maps in a table by id, fills them from scripts and answers queries through the
// stack of maps active for the controlled avatar. Key events and frame calls go to each map in the
// table, while queries read only maps on the stack that have loaded, from the top down. Each frame
// runs BeginFrame and the key events, then UpdateActionStates, then EndFrame. m_context, set when
// the controlled object becomes an avatar, selects the stack; without it the action queries find
// nothing.
const char* const kSuffixes[KeyMapCount] = {
    "_global_keymap.lst",  "_overhead_keymap.lst", "_keymap.lst",     "_soldier_keymap.lst",
    "_vehicle_keymap.lst", "_ground_keymap.lst",   "_air_keymap.lst", "_betty_keymap.lst",
};
// The length of "_overhead_keymap.lst": 9 + 7 + 4 characters. A longer suffix added to the table
// needs a new value here, or the check below no longer covers it.
constexpr size_t kLongestSuffix = 20;
// A user script name is the user name and a suffix; every accepted user name leaves room for the longest.
static_assert(UserOptions::kMaxConfigurationName + kLongestSuffix <= KeyMapManager::kMaxUserName);

const int32_t kLoadOrder[KeyMapCount] = {KeyMapGlobal,  KeyMapOverhead, KeyMapHud,    KeyMapSoldier,
                                         KeyMapVehicle, KeyMapAir,      KeyMapGround, KeyMapBetty};

// Used for both registering and unregistering in ObserveAvatar, so that the two always match.
const int32_t kAvatarEvents[] = {kEventParentChanged, kEventObjectDestroyed, kEventObjectDeleted};

KeyMapManagerServices& SingletonServices()
{
    static KeyMapManagerServices services;
    return services;
}

std::unique_ptr<KeyMapManager>& Singleton()
{
    static std::unique_ptr<KeyMapManager> instance;
    return instance;
}

// Keeps the low byte before folding, so any code is a valid index into the 256 key states: 0x136
// becomes 0x36, which is 54, and folds to 42.
uint8_t FoldCode(int32_t code)
{
    return KeyMap::FoldModifier(static_cast<uint8_t>(code & 0xFF));
}

} // namespace

// Set the services before the first Instance() call, which hands them to the constructor.
void KeyMapManager::SetInstanceServices(const KeyMapManagerServices& services)
{
    SingletonServices() = services;
}

// Creates the manager on first use. It starts without key maps, so they still have to be loaded,
// and StartObserving has to be called for it to follow the avatar.
KeyMapManager* KeyMapManager::Instance()
{
    std::unique_ptr<KeyMapManager>& instance = Singleton();
    if (!instance)
        instance = std::make_unique<KeyMapManager>(SingletonServices());
    return instance.get();
}

// Pointers obtained from Instance() or GetKeyMap() are invalid afterwards. A later Instance() call
// makes a new manager.
void KeyMapManager::Destroy()
{
    Singleton().reset();
}

KeyMapManager::KeyMapManager(const KeyMapManagerServices& services) : m_services(services)
{
}

KeyMapManager::~KeyMapManager()
{
    if (GameObjectServices* objects = m_services.objects) {
        if (m_observing)
            objects->StopObservingEvent(this, kEventControlledObjectChanged);
        // An observer left registered on the avatar would be called after it is gone.
        ObserveAvatar(m_avatar, false);
    }
    // The target is a plain pointer to a map, so it is cleared before the maps are destroyed.
    m_commands.SetTarget(nullptr);
    m_keyMaps.clear();
}

// Joins the user name and the map's suffix: the name "abc" with id 0 gives
// "abc_global_keymap.lst". An id outside the table gives a general file name instead of reading
// past the suffixes.
std::string KeyMapManager::GetUserKeymapPath(int32_t id) const
{
    if (id < 0 || id >= KeyMapCount)
        return "default_keymap.lst";
    return m_userName + kSuffixes[id];
}

std::string KeyMapManager::GetDefaultKeymapPath(int32_t id) const
{
    if (id < 0 || id >= KeyMapCount)
        return "default_keymap.lst";
    return std::string("default") + kSuffixes[id];
}

// The name becomes part of a file name, so it must pass the configuration name check, which
// returns null for a good name. A refused name leaves the old one in force. Maps already loaded do
// not change until they are loaded again.
bool KeyMapManager::SetUserName(const std::string& name)
{
    UIString wide;
    NarrowToWide(name, wide);
    if (name.size() > kMaxUserName || UserOptions::CheckConfigurationName(wide) != nullptr)
        return false;
    m_userName = name;
    return true;
}

// Returns null for a map that is not in the table. The table keeps ownership, and the pointer dies
// if a later LoadKeymap of that id fails.
KeyMap* KeyMapManager::GetKeyMap(int32_t id) const
{
    auto it = m_keyMaps.find(id);
    return it == m_keyMaps.end() ? nullptr : it->second.get();
}

// Ignores null, so this cannot be used to clear the target; the script functions clear it on
// m_commands directly.
void KeyMapManager::SetCommandTarget(KeyMap* keyMap)
{
    if (keyMap)
        m_commands.SetTarget(keyMap);
}

// Adds the script's bindings to those the map already has; unlike LoadKeymap it does not clear
// them first. The target is dropped afterwards so that later commands do not reach this map.
void KeyMapManager::RunScriptInto(KeyMap& keyMap, const std::string& fileName)
{
    m_commands.SetTarget(&keyMap);
    KeyMap::RunScript(m_commands, m_services.userOptions, fileName);
    m_commands.SetTarget(nullptr);
}

// Fills one map from the user's script or, if that leaves it empty, from the default one. The two
// are not merged: a single binding from the user's script keeps the default from running. An
// existing map is refilled in place, so pointers to it survive a successful reload, while a new
// one enters the table only once it has bindings.
bool KeyMapManager::LoadKeymap(int32_t id)
{
    auto it = m_keyMaps.find(id);
    std::unique_ptr<KeyMap> created;
    KeyMap* map = nullptr;
    if (it != m_keyMaps.end()) {
        map = it->second.get();
    } else {
        created = std::make_unique<KeyMap>();
        map = created.get();
    }
    SetCommandTarget(map);
    map->ClearBindings();

    const std::string userPath = GetUserKeymapPath(id);
    const std::string defaultPath = GetDefaultKeymapPath(id);
    // A user script older than the default script was written for an earlier set of defaults and is
    // skipped; a missing user script is still tried (the database may hold it in a pack).
    int64_t userTime = 0;
    int64_t defaultTime = 0;
    // Only when both times are known can the user's script be skipped: user 100 against default
    // 200 skips it, while equal times still run it.
    const bool userOlder = platform::ModificationTime(userPath, userTime) &&
                           platform::ModificationTime(defaultPath, defaultTime) && userTime < defaultTime;
    if (!userOlder)
        KeyMap::RunScript(m_commands, m_services.userOptions, userPath);
    if (map->IsEmpty())
        KeyMap::RunScript(m_commands, m_services.userOptions, defaultPath);
    m_commands.SetTarget(nullptr);
    if (map->IsEmpty()) {
        LogWrite(LOG_ERROR, "KeyMapManager", "Initialize", "Could not find %d keymap script", id);
        // A key map that fails to reload must not stay reachable through the table.
        if (it != m_keyMaps.end())
            m_keyMaps.erase(it);
        return false;
    }
    // From here on LoadedMap returns this map, so queries can see it.
    map->SetScriptLoaded(true);
    if (created)
        m_keyMaps.emplace(id, std::move(created));
    return true;
}

bool KeyMapManager::LoadAllKeymaps()
{
    bool all = true;
    // LoadKeymap stands first in the condition so that it runs for each id; with all in front, one
    // failure would skip the remaining maps.
    for (int32_t id : kLoadOrder)
        all = LoadKeymap(id) && all;
    return all;
}

bool KeyMapManager::ReloadKeymaps()
{
    const std::string directory = platform::CurrentDirectory();
    // The current directory is added before any script runs, so that scripts in it are within the
    // database's reach.
    if (!directory.empty())
        DatabaseManager::Instance()->AddPath(directory);
    return LoadAllKeymaps();
}

// Must come before the frame's lookups and UpdateActionStates, because EndFrame has set the
// modifiers back to 0. The manager keeps its own copy for KeyCodeForName.
void KeyMapManager::BeginFrame(int32_t modifiers)
{
    m_frameModifiers = modifiers;
    for (auto& entry : m_keyMaps)
        entry.second->SetFrameModifiers(modifiers);
}

// Passes the key to all maps, not just the active ones, so a map that joins the stack while a key
// is held already knows of it.
void KeyMapManager::OnKeyDown(int32_t code)
{
    const uint8_t folded = FoldCode(code);
    m_keyDown[folded] = 1;
    for (auto& entry : m_keyMaps)
        entry.second->OnKeyPressed(folded);
}

// The manager's own state changes at once, while the maps keep the key down until EndFrame.
// IsKeyDown can thus be false while the key still drives a held action this frame.
void KeyMapManager::OnKeyUp(int32_t code)
{
    const uint8_t folded = FoldCode(code);
    m_keyDown[folded] = 0;
    for (auto& entry : m_keyMaps)
        entry.second->OnKeyReleased(folded);
}

bool KeyMapManager::IsKeyDown(int32_t code) const
{
    return m_keyDown[FoldCode(code)] != 0;
}

void KeyMapManager::UpdateActionStates()
{
    for (auto& entry : m_keyMaps)
        entry.second->UpdateActionStates();
}

// Clears the manager's own key states as well as those of the maps; bindings and frame modifiers
// stay.
void KeyMapManager::ResetAll()
{
    for (auto& entry : m_keyMaps)
        entry.second->ResetState();
    m_keyDown.fill(0);
}

void KeyMapManager::EndFrame()
{
    for (auto& entry : m_keyMaps)
        entry.second->EndFrame();
    m_frameModifiers = 0;
}

// Returns null for a map that is missing or has not finished loading, so queries can skip both
// cases with one test.
KeyMap* KeyMapManager::LoadedMap(int32_t id) const
{
    KeyMap* map = GetKeyMap(id);
    return map && map->ScriptLoaded() ? map : nullptr;
}

// The span refers to storage this class does not own, so fetch it for each query rather than
// keeping it.
std::span<const int32_t> KeyMapManager::ActiveStack() const
{
    if (!m_context || !m_services.objects)
        return {};
    return m_services.objects->GetActiveStack(m_context);
}

// True if any loaded map on the stack has the action on, so a map higher up does not hide a held
// action of one below.
bool KeyMapManager::HeldQuery(int32_t action, bool previous) const
{
    if (action < 0 || action >= KeyMap::kHeldActionCount)
        return false;
    const std::span<const int32_t> stack = ActiveStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const KeyMap* map = LoadedMap(*it);
        if (map && (previous ? map->WasActionDown(action) : map->IsActionDown(action)))
            return true;
    }
    return false;
}

bool KeyMapManager::IsActionDown(int32_t action) const
{
    return HeldQuery(action, false);
}

bool KeyMapManager::WasActionDown(int32_t action) const
{
    return HeldQuery(action, true);
}

// Searches one named map, or the whole stack when keyMapId is -1; other values find nothing. Both
// outputs are written only on success. A context is needed even for a named map.
bool KeyMapManager::Find(uint8_t code, int& action, int32_t& keyMapOut, int32_t keyMapId,
                         bool eventsOnly) const
{
    if (!m_context)
        return false;
    // A named map is searched for events only, whatever eventsOnly says, and a plain binding is
    // accepted when no exact one exists.
    if (keyMapId >= 0 && keyMapId < KeyMapCount) {
        const KeyMap* map = LoadedMap(keyMapId);
        if (!map || !map->FindEventAction(code, action, false))
            return false;
        keyMapOut = keyMapId;
        return true;
    }
    if (keyMapId != -1)
        return false;
    const std::span<const int32_t> stack = ActiveStack();
    // A binding with exactly the held modifiers anywhere in the stack beats a looser match higher up.
    for (bool exactOnly : {true, false}) {
        // With Shift held, a map low in the stack that binds Shift+R wins over a higher one that
        // binds only R. Among equally good matches the highest map wins, as the walk starts at the
        // top.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            const KeyMap* map = LoadedMap(*it);
            if (!map)
                continue;
            // The -1 lets the map use the modifiers that BeginFrame gave it.
            const bool found = eventsOnly ? map->FindEventAction(code, action, exactOnly)
                                          : map->FindAction(code, action, -1, exactOnly);
            if (found) {
                keyMapOut = *it;
                return true;
            }
        }
    }
    return false;
}

bool KeyMapManager::FindAction(uint8_t code, int& action, int32_t& keyMapOut, int32_t keyMapId) const
{
    return Find(code, action, keyMapOut, keyMapId, false);
}

bool KeyMapManager::FindEventAction(uint8_t code, int& action, int32_t& keyMapOut, int32_t keyMapId) const
{
    return Find(code, action, keyMapOut, keyMapId, true);
}

// Returns the keys of the highest map that binds the action and does not add those of maps below.
// Without a context the list is left as it was.
bool KeyMapManager::GetKeysForAction(int action, std::vector<std::string>& list) const
{
    if (!m_context)
        return false;
    const std::span<const int32_t> stack = ActiveStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const KeyMap* map = LoadedMap(*it);
        if (map && map->GetKeysForAction(action, list))
            return true;
    }
    return false;
}

bool KeyMapManager::KeyCodeToName(uint8_t code, std::string& text) const
{
    if (m_keyMaps.empty())
        return false;
    return KeyMap::KeyCodeToName(code, text);
}

// Gives the code only if the name's modifiers are exactly those of the frame: "Shift+A" gives 30
// while Shift alone is held and 0 otherwise. The result 0 stands for no match.
uint8_t KeyMapManager::KeyCodeForName(const std::string& name) const
{
    if (m_keyMaps.empty())
        return 0;
    uint8_t code = 0;
    int32_t modifiers = 0;
    if (!KeyMap::ParseKeyName(name, code, modifiers) || modifiers != m_frameModifiers)
        return 0;
    return code;
}

// May be called repeatedly; m_observing keeps the registration single and tells the destructor
// whether there is one to remove.
void KeyMapManager::StartObserving()
{
    if (m_observing || !m_services.objects)
        return;
    m_services.objects->StartObservingEvent(this, kEventControlledObjectChanged);
    m_observing = true;
}

void KeyMapManager::ObserveAvatar(GameObject* avatar, bool observe)
{
    GameObjectServices* objects = m_services.objects;
    if (!avatar || !objects)
        return;
    for (int32_t id : kAvatarEvents) {
        if (observe)
            objects->StartObservingObject(this, avatar, id);
        else
            objects->StopObservingObject(this, avatar, id);
    }
}

void KeyMapManager::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObjectServices* objects = m_services.objects;
    if (!objects)
        return;
    switch (event.id) {
    // The old avatar is released before the new one is registered, so being told of the same
    // avatar twice still leaves one set of registrations. If the new object is null or no avatar,
    // the context is cleared and action queries find nothing.
    case kEventControlledObjectChanged: {
        // The registrations dropped are the ones made here, on the avatar controlled until now.
        ObserveAvatar(m_avatar, false);
        // The event id is what makes this cast valid.
        GameObject* next = static_cast<const ControlledObjectChangedEvent&>(event).newObject;
        if (next && objects->IsKindOf(next, kGameObjectTypeAvatar)) {
            ObserveAvatar(next, true);
            m_avatar = next;
            m_context = objects->GetClientObject(next);
        } else {
            m_avatar = nullptr;
            m_context = nullptr;
        }
        break;
    }
    case kEventObjectDestroyed:
    case kEventParentChanged:
        // The avatar died or changed its mount: keys held for the old situation must be pressed again.
        for (auto& entry : m_keyMaps) {
            entry.second->ResetState();
            entry.second->ClearKeyStates();
        }
        break;
    case kEventObjectDeleted:
        // The object's registrations go with it.
        if (event.object && event.object == m_avatar)
            m_avatar = nullptr;
        // Checked apart from m_avatar because the context is a client object and has to be matched
        // through the services.
        if (m_context && event.object && objects->GetClientObject(event.object) == m_context)
            m_context = nullptr;
        break;
    default:
        break;
    }
}
