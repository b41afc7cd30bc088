// The chat command table: every command word the chat window knows and the command id it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One row: a command word ("/gm"), or a string-table key ("@ChatSquad") whose text is the localised word,
// and the command id it runs. Several rows may share an id (a long and a short word).
struct ChatCommandRow {
    const char* name;
    int32_t id;
};

class ChatCommandTable {
public:
    static constexpr size_t kRowCount = 145;
    // The rows in table order.
    static std::span<const ChatCommandRow> Rows();
};
