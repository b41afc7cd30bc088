// What the drag-and-drop manager needs of the program: the world client, the game's objects, sounds and the
// pointer.
#pragma once

#include "ui/core/UITypes.h"

class GameObject;
class GameObjectServices;
class VlComm;

// The program's answers come from the UI controller, its game and the sound library; tests give their own.
class DragAndDropServices {
public:
    virtual ~DragAndDropServices() = default;

    // The world client; null without one.
    virtual VlComm* GetVlComm();
    // The object the game controller controls (the player); null without a game.
    virtual GameObject* GetControlledObject();
    // The object services the controlled object's changes are heard through (the UI controller's, there
    // before any game); null without them.
    virtual GameObjectServices* GetObjectServices();
    // Plays a 2D sound once.
    virtual void PlaySound(const char* name);
    // The pointer on the screen.
    virtual UIPoint GetPointer();
};
