// Arbitrary bytes unpacked as every message class: as given, and behind each class's own type byte, then
// dumped, packed again and unpacked from the packed form.
#include "messages/GameMessage.h"
#include "messages/MessageFactory.h"
#include "messages/MessageTypes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> typed(size + 1);
    if (size > 0)
        std::memcpy(typed.data() + 1, data, size);

    for (int type = 0; type <= kMaxGameMessageType; ++type) {
        std::unique_ptr<GameMessage> raw = CreateMessage(type);
        if (!raw)
            continue;
        try {
            raw->UnpackFrom(data, size);
        } catch (const BitStream::EBufferUnderflow&) {
        }

        typed[0] = static_cast<uint8_t>(type);
        std::unique_ptr<GameMessage> message = CreateMessage(type);
        try {
            if (!message->UnpackFrom(typed.data(), typed.size()))
                continue;
        } catch (const BitStream::EBufferUnderflow&) {
            continue;
        }
        std::string text;
        message->Dump(text);

        // What a class packs, it must be able to read back.
        message->Pack();
        std::unique_ptr<GameMessage> again = CreateMessage(type);
        std::vector<uint8_t> packed(message->GetBytes(), message->GetBytes() + message->GetByteLength());
        if (!again->UnpackFrom(packed.data(), packed.size()))
            __builtin_trap();
    }
    // The receivers peek at the type with a base message.
    GameMessage peek;
    try {
        peek.UnpackFrom(data, size);
    } catch (const BitStream::EBufferUnderflow&) {
    }
    return 0;
}
