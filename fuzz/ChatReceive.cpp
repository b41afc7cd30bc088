// Arbitrary bytes as a language filter file and as received chat messages (type 18) of every chat type,
// shown by a chat window without a page. Input: two length bytes (little-endian) and that many bytes of the
// filter file (UTF-16LE words), then records {one length byte, that many bytes of a chat message body}; each
// body is unpacked as a chat message, shown live, and the kept messages are shown again after every record.
#include "messages/ChatMessages.h"
#include "messages/MessageTypes.h"
#include "utils/BitStream.h"
#include "vlclient/social/ChatLanguageFilter.h"
#include "vlclient/social/HUDChat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// No world client, offline state, console or squad: only the display runs.
class FuzzChat final : public HUDChat {
public:
    using HUDChat::HUDChat;
    void LoadFilter(const uint8_t* bytes, size_t size) { mFuzzFilter.Load(bytes, size); }
    const ChatLanguageFilter& Filter() const { return mFuzzFilter; }

protected:
    VlComm* GetComm() override { return nullptr; }
    bool IsOffline() override { return false; }
    void RunConsoleLine(const std::string&) override {}
    void RunOfflineCommand(int32_t) override {}
    void HighlightSpeaker(const UIString&) override {}

private:
    ChatLanguageFilter mFuzzFilter;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t filterSize = static_cast<size_t>(data[0] | (data[1] << 8));
    size_t at = 2;
    const size_t filterTake = filterSize < size - at ? filterSize : size - at;
    FuzzChat chat;
    chat.LoadFilter(data + at, filterTake);
    at += filterTake;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        std::vector<uint8_t> bytes{static_cast<uint8_t>(PPT_CHAT)};
        bytes.insert(bytes.end(), data + at, data + at + take);
        at += take;
        ChatMessage message;
        try {
            if (!message.UnpackFrom(bytes.data(), bytes.size()))
                continue;
        } catch (const BitStream::EBufferUnderflow&) {
            continue;
        }
        UIString text = message.GetWideText();
        chat.Filter().Apply(text);
        chat.AddMessage(message, true);
        chat.RedisplayHistory();
    }
    chat.SetChannel(HUDChat::kSquadChannel);
    return 0;
}
