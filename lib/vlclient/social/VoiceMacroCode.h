// The voice macro codes: the vocabulary a received code is read against, and the key parts each level of a
// code names (the vocabulary word, the suffix of an outer level's template and the level number of its keys).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct VoiceMacroCode {
    // The longest code: the prefix letter and one letter for each of the levels 2, 3 and 4.
    static constexpr size_t kMaxLength = 4;
    static constexpr int32_t kLowestLevel = 2;
    static constexpr int32_t kDeepestLevel = 4;

    // The prefix letter: 'N' for the very quick messages, 'S' for squad or tactical ones, 'E' else.
    char prefix = 0;
    // The deepest level the code names: its length (1 when it names none).
    int32_t length = 0;
    // By level 2..4: the vocabulary word ("" for a letter outside its table), the suffix of that level's
    // template and the level number written into its keys.
    std::array<std::string, kDeepestLevel + 1> name{};
    std::array<std::string, kDeepestLevel + 1> suffix{};
    std::array<int32_t, kDeepestLevel + 1> levelNumber{};

    // Reads the code's first blank-separated token, at most four characters of it; each letter is looked up
    // in the table the letters before it chose. False for a text without a token.
    static bool Decode(std::string_view text, VoiceMacroCode& out);
};
