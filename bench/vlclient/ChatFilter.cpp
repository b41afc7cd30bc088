// The chat's language filter on 100-unit lines against lists of 50, 500 and 5,000 words, beside a trie that
// finds the same longest match at each position; and the chat area shown again from 100 kept messages,
// beside plain concatenation of the same lines.
#include "messages/ChatMessages.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "vlclient/social/ChatLanguageFilter.h"
#include "vlclient/social/HUDChat.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Words of 3 to 9 letters from a fixed sequence, and lines of 100 units holding some of them.
std::vector<UIString> Words(int count)
{
    std::vector<UIString> words;
    // A fixed start value gives the same words on each run, so the scan and the trie are measured
    // on identical lists.
    uint32_t state = 7;
    for (int i = 0; i < count; ++i) {
        UIString word;
        state = state * 1103515245u + 12345u;
        // Takes the upper half of the state because the low bits of such a generator repeat after
        // short periods. The first step gives 3429651764, whose upper half is 52332; that is
        // divisible by 7, so the first word has 3 letters.
        const int length = 3 + static_cast<int>((state >> 16) % 7);
        for (int k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            word.push_back(static_cast<char16_t>(u'a' + (state >> 16) % 26));
        }
        words.push_back(word);
    }
    return words;
}

UIString Line(const std::vector<UIString>& words)
{
    UIString line;
    size_t i = 0;
    while (line.size() < 100) {
        // Every third word comes from the list, which must not be empty. With 50 words the picks
        // are 0, 21, 42, then 63 % 50 = 13, so they are spread over the list.
        line += (i % 3 == 0) ? words[(i * 7) % words.size()] : UIString(u"plain");
        line += u' ';
        ++i;
    }
    // Cuts to exactly 100 units, even in the middle of a word, so each list size is measured on a
    // line of the same length.
    line.resize(100);
    return line;
}

// The reference: a trie of the upper-cased words; at each position that is not blank, the longest word found
// is masked.
class TrieFilter {
public:
    explicit TrieFilter(const std::vector<UIString>& words)
    {
        // Node 0 is the root, and it must exist before the first word is added.
        mNodes.emplace_back();
        for (const UIString& word : words) {
            size_t node = 0;
            for (char16_t c : word) {
                const char16_t up = ChatLanguageFilter::UpperAscii(c);
                auto found = mNodes[node].next.find(up);
                if (found == mNodes[node].next.end()) {
                    mNodes.emplace_back();
                    // Adding a node may move the whole vector, so the parent is looked up again by
                    // its index instead of through a reference kept from before.
                    found = mNodes[node].next.emplace(up, mNodes.size() - 1).first;
                }
                node = found->second;
            }
            // An empty word would mark the root, which has no effect: Apply tests the mark only
            // after following a link.
            mNodes[node].end = true;
        }
    }
    void Apply(UIString& text) const
    {
        size_t p = 0;
        while (p < text.size()) {
            size_t longest = 0;
            // A match cannot start on a blank, but a listed word may contain one, since the walk
            // below does not stop at blanks.
            if (!ChatLanguageFilter::IsBlank(text[p])) {
                size_t node = 0;
                for (size_t k = p; k < text.size(); ++k) {
                    const auto found = mNodes[node].next.find(ChatLanguageFilter::UpperAscii(text[k]));
                    if (found == mNodes[node].next.end())
                        break;
                    node = found->second;
                    // Remembers this length and walks on in case a longer word follows. With "car"
                    // and "cart" listed, "carts" sets 3, then 4, and the walk ends at the "s", so
                    // four units are masked.
                    if (mNodes[node].end)
                        longest = k - p + 1;
                }
            }
            if (longest == 0) {
                ++p;
                continue;
            }
            for (size_t k = 0; k < longest; ++k)
                text[p + k] = u'*';
            // Continues behind the masked units, so matches never overlap and the asterisks are
            // not examined again.
            p += longest;
        }
    }

private:
    struct Node {
        // Links hold indices into mNodes, not pointers, so they stay valid when the vector grows.
        std::map<char16_t, size_t> next;
        bool end = false;
    };
    std::vector<Node> mNodes;
};

void BM_ChatFilterScan(benchmark::State& state)
{
    const std::vector<UIString> words = Words(static_cast<int>(state.range(0)));
    ChatLanguageFilter filter;
    for (const UIString& word : words)
        filter.Add(word);
    const UIString line = Line(words);
    int r = 0;
    // A counter kept within 0 to 32767 stands in for chance, so runs are repeatable and cost
    // almost nothing here.
    const auto random = [&r] { return r++ & 0x7FFF; };
    for (auto _ : state) {
        // Apply changes the text in place, so each pass needs a fresh copy; otherwise later passes
        // would filter a line already masked. The trie benchmark makes the same copy, which keeps
        // the comparison even.
        UIString text = line;
        filter.Apply(text, random);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ChatFilterScan)->Arg(50)->Arg(500)->Arg(5000);

void BM_ChatFilterTrie(benchmark::State& state)
{
    const std::vector<UIString> words = Words(static_cast<int>(state.range(0)));
    // Built before the loop, so the time covers matching alone.
    const TrieFilter filter(words);
    const UIString line = Line(words);
    for (auto _ : state) {
        UIString text = line;
        filter.Apply(text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ChatFilterTrie)->Arg(50)->Arg(500)->Arg(5000);

// A chat window without a HUD whose page holds only its chat area.
class BenchChat final : public HUDChat {
protected:
    VlComm* GetComm() override { return nullptr; }
    bool IsOffline() override { return false; }
    void RunConsoleLine(const std::string&) override {}
    void RunOfflineCommand(int32_t) override {}
    void HighlightSpeaker(const UIString&) override {}
};

void BM_ChatRedisplay(benchmark::State& state)
{
    auto* page = new UIPage;
    page->SetName("Chat");
    page->Attach(nullptr);
    auto* area = new UIText;
    // The chat is given only the page, never this area, so it has to reach it through the page.
    area->SetName("OutputChat");
    area->SetSize({384, 128});
    page->AddChild(area);
    {
        BenchChat chat;
        chat.Attach(page);
        for (int i = 0; i < 100; ++i) {
            ChatMessage message;
            // Squad lines: shown on the open channel, where open chat itself is filtered out.
            message.SetChannel(5);
            message.SetName(u"Speaker");
            message.SetWideText(u"a line of chat of ordinary length number " + UIString(1, u'0' + i % 10));
            chat.AddMessage(message, true);
        }
        for (auto _ : state) {
            chat.RedisplayHistory();
            benchmark::DoNotOptimize(area->GetLocalText().data());
        }
        chat.Detach();
    }
    page->Detach(nullptr);
}
BENCHMARK(BM_ChatRedisplay);

void BM_ChatPlainConcatenation(benchmark::State& state)
{
    std::vector<UIString> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back(u"\\#FFFFFFSpeaker: a line of chat of ordinary length number " +
                        UIString(1, u'0' + i % 10));
    for (auto _ : state) {
        // Starts empty on each pass, so the growth of the string is part of the measured time.
        UIString text;
        for (const UIString& line : lines) {
            // Breaks go only between lines: 100 lines get 99 of them.
            if (!text.empty())
                text += u'\n';
            text += line;
        }
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ChatPlainConcatenation);

} // namespace
