// Arbitrary bytes as the world server's command-uplink position events (159) and results (164), through the
// world client's receive dispatcher into the command uplink over a HUD without a map: read once as a world
// payload and once with every record's type byte forced to one of the two. The first byte sets the clock.
#include "../tests/testkit/vlclient/StubHUD.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/terminals/CommandUplink.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

class FuzzUplink final : public CommandUplink {
public:
    testkit::StubHUD hud;
    VlComm* comm = nullptr;

protected:
    HUD* GetHud() override { return &hud; }
    VlComm* GetComm() override { return comm; }
};

constexpr uint8_t kTypes[] = {159, 164};

std::vector<uint8_t> ForceTypes(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> payload(data, data + size);
    size_t at = 0;
    int record = 0;
    while (at + 2 < payload.size()) {
        const size_t length = payload[at] | (size_t(payload[at + 1]) << 8);
        payload[at + 2] = kTypes[record++ % std::size(kTypes)];
        at += 2 + (length == 0 ? 1 : length);
    }
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0x10000)
        return 0;
    Timer::Instance()->SetMilliseconds(static_cast<uint32_t>(data[0]) * 1000u);
    VlComm world;
    world.Init(true);
    FuzzUplink uplink;
    uplink.comm = &world;
    WorldMessageTargets targets;
    targets.uplink = &uplink;
    world.SetTargets(targets);
    world.OnReceive(data + 1, static_cast<int>(size - 1));
    const std::vector<uint8_t> forced = ForceTypes(data + 1, size - 1);
    world.OnReceive(forced.data(), static_cast<int>(forced.size()));
    return 0;
}
