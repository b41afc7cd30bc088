// The mission script engine: the command handler of the "$" keywords, which builds a tree of script events
// while a script file runs through the console and walks it once per frame, and the state the actions share.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UIEventCallback.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"
#include "vlclient/scripting/ScriptBuilderSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ClientGameObject;
class FlashOpacityEffector;
class GameObjectEvent;
class GameObject;
class MissionScriptHost;
class ScriptEvent;
class UIBaseObject;
class UIEffector;
class UIPage;
class UIWidget;

// One engine, made on first use (Instance) and stepped once per frame by the game. A script is a console
// batch file of "$" lines; Start runs it, which builds the tree under the root made by "$begin", and makes
// the root's first child the current event. Update then runs the current event each frame and moves on
// when it finishes; when none is left, or an action stops the script, the tree is torn down and the game's
// objects are reset. Progress is announced as object events without an object: 159 started, 160 the walk
// advanced, 161 reset, 162 ended.
class MissionScript : public CommandHandler,
                      public GameObjectObserver,
                      public UIEventCallback,
                      public ScriptBuilderSink {
public:
    // Keyword ids of the "$" tokens (ids 0, 1, 17 and 18 are not used).
    enum Keyword : int32_t {
        kBegin = 2,
        kSync = 3,
        kPlay = 4,
        kText = 5,
        kTextDialog = 6,
        kWait = 7,
        kShow = 8,
        kFreeze = 9,
        kThaw = 10,
        kUse = 11,
        kGet = 12,
        kArmor = 13,
        kEquip = 14,
        kMount = 15,
        kQuit = 16,
        kSetPage = 19,
        kClickItem = 20,
        kWaitClick = 21,
        kWaitClose = 22,
        kFlash = 23,
        kAddInventory = 24,
        kAddShortcut = 25,
        kUnpack = 26,
        kLevelUp = 27,
        kTimeoutScript = 28,
        kCps = 29,
        kInactivityTimer = 30,
        kSetWaypoint = 31,
        kWaitWaypoint = 32,
        kCreateObject = 33,
        kCreateAvatar = 34,
        kSetAvatarArmor = 35,
        kShowDropPodUI = 36,
        kWaitUntilZone = 37,
        kLaunchDropPod = 38,
        kShowMissionSelection = 39,
        kSetAvatarName = 40,
        kWaitUntilFacing = 41,
        kWaitUntilDestroyed = 42,
        kSetOrientation = 43,
        kSetPosition = 44,
        kSetEmpire = 45,
        kWaitUntilHacked = 46,
        kWaitUntilSelectedContinent = 47,
        kWaitUntilDropZone = 48,
        kBuildingInfo = 49,
        kAddCertification = 50,
        kDestroyObject = 51,
        kSetKeyLocation = 52,
        kMoveFromLocation = 53,
        kShowRespawn = 54,
        kDeployVehicle = 55,
        kWaitOnRespawn = 56,
        kWaitOnUse = 57,
        kChangeSpawnPoint = 58,
        kWaitOnShow = 59,
        kChangeActionLock = 60,
        kLose = 61,
        kSaveFavorite = 62,
        kSelectContinent = 63,
        kRadarRange = 64,
        kMapZoom = 65,
        kZone = 66,
        kEnd = 67,
        // The training's own waits, for what its first lesson teaches.
        kWaitOnJump = 68,
        kWaitOnChat = 69,
        kWaitOnThirdPerson = 70,
    };
    // Progress events, fired without an object.
    static constexpr int32_t kEventStarted = 159;
    static constexpr int32_t kEventAdvanced = 160;
    static constexpr int32_t kEventReset = 161;
    static constexpr int32_t kEventEnded = 162;
    // The time limit of the waits that are given none (0xFFFFF ms), and the offline avatar's object id.
    static constexpr int32_t kNoTimeLimitMs = 1048575;
    static constexpr int32_t kOfflineAvatarId = 15010;

    // The engine, made on first use with the installed host (the program's own when none is installed).
    static MissionScript* Instance();
    // The engine, or null.
    static MissionScript* Get() { return s_instance; }
    // Deletes the engine; nothing when there is none.
    static void Destroy();
    // The host the next Instance builds with; null restores the program's own. Not owned.
    static void SetHost(MissionScriptHost* host);

    ~MissionScript() override;

    // Runs "batch " + file through the console, then starts the tree when "$begin" built a root with at
    // least one child. The console's restriction is lifted for the run and restored afterwards.
    void Start(const std::string& file);
    // One frame of the engine.
    void Update(float seconds);
    // Stops the script and clears the running script's state (see the field list for what it keeps).
    void Reset();
    // Finishes, cancels and deletes every event.
    void ClearAll();
    // Finishes every pending event again, empties the pending list and zeroes the countdown.
    void FlushPending();
    // True from Start (or any "$" line) until the script ends or is reset.
    bool IsRunning() const { return !stopped; }

    // The player's game object, or null; the client object of it, or null.
    GameObject* GetPlayer();
    ClientGameObject* GetPlayerClient();
    MissionScriptHost& GetHost() { return *m_host; }

    // The executor: one call per "$" line from the console.
    void CommandCallback(int id, const std::vector<std::string>& args) override;
    // The builders' dispatch, by keyword id, of a line the executor accepted and converted.
    void BuildKeyword(int32_t id, const ScriptValues& values) override;
    // Another receiver of the executor's converted lines (null: the engine's own builders).
    void SetBuilderSink(ScriptBuilderSink* sink) { m_builderSink = sink; }

    // Builders of the timing, sound and control keywords.
    void BuildBegin(const std::string& name);
    void BuildSync();
    void BuildWait(int32_t milliseconds);
    void BuildPlay(const std::string& file, int32_t volume);
    void BuildQuit();
    void BuildFreeze(bool freeze);
    void BuildThaw();
    void BuildLevelUp();
    void SetCharsPerSecond(int32_t value);
    void SetTimeoutScript(const std::string& file);

    // Builders of the respawn, drop-pod and zone keywords and of the map, radar, waypoint and building
    // keywords (MissionScriptStaging.cpp).
    void BuildShowRespawn();
    void BuildWaitOnRespawn(int32_t type);
    void BuildChangeSpawnPoint(int32_t type, bool available, float x, float y, float z);
    void BuildShowDropPodUi(int32_t zone);
    void BuildLaunchDropPod();
    void BuildWaitUntilDropZone();
    void BuildZone(int32_t zone);
    void BuildWaitUntilZone(int32_t zone);
    void BuildShowMissionSelection();
    void BuildSetWaypoint(float x, float y, float z, int32_t zone);
    void BuildWaitWaypoint(float radius);
    void BuildSelectContinent(int32_t continent);
    void BuildWaitUntilSelectedContinent(int32_t continent);
    void BuildMapZoom(int32_t level);
    void BuildRadarRange(float range);
    void BuildSetKeyLocation(int32_t selector, float x, float y, float z);
    // Empire codes 0 to 2 are the empires, 3 the player's own, 4 the one opposed to it; any other none.
    void BuildBuildingInfo(const std::string& name, int32_t empireCode, int32_t level);
    // Builders of the object and avatar keywords (MissionScriptObjects.cpp).
    void BuildCreateObject(const std::string& className, float x, float y, float z, int32_t guid,
                           int32_t quantity);
    void BuildCreateAvatar(const std::string& name, float x, float y, float z, int32_t guid,
                           const std::string& empire, const std::string& gender, const std::string& armor,
                           int32_t face);
    void BuildSetAvatarArmor(int32_t guid, const std::string& armor);
    void BuildSetAvatarName(int32_t guid, const std::string& name);
    void BuildSetEmpire(int32_t guid, const std::string& empire);
    void BuildSetOrientation(int32_t guid, int32_t angle);
    void BuildSetPosition(int32_t guid, float x, float y, float z, int32_t empire);
    void BuildDestroyObject(int32_t guid);
    void BuildAddCertification(const std::string& name, bool waitOnly);

    // Builders of the text, page and widget keywords, the player-event waits, the inventory keyword, the
    // player action waits and the action locks (MissionScriptPlayerActions.cpp). Guids outside 0..65535 are
    // dropped with a log line.
    void BuildText(const std::string& text, int32_t charsPerSecond);
    void BuildTextDialog(const std::string& key, int32_t charsPerSecond);
    void BuildShow(const std::string& page, bool show, const std::string& subPage);
    void BuildSetPage(const std::string& page);
    void BuildClickItem(const std::string& widget);
    void BuildWaitClick(int32_t milliseconds);
    void BuildFlash(const std::string& widget);
    // "$use", "$add_shortcut", "$armor", "$equip", "$mount", "$unpack" and "$wait_close", by keyword id.
    void BuildSlotWait(int32_t id, const std::string& target, int32_t milliseconds);
    void BuildGet(const std::vector<std::string>& classNames);
    void BuildAddInventory(const std::string& className);
    void BuildWaitOnUse(int32_t objectType, int32_t useKind);
    void BuildChangeActionLock(const std::string& name, int32_t value, bool unlock);
    void BuildWaitOnShow(const std::string& page, bool shown, const std::string& view);
    void BuildMoveFromLocation(float distance);
    void BuildWaitOnJump();
    void BuildWaitOnChat();
    void BuildWaitOnThirdPerson(bool thirdPerson);
    void BuildWaitUntilFacing(const std::vector<int32_t>& guids, float distance);
    void BuildWaitUntilDestroyed(const std::vector<int32_t>& guids);
    void BuildWaitUntilHacked(const std::string& className);
    void BuildLose(const std::string& className);
    void BuildSaveFavorite();
    void BuildDeployVehicle(int32_t guid, bool acceptDeployed);
    // The weapon the player holds, when it can't fire and no reload is carried: the refill sound, the chat
    // notice, and its current fire mode's magazine full again.
    void RefillEmptyWeapon();

    // The vehicle carrying the player (its client object's parent, when that is a vehicle): its input lock
    // (bit 0 of its vehicle flags) is set or cleared; with resetControls its driving stops too.
    void LockPlayerVehicle(bool lock, bool resetControls);
    // The player's avatar: frozen (no movement or motion), only its movement input blocked, or thawed
    // (both ended). Nothing without a player avatar.
    void FreezePlayer();
    void BlockPlayerMovement();
    void ThawPlayer();

    // ---- Tracking and offline support ----
    // The observer of the player's game objects: its events write the name slots (MissionScriptTracking.cpp).
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The observation of the player's game objects, made when a script starts and removed at Reset. Each
    // registration is held once however often observing starts.
    void StartObserving();
    void StopObserving();
    // The name slots of the player's armour and held item, read again.
    void RefreshPlayerNames();
    // The UI callbacks of the bound page and the watched widgets: a hidden page is named in slot 6, and the
    // seven activation callbacks record the widget's name. Showing has no effect.
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnCheckboxSet(UIWidget* widget) override;
    void OnCheckboxChecked(UIWidget* widget) override;
    void OnCheckboxUnchecked(UIWidget* widget) override;
    void OnGridSelectionChanged(UIWidget* widget) override;
    void OnTabbedPaneChanged(UIWidget* widget) override;
    void OnSelectionChanged(UIWidget* widget) override;
    void OnWidgetActivated(UIWidget* widget);
    // The bound page, else the HUD's page; null without either.
    UIPage* GetScriptPage();
    // Binds the script to the page, letting go of the page bound before and its watched widgets.
    void BindPage(UIPage* page);
    // Removes the engine's callback from the watched widgets and the bound page; no page is bound after.
    void UnbindPage();
    // Watches the widget of that name under the script page (the child, else the path search); false when
    // there is no such widget.
    bool WatchWidget(std::string_view name);
    // Stops watching every watched widget, bound page or not.
    void UnwatchWidgets();
    bool HasActivatedWidgets() const;
    // After a click wait: the widgets unwatched, slots 0 to 6 "null" (slot 7 kept), no activation recorded.
    void ClearActivation();
    // The simulated hack of the offline game (MissionScriptHack.cpp): started by the client objects, it
    // drives the HUD's hack bar from the host's clock and, when the time is up, leaves the target hacked for
    // the offline empire. A second start while one runs is ignored.
    void StartHack(uint32_t durationMs, GameObject* target);
    void CancelHack();
    // One step of the simulated hack, each frame while a script runs.
    void UpdateHack();
    // The offline equipment favourites (MissionScriptFavorites.cpp): the player's items saved under the
    // slot with the name, and put back on the player in place of what it carries.
    void SaveFavorite(int32_t slot, const std::string& name);
    void ApplyFavorite(int32_t slot);
    // A new item of the class on the player, made offline: in the first free holster that takes it, else the
    // first free place of the backpack; false, with nothing left in the world, when it was not made or fits
    // nowhere.
    bool HandItemToPlayer(const std::string& className);
    // Whether the offline use handler may skip the script's action locks: never.
    bool IsActionLockBypassed() const;

    // ---- Highlights ----
    // Winks and flashes started on UI widgets through the UI manager's effectors (MissionScriptHighlights.cpp).
    // A wink brings the widget into place from nothing after the delay (and with pulse keeps its opacity
    // pulsing); it lasts until StopAllWinks, which puts every winked widget back at once.
    void WinkOnWidget(UIBaseObject* widget, float delaySeconds, bool pulse);
    void StopAllWinks();
    // A flash pulses the widget's opacity (or its background's) count - 1 times, ending an earlier flash of
    // the widget first; a period of 0 does nothing. StopFlash ends it and restores the flashed value.
    void FlashWidget(UIBaseObject* widget, float amplitude, float periodSeconds, int32_t count, bool background);
    void StopFlash(UIBaseObject* widget);

    // ---- The engine's state, read and written by the actions ----
    struct FlashRecord {
        FlashOpacityEffector* effector = nullptr;
    };
    struct ActionLock {
        std::string name;
        int32_t value = 0;
    };

    std::map<UIWidget*, FlashRecord> flashingWidgets;
    ScriptEvent* rootEvent = nullptr;
    ScriptEvent* currentEvent = nullptr;
    std::vector<ScriptEvent*> pendingEvents;
    // The owner of every event; each event's constructor appends it.
    std::vector<std::unique_ptr<ScriptEvent>> allEvents;
    std::vector<std::pair<UIEffector*, UIWidget*>> winks;
    // Shared countdown in milliseconds, never negative.
    int32_t countdownMs = 0;
    int32_t nextEventId = 0;
    bool stopped = true;
    int32_t charsPerSecond = 50;
    int32_t inactivityTimeout = 0;
    std::string timeoutScript;
    InternedName nameSlots[8];
    std::set<std::string> activatedWidgets;
    UIPage* scriptPage = nullptr;
    std::set<UIWidget*> watchedWidgets;
    // 0 none, 1 player frozen, 2 player's movement input blocked.
    int32_t freezeMode = 0;
    uint32_t hackDurationMs = 0;
    uint32_t hackStartMs = 0;
    bool hackInProgress = false;
    GameObject* hackTarget = nullptr;
    uint16_t hackTargetGuid = 0;
    InternedName lastHackedName;
    std::map<int32_t, std::vector<std::string>> favorites;
    bool event147Received = false;
    // Read and written only by the actions and the game; Reset leaves them alone.
    int32_t dropZoneId = 0;
    int32_t awaitedUseType = 0;
    int32_t awaitedUseKind = 0;
    int32_t allowedRespawnType = 7;
    std::vector<ActionLock> actionLocks;

private:
    explicit MissionScript(MissionScriptHost& host);
    // The progress event of the id, without an object, to the object's and then the manager's observers.
    void FireEvent(int32_t eventId);
    // The walk's step from the current event to the next (none at the end).
    void Advance();
    // The freeze of freezeMode, applied again each frame.
    void ApplyFreezeMode();
    // The builders' dispatch of the world-staging keywords: respawn, drop pod and zones, map and radar,
    // objects and avatars.
    void BuildStagingKeyword(int32_t id, const ScriptValues& values);
    // The builders' dispatch of the text, widget and player keywords; false for any other keyword.
    bool BuildPlayerActionKeyword(int32_t id, const ScriptValues& values);

    static MissionScript* s_instance;
    static MissionScriptHost* s_host;
    MissionScriptHost* m_host;
    ScriptBuilderSink* m_builderSink = nullptr;
    // Counts the teardowns, so a walk step can tell that its events were deleted under it.
    uint64_t m_generation = 0;
};
