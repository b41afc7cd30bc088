// The chat commands as the chat window sees them: the table of command words and the runner of a command id.
#pragma once

#include "utils/UIString.h"

#include <cstdint>
#include <span>
#include <vector>

class HUDChat;

// One row of the command table: a command word, or a string-table key ("@...") whose text is the word, and
// the command id it runs.
struct ChatCommandRow {
    const char* name;
    int32_t id;
};

// The chat window builds its word map from the table when it attaches and hands every known slash word here.
// This base knows no words; it runs only what the game menu asks for by id (recall, respawn and quit, which
// become a queued chat message of that type) and says every other id is invalid.
class ChatCommandDispatcher {
public:
    static constexpr int32_t kRecall = 85;
    static constexpr int32_t kRespawn = 86;
    static constexpr int32_t kQuit = 100;

    virtual ~ChatCommandDispatcher() = default;
    virtual std::span<const ChatCommandRow> GetTable() const { return {}; }
    // Runs one command; words[0] is the command word itself (none for the game menu's commands).
    virtual void Execute(HUDChat& chat, int32_t id, const std::vector<UIString>& words);
};
