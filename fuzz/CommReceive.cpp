// Arbitrary bytes through the network clients' receive loops: as a world payload, as the login server's
// hand-over of a world, as one recorded world message and as a login payload. The first byte switches network
// message logging (bit 0); the world client is offline, so nothing is ever sent or connected.
#include "../tests/testkit/vlclient/StubHUD.h"
#include "../tests/testkit/vlclient/StubVorlaneGame.h"
#include "utils/LogDeviceManager.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game and the HUD with their default handlers, so that every case reaches its call; kept for the
    // whole run, as a game controller's end resets the process's map services, which may have gone before it
    // at exit.
    static testkit::StubVorlaneGame* game = new testkit::StubVorlaneGame;
    static testkit::StubHUD* hud = new testkit::StubHUD;
    if (size == 0 || size > 0x20000)
        return 0;
    ClientOptions& options = ClientOptions::Global();
    if (data[0] & 1)
        options.clientFlags |= kClientLogNetworkMessages;
    else
        options.clientFlags &= ~kClientLogNetworkMessages;
    const uint8_t* payload = data + 1;
    const int length = static_cast<int>(size - 1);

    VlComm world;
    world.Init(true);
    WorldMessageTargets targets;
    targets.game = game;
    targets.hud = hud;
    world.SetTargets(targets);
    world.OnReceive(payload, length);
    world.OnConnectToWorld(payload, length);
    world.OnRecordedMessage(payload, length);

    LoginComm login(world);
    login.OnReceive(payload, length);
    login.OnRecordedMessage(payload, length);
    return 0;
}
