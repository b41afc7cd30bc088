// Arbitrary bytes as the vehicle states the server sends, applied to a ground vehicle and a flight vehicle
// that follow them: whatever the states say, the vehicles stay at finite places and nothing crashes.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "../tests/vlclient/objects/support/FakeClientAvatarHost.h"
#include "../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "game_objects/model/GameObject.h"
#include "messages/ObjectStateMessages.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct QuietLog {
    QuietLog() { SetLogSink(&sink); }
    DiscardingLogSink sink;
};

struct Harness {
    Harness()
    {
        host.engine.recording = false;
        for (const char* name : {"wagon", "wing"}) {
            GameObject* generic = world.Manager().CreateGameObject(InternedName(name), ++guid, 0);
            if (generic == nullptr)
                continue;
            vehicles.push_back(std::make_unique<ClientVehicle>(generic, nullptr));
            vehicles.back()->SwitchToNetworkBehavior();
        }
    }

    QuietLog quiet;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    testkit::ObjectCreateWorld world;
    uint16_t guid = 0;
    std::vector<std::unique_ptr<ClientVehicle>> vehicles;
};

bool Finite(const Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness; // kept for the whole run
    VehicleStateMessage message;
    try {
        if (!message.UnpackFrom(data, size))
            return 0;
    } catch (const BitStream::EBufferUnderflow&) {
        return 0;
    }
    for (const std::unique_ptr<ClientVehicle>& vehicle : harness->vehicles) {
        vehicle->ReceiveNetworkState(message);
        for (int frame = 0; frame < 4; ++frame)
            vehicle->Update(0.05f);
        if (!Finite(vehicle->GetGameObject()->mPosition))
            __builtin_trap();
    }
    return 0;
}
