// What the mission script engine reaches of the rest of the client: the player, the object manager, the
// HUD, the sound service, the UI manager, the clock, the world's clock digits and the ground height.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class Audio;
class ClientZoneDataManager;
class SquadManager;
struct RespawnChoices;
class ClientGameObject;
class GameObject;
class GameObjectManager;
class HUD;
class UIManager;
class VlComm;

// The program's own host answers from the running game and UI controllers; tests install their own with
// MissionScript::SetHost. Every answer may be null, and the engine tests each before use.
class MissionScriptHost {
public:
    virtual ~MissionScriptHost() = default;

    // The player's game object (the game's player object, an avatar), or null.
    virtual GameObject* GetPlayerObject() = 0;
    // The client object of the player's game object, or null.
    virtual ClientGameObject* GetPlayerClient() = 0;
    // The game's object manager: the engine's progress events go through it, its observers are
    // registered with it, and the end of a script resets it.
    virtual GameObjectManager* GetObjectManager() = 0;
    virtual HUD* GetHud() = 0;
    virtual Audio* GetAudio() = 0;
    virtual UIManager* GetUIManager() = 0;
    // The timer's milliseconds since start.
    virtual uint32_t GetTimeMs() = 0;
    // Makes the world when it does not exist yet and sets its clock digits.
    virtual void SetClockDigits(int32_t first, int32_t second) = 0;
    // The ground height under the point's x and y, probed 1000 below and above it; 0 when nothing is hit.
    virtual float GroundHeightAt(const Vector3d& point) = 0;
    // The game session: the current zone id, whether a map load is pending, and the respawn choices (null
    // without a game controller).
    virtual int32_t GetCurrentZoneId() = 0;
    virtual bool IsMapLoadPending() = 0;
    virtual RespawnChoices* GetRespawnChoices() = 0;
    // The UI controller's full-screen map view, and a page shown as "ui_showpage" shows it.
    virtual bool IsMapViewShown() = 0;
    virtual void ToggleMapView(bool force) = 0;
    virtual void ShowPage(const char* name) = 0;
    // The squad manager and the client zone data; null without them.
    virtual SquadManager* GetSquadManager() = 0;
    virtual ClientZoneDataManager* GetZoneData() = 0;
    // Whether the view is the camera behind the player rather than his own eyes.
    virtual bool IsThirdPersonView() { return false; }
    // The object the player inspects (the object under the crosshair), or null.
    virtual GameObject* GetInspectedObject() { return nullptr; }
    // Whether the world connection is up, and the world client, or null.
    virtual bool IsConnected() { return false; }
    virtual VlComm* GetComm() { return nullptr; }
};
