// Arbitrary emote types, as the network sends them, played by a soldier: the first byte picks the empire and
// the held weapon's animation type (none, pistol, rifle, low, chaingun, base), then every four bytes are one
// type. Whatever the type, the slot handed to the engine lies in the animation table, and a refused emote
// starts nothing.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "../tests/vlclient/objects/support/FakeClientAvatarHost.h"
#include "../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Weapon.h"
#include "utils/LogSink.h"
#include "vlclient/objects/AvatarAnimationTable.h"
#include "vlclient/objects/ClientAvatar.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Log lines are dropped from the first definition on.
struct QuietLog {
    QuietLog() { SetLogSink(&sink); }
    DiscardingLogSink sink;
};

// A client avatar whose body animation system the harness hands in.
class EmotingAvatar : public ClientAvatar {
public:
    using ClientAvatar::ClientAvatar;
    void GiveSystem(EngineHandle* system) { m_animationSystem = system; }
};

// The soldier holding a pistol whose animation type the input changes.
struct Harness {
    Harness()
    {
        avatar = static_cast<Avatar*>(world.Manager().CreateGameObject(InternedName("trmdef"), 1, 0));
        weapon = static_cast<Weapon*>(world.Manager().CreateGameObject(InternedName("pistol"), 2, 0));
        client = std::make_unique<EmotingAvatar>(avatar, nullptr);
        host.engine.recording = false;
    }

    QuietLog quiet;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    testkit::ObjectCreateWorld world;
    Avatar* avatar = nullptr;
    Weapon* weapon = nullptr;
    std::unique_ptr<EmotingAvatar> client;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness; // kept for the whole run
    if (harness->avatar == nullptr || harness->weapon == nullptr || size == 0)
        return 0;
    EmotingAvatar& client = *harness->client;
    client.GiveSystem(harness->host.engine.Handle("body"));
    const uint8_t setup = data[0];
    harness->avatar->mEmpire = setup % 4 - 1;
    const int32_t weaponType = setup / 4 % 6;
    harness->avatar->SetHeldObject(weaponType == 0 ? nullptr : harness->weapon);
    harness->weapon->mWeaponProperties->animation_type = weaponType - 1;

    for (size_t at = 1; at + 4 <= size; at += 4) {
        int32_t type = 0;
        std::memcpy(&type, data + at, sizeof type);
        const int32_t before = client.GetCurrentAnimation();
        const bool played = client.PlayEmote(type);
        const int32_t current = client.GetCurrentAnimation();
        if (current < -1 || current >= AvatarAnimationTable::kSlotCount)
            __builtin_trap();
        if (!played && current != before)
            __builtin_trap();
        // Emotes of the four sets only, or the type itself above them.
        if (played && current != before && current < AvatarAnimationTable::kEmoteBase)
            __builtin_trap();
        // The next input starts from nothing current.
        client.ResetMovementChoice();
    }
    return 0;
}
