// The friend list, as the world-server client hands it the server's replies and the HUD adds to it.
#pragma once

#include "utils/UIString.h"

class FriendsResponseMessage;

class FriendsList {
public:
    virtual ~FriendsList() = default;
    // The server's answer to a friend request (type 115).
    virtual void HandleServerReply(FriendsResponseMessage& message) = 0;
    // Asks the server to add the player of that name (the friends request with action 1).
    virtual void AddFriend(const UIString& /*name*/) {}
};
