// Fuzzes the filling of definitions: each input line is a key and its value text, handed to the game object
// definition and the global game properties as a filler hands them, with the raw values read back.
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/GameProperties.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keys longer than this are cut, so that one input can't fill the name table with a huge name.
constexpr size_t kMaxKeyLength = 64;

void Fill(ObjectProperties& definition, InternedName key, const char* text)
{
    definition.SetProperty(key, text);
    std::string value;
    std::vector<InternedName> words;
    InternedName name;
    if (definition.GetValueString(key, value) && value != text)
        __builtin_trap(); // a raw value reads back as it was handed over
    definition.GetValueList(key, words);
    definition.GetValue(key, name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    GameObjectProperties object;
    GameProperties game;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;

        const size_t space = line.find(' ');
        std::string key(line.substr(0, space == std::string_view::npos ? line.size() : space));
        std::string text(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        key = key.substr(0, std::min(key.find('\0'), kMaxKeyLength));
        text = text.substr(0, text.find('\0'));
        if (key.empty())
            continue;
        const InternedName interned(key.c_str());
        Fill(object, interned, text.c_str());
        Fill(game, interned, text.c_str());
    }
    game.GetImplantSlotRank(static_cast<int32_t>(size) - 3);
    return 0;
}
