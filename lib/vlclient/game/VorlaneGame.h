// The game controller, as the UI controller drives and asks it.
#pragma once

#include <cstdint>

class ClientGameObject;
class GameObject;
class KeyMapManager;
struct ViewState;

// What the UI controller calls of the game controller; the controller itself implements it.
class VorlaneGame {
public:
    virtual ~VorlaneGame() = default;

    // The game's frame.
    virtual void Update(float seconds) = 0;
    // Once per frame after the key-map frame: the game reads the held and triggered actions.
    virtual void ProcessInput(KeyMapManager& keyMaps) = 0;
    // The game's own handling of one key-map action (0..119).
    virtual void OnKeyAction(int32_t action) = 0;
    // Uses the item of a quick slot (0..7).
    virtual void UseQuickSlot(int32_t /*slot*/) {}
    // The controlled client object, or null.
    virtual ClientGameObject* GetControlledObject() = 0;
    // The controlled client object's game object when it is an avatar, else null.
    virtual GameObject* GetPlayerObject() = 0;
    virtual bool IsPlayerInStationVehicle() = 0;
    virtual bool IsPlayerDeadOrWaiting() = 0;
    // Set when the controller is made, cleared when the login connection opens.
    virtual bool IsOffline() = 0;
    // The hold flag: while set, the camera does not follow the player's eye.
    virtual bool IsHeld() = 0;
    // Renders the game objects around the controlled object.
    virtual void RenderObjects(const ViewState& view, float seconds) = 0;
    // Draws the frame's name plates.
    virtual void DrawNameplates() = 0;
};
