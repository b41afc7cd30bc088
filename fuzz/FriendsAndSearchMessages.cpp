// Arbitrary bytes as the world server's friends replies (115) and search results (102), through the world
// client's receive dispatcher into a friends list with rows and a player pane. The first byte picks the
// player's avatar guid (0 or 1: the results are for an avatar only when it names the player's); the rest is
// read once as a world payload and once with every record's type byte forced to 115 or 102 in turn.
#include "../tests/testkit/vlclient/StillClientObject.h"
#include "../tests/testkit/vlclient/StubHUD.h"
#include "../tests/testkit/vlclient/StubVorlaneGame.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDPlayerPane.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzHud final : public testkit::StubHUD {
public:
    HUDPlayerPane* pane = nullptr;
    HUDPlayerPane* GetPlayerPane() override { return pane; }
};

class FuzzFriends final : public FriendsList {
public:
    HUD* hud = nullptr;
    VlComm* comm = nullptr;

protected:
    HUD* GetHud() override { return hud; }
    VlComm* GetComm() override { return comm; }
};

// An avatar as the dispatcher sees it: guid 1.
class FuzzAvatar final : public testkit::StillClientObject {
public:
    bool IsKindOf(int32_t kind) override { return kind == 0 || kind == kGameObjectTypeAvatar; }
};

class FuzzGame final : public testkit::StubVorlaneGame {
public:
    FuzzAvatar avatar;
    uint16_t guid = 1;
    ClientGameObject* GetObjectByGuid(uint16_t asked) override { return asked == guid ? &avatar : nullptr; }
};

// The payload's records with each record's first byte set to 115 or 102 in turn.
std::vector<uint8_t> ForceTypes(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> payload(data, data + size);
    size_t at = 0;
    int record = 0;
    while (at + 2 < payload.size()) {
        const size_t length = payload[at] | (size_t(payload[at + 1]) << 8);
        payload[at + 2] = record++ % 2 == 0 ? 115 : 102;
        at += 2 + (length == 0 ? 1 : length);
    }
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0x10000)
        return 0;
    FuzzHud hud;
    HUDPlayerPane pane;
    hud.pane = &pane;
    FuzzGame game;
    game.guid = data[0] & 1;
    VlComm world;
    world.Init(true);
    UIDataSource rows;
    FuzzFriends friends;
    friends.hud = &hud;
    friends.comm = &world;
    friends.SetDataSource(&rows);

    WorldMessageTargets targets;
    targets.game = &game;
    targets.hud = &hud;
    targets.friends = &friends;
    world.SetTargets(targets);
    const uint8_t* payload = data + 1;
    world.OnReceive(payload, static_cast<int>(size - 1));
    const std::vector<uint8_t> forced = ForceTypes(payload, size - 1);
    world.OnReceive(forced.data(), static_cast<int>(forced.size()));
    friends.RemoveFriend(u"a");
    friends.RefreshRows();
    rows.Clear();
    return 0;
}
