// The world server's answer to a friends-list request.
#pragma once

#include "messages/GameMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Type 115: the friends list (possibly spread over several messages) or the result of adding, removing or
// updating a friend. Holds at most ten friends.
class FriendsResponseMessage : public GameMessage {
public:
    enum Action : int32_t {
        kFriendsList = 0,
        kAddFriend = 1,
        kRemoveFriend = 2,
        kUpdateFriend = 3,
    };
    enum ErrorCode : int32_t {
        kNoError = 0,
        kRequestingAvatarInvalid = 1,
        kFriendNotFound = 2,
        kFriendOnIgnoreList = 3,
        kFriendOnFriendList = 4,
        kFriendNotOnFriendList = 5,
        kUnrecognizedRequest = 6,
        kUnknownError = 7,
    };
    static constexpr size_t kMaxFriends = 10;

    struct Friend {
        std::u16string name;
        bool online = false;
    };

    // Type 115, not valid: action and error 0, Clear List set, List Complete clear, no friends.
    FriendsResponseMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Appends a friend; false when the list already holds ten.
    bool AddFriend(const std::u16string& name, bool online);
    // Copies friend index out; false when there is no such entry.
    bool GetFriend(size_t index, std::u16string& name, bool& online) const;
    size_t GetFriendCount() const { return m_friends.size(); }

    // 3 bits travel.
    void SetAction(int32_t action);
    // 4 bits travel.
    void SetErrorCode(int32_t errorCode);
    void SetClearList(bool clearList);
    void SetListComplete(bool listComplete);

    int32_t GetAction() const { return m_action; }
    int32_t GetErrorCode() const { return m_errorCode; }
    bool GetClearList() const { return m_clearList; }
    bool GetListComplete() const { return m_listComplete; }

    static const char* GetActionName(int32_t action);
    static const char* GetErrorName(int32_t errorCode);

private:
    int32_t m_action = kFriendsList;
    int32_t m_errorCode = kNoError;
    bool m_clearList = true;
    bool m_listComplete = false;
    std::vector<Friend> m_friends;
};
