// Arbitrary bytes as the world server's outfit messages: membership answers (141), outfit events (143),
// member events (144), the player's standing (145) and listing events (153), through the world client's
// receive dispatcher into an outfit manager with its four data sources. The first byte picks the player's
// character id (its low four bits; 0 is no player); the rest is read once as a world payload and once with
// every record's type byte forced to one of the five, frames between.
#include "../tests/testkit/vlclient/StubHUD.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/social/OutfitManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzOutfitHost final : public OutfitManagerHost {
public:
    int32_t player = 0;
    testkit::StubHUD hud;
    UIDataSource members;
    UIDataSource creation;
    UIDataSource titles;
    UIDataSource listing;

    int32_t GetPlayerCharacterId() override { return player; }
    HUD* GetHud() override { return &hud; }
    VlComm* GetComm() override { return nullptr; }
    SquadManager* GetSquadManager() override { return nullptr; }
    UIDataSource* FindDataSource(std::string_view path) override
    {
        if (path == OutfitManager::kMemberListPath)
            return &members;
        if (path == OutfitManager::kCreationListPath)
            return &creation;
        if (path == OutfitManager::kTitleListPath)
            return &titles;
        return &listing;
    }
    void TriggerXpEvent(const char*) override {}
    // Every text takes the name or the day count, so that each line is formatted.
    UIString Localize(std::string_view) override { return u"%s %u"; }
};

constexpr uint8_t kTypes[] = {141, 143, 144, 145, 153};

// The payload's records with each record's first byte set to one of the five types in turn.
std::vector<uint8_t> ForceTypes(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> payload(data, data + size);
    size_t at = 0;
    int record = 0;
    while (at + 2 < payload.size()) {
        const size_t length = payload[at] | (size_t(payload[at + 1]) << 8);
        payload[at + 2] = kTypes[record++ % 5];
        at += 2 + (length == 0 ? 1 : length);
    }
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0x10000)
        return 0;
    auto madeHost = std::make_unique<FuzzOutfitHost>();
    FuzzOutfitHost& host = *madeHost;
    host.player = data[0] & 0x0f;
    OutfitManager outfits(std::move(madeHost));
    outfits.Initialize();
    host.members.SetSort(UISortAscending, UISortInteger, "LastOnValue");
    host.listing.SetSort(UISortDescending, UISortText, "OutfitName");

    VlComm world;
    world.Init(true);
    WorldMessageTargets targets;
    targets.outfits = &outfits;
    world.SetTargets(targets);
    const uint8_t* payload = data + 1;
    world.OnReceive(payload, static_cast<int>(size - 1));
    for (int frame = 0; frame < 2; ++frame)
        outfits.Update(0.016f);
    const std::vector<uint8_t> forced = ForceTypes(payload, size - 1);
    world.OnReceive(forced.data(), static_cast<int>(forced.size()));
    outfits.Update(0.016f);
    outfits.RefreshTitleList();
    outfits.OnCreationPaneShown();
    outfits.CancelCreation();
    outfits.Reset();
    return 0;
}
