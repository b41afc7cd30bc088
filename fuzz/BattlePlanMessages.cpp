// Arbitrary bytes as battle-plan messages (178) relayed by the world server, unpacked and applied to the
// battle-plan manager, whose plans are then republished and edited locally. Input: the first byte sets the
// player's command rank (its low three bits); the rest is a list of records {one length byte, that many
// bytes of a message body}, each unpacked as a battle-plan message and handed to the manager.
#include "messages/MapOverlayMessages.h"
#include "messages/MessageTypes.h"
#include "utils/BitStream.h"
#include "vlclient/map/BattlePlanManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Every continent id below 64 is known; no world client, map window or engine.
class FuzzPlans final : public BattlePlanManager {
public:
    int32_t rank = 0;
    uint32_t now = 0;

protected:
    VlComm* GetComm() override { return nullptr; }
    int32_t GetPlayerCommandRank() override { return rank; }
    std::u16string GetPlayerName() override { return u"fuzz"; }
    int32_t GetPlayerCharacterId() override { return 1; }
    HUDOverheadMap* GetOverheadMap() override { return nullptr; }
    uint32_t GetTimeMs() override { return now; }
    bool IsKnownZone(int32_t id) override { return id >= 1 && id < 64; }
    EngineHandle* GetLineMaterial() override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzPlans plans;
    plans.rank = data[0] & 7;
    size_t at = 1;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        std::vector<uint8_t> bytes{static_cast<uint8_t>(PPT_BATTLEPLANMESSAGE)};
        bytes.insert(bytes.end(), data + at, data + at + take);
        at += take;
        BattlePlanMessage message;
        try {
            if (!message.UnpackFrom(bytes.data(), bytes.size()))
                continue;
        } catch (const BitStream::EBufferUnderflow&) {
            continue;
        }
        plans.HandleMessage(message);
        plans.now += 5000;
        plans.Update(1.0f);
    }
    // Local edits on whatever the messages left.
    for (const auto& [id, plan] : plans.GetPlans()) {
        plans.AddLinePoint(id, {float(id), 0.0f});
        plans.ErasePoint(id, {0.0f, 0.0f}, 64.0f);
        plans.Republish(*plan);
    }
    return 0;
}
