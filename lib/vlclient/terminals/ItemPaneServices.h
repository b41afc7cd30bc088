// What the inventory, container and corpse panes need of the program: the world client, the player and the
// controlled object, the offline flag, sounds and the help window.
#pragma once

#include <string_view>

class GameObject;
class VlComm;

// The program's answers come from the UI controller, its game and the sound library; tests give their own.
class ItemPaneServices {
public:
    virtual ~ItemPaneServices() = default;

    // The world client; null without one.
    virtual VlComm* GetVlComm();
    // The world connection is up.
    bool IsConnected();
    // The player's avatar (the controlled object when it is an avatar); null without one.
    virtual GameObject* GetPlayerObject();
    // The game object of whatever the player controls (the avatar or its vehicle); null without one.
    virtual GameObject* GetControlledObject();
    // Plays a 2D sound once.
    virtual void PlaySound(const char* name);
    // Opens the help window at the topic.
    virtual void ShowHelp(std::string_view topic);
    // Asks the server to loot the item into the player's avatar and plays the sound; nothing offline, for
    // no item or without a player.
    void LootItem(const GameObject* item, const char* sound);
};
