// Feeds arbitrary server packets to a network log client that has a listener and a queued message; the
// listener reads every text and byte it is handed, so that a field outside the packet is seen.
#include "udp/NetworkLogClient.h"
#include "udp/NetworkLogListener.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class ReadingListener final : public NetworkLogListener {
public:
    void OnLoginReply(bool accepted) override { sum += accepted ? 1 : 0; }
    void OnLogText(const char* name, const char* text, uint32_t number, const uint8_t* trailing) override
    {
        sum += std::strlen(name) + std::strlen(text) + number;
        for (int i = 0; i < 4; ++i)
            sum += trailing[i];
    }
    void OnData(const uint8_t* data, int length) override
    {
        for (int i = 0; i < length; ++i)
            sum += data[i];
    }
    size_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that reading past the packet is caught.
    const std::vector<uint8_t> packet(data, data + size);
    ReadingListener listener;
    NetworkLogClient client(&listener, 4);
    client.LogText("fuzz.log", 0, "queued");
    client.OnPacket(nullptr, packet.data(), int(packet.size()));
    return 0;
}
