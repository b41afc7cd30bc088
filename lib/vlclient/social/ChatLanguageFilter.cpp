// The chat's language filter: loading the word list and masking a line.
#include "vlclient/social/ChatLanguageFilter.h"

#include "platform/sys/Rand.h"

#include <algorithm>

void ChatLanguageFilter::Load(const uint8_t* bytes, size_t size)
{
    mWords.clear();
    if (bytes == nullptr)
        return;
    UIString word;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (IsBlank(unit)) {
            if (!word.empty())
                mWords.push_back(std::move(word));
            word.clear();
            continue;
        }
        word.push_back(UpperAscii(unit));
    }
    if (!word.empty())
        mWords.push_back(std::move(word));
    Sort();
}

void ChatLanguageFilter::Add(UIString word)
{
    for (char16_t& c : word)
        c = UpperAscii(c);
    mWords.push_back(std::move(word));
    Sort();
}

void ChatLanguageFilter::Sort()
{
    std::stable_sort(mWords.begin(), mWords.end(),
                     [](const UIString& a, const UIString& b) { return a.size() > b.size(); });
}

void ChatLanguageFilter::Apply(UIString& text, const std::function<int()>& random) const
{
    if (mWords.empty())
        return;
    const size_t length = text.size();
    size_t p = 0;
    while (p < length) {
        size_t matched = 0;
        if (!IsBlank(text[p])) {
            for (const UIString& word : mWords) {
                if (word.empty() || word.size() > length - p)
                    continue;
                size_t k = 0;
                while (k < word.size() && UpperAscii(text[p + k]) == word[k])
                    ++k;
                if (k == word.size()) {
                    matched = k;
                    break;
                }
            }
        }
        if (matched == 0) {
            ++p;
            continue;
        }
        for (size_t k = 0; k < matched; ++k) {
            const int r = random() & platform::kRandMax;
            text[p + k] = kMaskCharacters[r * kMaskCount / (platform::kRandMax + 1)];
        }
        p += matched;
    }
}

void ChatLanguageFilter::Apply(UIString& text) const
{
    Apply(text, [] { return platform::Rand(); });
}
