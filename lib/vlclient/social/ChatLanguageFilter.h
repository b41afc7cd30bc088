// The chat's language filter: listed words masked with symbols wherever they appear in a shown line.
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class ChatLanguageFilter {
public:
    // The characters a matched word's characters are replaced by, one chosen at random for each.
    static constexpr char16_t kMaskCharacters[] = u"!@#$%&*";
    static constexpr int32_t kMaskCount = 7;

    // Replaces the words by those of a little-endian UTF-16 text (an odd last byte is ignored) split at
    // white space, upper-cased (ASCII letters), longest first. No bytes leave the list empty.
    void Load(const uint8_t* bytes, size_t size);
    // Adds one word (upper-cased) and keeps the list longest first.
    void Add(UIString word);
    void Clear();

    // Masks every listed word in the text, ASCII case ignored: at each position that is not white space the
    // first (longest) word matching there is masked and the scan goes on after it. random answers 0..32767.
    void Apply(UIString& text, const std::function<int()>& random) const;
    // The same with the process-wide sequence.
    void Apply(UIString& text) const;

    const std::vector<UIString>& GetWords() const { return mWords; }

    static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static char16_t UpperAscii(char16_t c)
    {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }

private:
    // The words as a tree of characters: the longest word at a position is found in one walk down it,
    // whatever the length of the list.
    struct Node {
        // (character, node index), sorted by character.
        std::vector<std::pair<char16_t, uint32_t>> children;
        bool endsWord = false;
    };

    void Sort();
    void Insert(const UIString& word);
    size_t LongestMatchAt(const UIString& text, size_t position) const;

    std::vector<UIString> mWords;
    std::vector<Node> mNodes;
};
