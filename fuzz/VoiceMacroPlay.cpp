// Arbitrary bytes as received voice macro codes played by the voice macro menu: the sender's name and the
// code are read against a string table that answers every key the vocabulary can build, with texts that carry
// format conversions of their own. Input: records {one length byte, that many bytes of code}; the name is
// fixed, and every other record comes from a squad member.
#include "utils/TypedTextFormat.h"
#include "vlclient/social/HUDVoiceMacro.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class FuzzMacro final : public HUDVoiceMacro {
public:
    bool squad = false;

protected:
    bool HasHud() override { return true; }
    UIString LocalizeExisting(const std::string& key) override
    {
        // Each key answers a text that asks for more than it is given.
        if (key.size() % 3 == 0)
            return {};
        return UIString(u"%s %d %S %s ") + UIString(key.begin(), key.end());
    }
    void ShowLine(ChatMessage&) override {}
    int32_t FindEmote(const UIString& name) override { return static_cast<int32_t>(name.size() % 24) - 1; }
    Sender FindSender(const UIString&) override
    {
        Sender sender;
        sender.found = true;
        sender.squadMember = squad;
        sender.voice = 4000000000u;
        return sender;
    }
    bool GetListenerVoice(float& range, float& volume) override
    {
        range = volume = 1.0f;
        return true;
    }
    void StartSpeaking(uint16_t) override {}
    void PlaySample(const std::string&, const Vector3d&, float, float) override {}
    void PlayEmote(uint16_t, int32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzMacro macro;
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        const std::string code(reinterpret_cast<const char*>(data + at), take);
        at += take;
        macro.PlayMacro(u"Sender", code);
        macro.squad = !macro.squad;
    }
    return 0;
}
