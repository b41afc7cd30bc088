// The player's friends as the world server keeps them: a name and an online flag each, the requests that add
// and remove them, the server's replies applied, and the rows of "/DataSources.FriendsList".
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <vector>

class FriendsResponseMessage;
class HUD;
class UIDataSource;
class VlComm;

struct FriendEntry {
    UIString name;
    bool online = false;
};

// The server is the authority: a request changes nothing here, the replies do. Every outcome is a line in
// the chat window. A list that arrives in parts clears at its first part and shows at its last.
class FriendsList {
public:
    static constexpr const char* kDataSourcePath = "/DataSources.FriendsList";
    // At most this many friends are kept; the rest of a reply is dropped with a log line.
    static constexpr size_t kMaxFriends = 1000;

    // The process's list, made on first use; the first call of the run also looks the data source up (once:
    // a list made before the data source existed keeps working without rows).
    static FriendsList* Instance();
    // Deletes the process's list; the next Instance makes a new one without looking the data source up again.
    static void Destroy();

    FriendsList() = default;
    virtual ~FriendsList() = default;
    FriendsList(const FriendsList&) = delete;
    FriendsList& operator=(const FriendsList&) = delete;

    // The rows' data source; null: no rows.
    void SetDataSource(UIDataSource* source) { mDataSource = source; }
    UIDataSource* GetDataSource() const { return mDataSource; }

    // Asks for the whole list.
    void RequestList();
    // Asks to add the player of that name, exactly as given.
    virtual void AddFriend(const UIString& name);
    // Asks to remove the friend whose name matches in any ASCII letter case, under the name the list spells;
    // says so when there is none and sends nothing.
    void RemoveFriend(const UIString& name);
    void SendRemove(const FriendEntry& entry);
    // The server's answer to a request, or its word that a friend came online or went offline (type 115).
    virtual void HandleServerReply(FriendsResponseMessage& message);
    // Forgets every friend and empties the rows: the list is the logged-in character's, asked for again
    // after the next login.
    void Clear();
    // Sorts the entries (online first, then by name code unit by code unit) and rebuilds every row.
    void RefreshRows();

    const std::vector<FriendEntry>& GetEntries() const { return mEntries; }
    // Whether a goes before b in the rows.
    static bool CompareEntries(const FriendEntry& a, const FriendEntry& b);

protected:
    // The chat and the world client; each null when there is none (then nothing is printed or sent).
    virtual HUD* GetHud();
    virtual VlComm* GetComm();

private:
    void Send(int32_t action, const UIString& name);
    // Appends unless the list is full (then logs the drop).
    void Append(const UIString& name, bool online);
    // The first entry with exactly that name (code units and length), or the end index.
    size_t FindExact(const UIString& name) const;
    void Print(const char* key);
    void Print(const char* key, const UIString& name);
    void HandleList(FriendsResponseMessage& message);
    void HandleAdd(FriendsResponseMessage& message, bool hasFirst, const UIString& name, bool online);
    void HandleRemove(FriendsResponseMessage& message, bool hasFirst, const UIString& name);
    void HandleUpdate(FriendsResponseMessage& message, bool hasFirst, const UIString& name, bool online);

    std::vector<FriendEntry> mEntries;
    UIDataSource* mDataSource = nullptr;
};
