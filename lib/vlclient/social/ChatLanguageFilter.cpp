// The chat's language filter: loading the word list and masking a line.
#include "vlclient/social/ChatLanguageFilter.h"

#include "platform/sys/Rand.h"

#include <algorithm>

// Holds the listed words twice: mWords is the readable list, and mNodes is the character tree that
// masking walks. Load and Add put every word in both, and Clear empties both, so the two must
// change together. Apply looks only at the tree, asking LongestMatchAt at each position.
void ChatLanguageFilter::Clear()
{
    mWords.clear();
    mNodes.clear();
}

void ChatLanguageFilter::Load(const uint8_t* bytes, size_t size)
{
    Clear();
    if (bytes == nullptr)
        return;
    UIString word;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (IsBlank(unit)) {
            if (!word.empty())
                mWords.push_back(std::move(word));
            // A moved-from string has no promised contents, so it is cleared before the next word.
            word.clear();
            continue;
        }
        word.push_back(UpperAscii(unit));
    }
    // The last word may have no white space after it.
    if (!word.empty())
        mWords.push_back(std::move(word));
    Sort();
    for (const UIString& listed : mWords)
        Insert(listed);
}

void ChatLanguageFilter::Add(UIString word)
{
    for (char16_t& c : word)
        c = UpperAscii(c);
    // Goes before the move below, which gives the word's contents away.
    Insert(word);
    mWords.push_back(std::move(word));
    Sort();
}

void ChatLanguageFilter::Insert(const UIString& word)
{
    if (word.empty())
        return;
    // Node 0 is the root, made with the first word; Apply takes an empty tree to mean no words.
    if (mNodes.empty())
        mNodes.emplace_back();
    uint32_t node = 0;
    for (char16_t c : word) {
        auto& children = mNodes[node].children;
        // Gives either the matching child or the place where a new one keeps the order that this
        // search relies on.
        auto found = std::lower_bound(children.begin(), children.end(), c,
                                      [](const auto& child, char16_t key) { return child.first < key; });
        if (found != children.end() && found->first == c) {
            node = found->second;
            continue;
        }
        const uint32_t added = static_cast<uint32_t>(mNodes.size());
        children.insert(found, {c, added});
        mNodes.emplace_back(); // moves the nodes: the reference above is not used past here
        node = added;
    }
    mNodes[node].endsWord = true;
}

size_t ChatLanguageFilter::LongestMatchAt(const UIString& text, size_t position) const
{
    size_t longest = 0;
    uint32_t node = 0;
    for (size_t k = position; k < text.size(); ++k) {
        const auto& children = mNodes[node].children;
        const char16_t c = UpperAscii(text[k]);
        const auto found =
            std::lower_bound(children.begin(), children.end(), c,
                             [](const auto& child, char16_t key) { return child.first < key; });
        if (found == children.end() || found->first != c)
            break;
        node = found->second;
        // The walk goes on past a shorter word: with AB and ABCD listed, "abcx" gives 2 and "abcd"
        // gives 4.
        if (mNodes[node].endsWord)
            longest = k - position + 1;
    }
    return longest;
}

void ChatLanguageFilter::Sort()
{
    // Stable, so words of equal length keep their order.
    std::stable_sort(mWords.begin(), mWords.end(),
                     [](const UIString& a, const UIString& b) { return a.size() > b.size(); });
}

void ChatLanguageFilter::Apply(UIString& text, const std::function<int()>& random) const
{
    if (mNodes.empty())
        return;
    const size_t length = text.size();
    size_t p = 0;
    while (p < length) {
        const size_t matched = IsBlank(text[p]) ? 0 : LongestMatchAt(text, p);
        if (matched == 0) {
            ++p;
            continue;
        }
        for (size_t k = 0; k < matched; ++k) {
            // The mask keeps the index in range whatever random returns: 0 picks character 0, and
            // 32767 * 7 / 32768 picks character 6, the last.
            const int r = random() & platform::kRandMax;
            text[p + k] = kMaskCharacters[r * kMaskCount / (platform::kRandMax + 1)];
        }
        // Steps over the symbols just written so they are not matched themselves.
        p += matched;
    }
}

void ChatLanguageFilter::Apply(UIString& text) const
{
    Apply(text, [] { return platform::Rand(); });
}
