// Arbitrary avatar state messages from the server for another player's avatar: each input is the body of one
// PlayerStateMessage (the bytes after its type), handed to a remote client avatar's behaviour as the world
// client's handler hands it, followed by frames a quarter of a second apart. The path number must stay one
// that names a path or none, and states within the world's reach must leave the avatar at a finite place.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/Avatar.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectStateMessages.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kFrames = 16;
constexpr uint32_t kFrameMilliseconds = 250;

bool Finite(const Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Within the world's reach, where a few seconds of velocity cannot overflow.
bool Moderate(const Vector3d& v)
{
    return std::fabs(v.x) < 1e6f && std::fabs(v.y) < 1e6f && std::fabs(v.z) < 1e6f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    static testkit::ObjectCreateWorld* world = new testkit::ObjectCreateWorld; // kept for the whole run
    static const bool tables = (EngineSinTable::Build(), BuildSinCosTables(), true);
    (void)tables;

    std::vector<uint8_t> typed(size + 1);
    typed[0] = PPT_PLAYERSTATE;
    if (size > 0)
        std::memcpy(typed.data() + 1, data, size);
    PlayerStateMessage message;
    try {
        if (!message.UnpackFrom(typed.data(), typed.size()))
            return 0;
    } catch (const BitStream::EBufferUnderflow&) {
        return 0;
    }

    Timer::Instance()->SetMilliseconds(1000);
    GameObject* generic = world->Manager().CreateGameObject(InternedName("trmdef"), 1, 0);
    if (generic == nullptr)
        __builtin_trap();
    {
        ClientAvatar avatar(generic, nullptr);
        generic->mClientListener = &avatar;
        generic->mClientObject = &avatar;
        avatar.SwitchToNetworkBehavior();
        avatar.ReceiveNetworkState(message);
        for (int frame = 0; frame < kFrames; ++frame) {
            Timer::Instance()->SetMilliseconds(Timer::Instance()->GetMilliseconds() + kFrameMilliseconds);
            avatar.GetBehavior()->Update(kFrameMilliseconds * 0.001f);
        }
        const PlayerStateMessage::State& state = message.GetState();
        const auto* soldier = static_cast<const Avatar*>(generic);
        if (soldier->mPathIndex < -1 || soldier->mPathIndex > 126)
            __builtin_trap();
        const Vector3d position{state.position.x, state.position.y, state.position.z};
        const Vector3d velocity{state.velocity.x, state.velocity.y, state.velocity.z};
        if (Moderate(position) && Moderate(velocity) && !Finite(generic->mPosition))
            __builtin_trap();
        generic->mClientListener = nullptr;
        generic->mClientObject = nullptr;
    }
    world->Manager().DestroyGameObject(generic, true);
    world->Manager().Update();
    return 0;
}
