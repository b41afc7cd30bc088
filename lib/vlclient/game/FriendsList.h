// The friend list, as the world-server client hands it the server's replies.
#pragma once

class FriendsResponseMessage;

class FriendsList {
public:
    virtual ~FriendsList() = default;
    // The server's answer to a friend request (type 115).
    virtual void HandleServerReply(FriendsResponseMessage& message) = 0;
};
