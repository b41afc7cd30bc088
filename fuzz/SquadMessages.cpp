// Arbitrary bytes as the world server's squad replies (112), member events (113), member states (119),
// waypoint events (132) and voice host notices (177), through the world client's receive dispatcher into a
// squad manager whose waypoints have world effects. The first byte picks the player's character id (its low
// four bits; 0 is no player); the rest is read once as a world payload and once with every record's type byte
// forced to one of the five, the frames' list refreshes and waypoint updates between.
#include "../tests/testkit/vlclient/StubHUD.h"
#include "../tests/testkit/vlclient/StubVorlaneGame.h"
#include "messages/SocialCommandMessages.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/social/SquadManager.h"
#include "vlengine/WaypointCommands.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

class FuzzSquadHost final : public SquadManagerHost {
public:
    int32_t player = 0;
    testkit::StubHUD hud;
    UIDataSource list;
    WaypointCommands effects{nullptr};

    int32_t GetPlayerCharacterId() override { return player; }
    void SetLookingForSquad(bool) override {}
    void TriggerXpEvent(const char*) override {}
    void RefreshOutfitButton() override {}
    HUD* GetHud() override { return &hud; }
    VlComm* GetComm() override { return nullptr; }
    UIDataSource* FindSquadList() override { return &list; }
    VoiceClient* GetVoiceClient() override { return nullptr; }
    // Every text takes the name, so that each line is formatted.
    UIString Localize(std::string_view) override { return u"%s"; }
    int32_t GetCurrentZone() override { return 0; }
    WaypointCommands* GetWaypointEffects() override { return &effects; }
};

// The controller's hand-off of the voice host notice.
class SquadGame final : public testkit::StubVorlaneGame {
public:
    SquadManager* squads = nullptr;
    void OnReceive(VoiceHostInfoMessage& message) override
    {
        squads->HandleVoiceHostInfo(message.GetMemberId(), message.GetAddress(), message.GetPort());
    }
    using VorlaneGame::OnReceive;
};

constexpr uint8_t kTypes[] = {112, 113, 119, 132, 177};

// The payload's records with each record's first byte set to one of the five types in turn.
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
    auto madeHost = std::make_unique<FuzzSquadHost>();
    FuzzSquadHost& host = *madeHost;
    host.player = data[0] & 0x0f;
    SquadManager squads(std::move(madeHost));
    squads.BindSquadList();
    SquadGame game;
    game.squads = &squads;

    VlComm world;
    world.Init(true);
    WorldMessageTargets targets;
    targets.game = &game;
    targets.squads = &squads;
    world.SetTargets(targets);
    const uint8_t* payload = data + 1;
    const int length = static_cast<int>(size - 1);
    world.OnReceive(payload, length);
    for (int frame = 0; frame < 3; ++frame)
        squads.Update(0.25f);
    const std::vector<uint8_t> forced = ForceTypes(payload, size - 1);
    world.OnReceive(forced.data(), static_cast<int>(forced.size()));
    squads.Update(0.25f);
    squads.ResetSquad();
    return 0;
}
