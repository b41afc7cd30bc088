// Client avatars with a behaviour attached, over the recording hosts, with the fields that the behaviours
// read and write open to the test, and state messages built from their fields.
#pragma once

#include "ClientAvatarFixture.h"
#include "messages/ObjectStateMessages.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"

#include <array>
#include <memory>

namespace testkit {

class BehaviorAvatar : public OpenClientAvatar {
public:
    using ClientAvatar::m_crouchEyeOffset;
    using ClientAvatar::m_headingOffset;
    using ClientAvatar::m_mouseTurn;
    using ClientAvatar::m_movementSpeed;
    using ClientAvatar::m_waterDepth;
    using OpenClientAvatar::OpenClientAvatar;
};

class BehaviorAvatarFixture : public ClientAvatarFixture {
public:
    BehaviorAvatarFixture()
    {
        BuildSinCosTables();
        Timer::Instance()->SetMilliseconds(kStart);
    }
    ~BehaviorAvatarFixture() { Timer::Instance()->SetMilliseconds(0); }

    // The clock's milliseconds when a test starts.
    static constexpr uint32_t kStart = 100000;

    // A client avatar of a new generic avatar of the class, able to jump at once (on the ground).
    BehaviorAvatar& MakeAvatar(const char* className = "trmdef")
    {
        GameObject* generic = Create(className);
        generic->mFlags &= ~(GameObject::kFlagTimed | GameObject::kFlagAnchored);
        records.push_back(definitions.Load<ClientAvatarProperties>(className));
        auto avatar = std::make_unique<BehaviorAvatar>(generic, records.back().get());
        BehaviorAvatar& client = *avatar;
        generic->mClientListener = &client;
        generic->mClientObject = &client;
        avatars.push_back(std::move(avatar));
        return client;
    }

    static void Advance(uint32_t milliseconds)
    {
        Timer::Instance()->SetMilliseconds(Timer::Instance()->GetMilliseconds() + milliseconds);
    }

    static PlayerStateMessage StateAt(const Vector3d& position, const Vector3d& velocity = {})
    {
        PlayerStateMessage::State state;
        state.position = {position.x, position.y, position.z};
        state.velocity = {velocity.x, velocity.y, velocity.z};
        return PlayerStateMessage(state);
    }
    static PlayerStateMessage State(const PlayerStateMessage::State& state)
    {
        return PlayerStateMessage(state);
    }

    // Vectors and angles as arrays, for the matchers.
    static std::array<float, 3> Xyz(const Vector3d& v) { return {v.x, v.y, v.z}; }
    static std::array<int32_t, 3> Abc(const EulerAngles16& a) { return {a.x, a.y, a.z}; }
};

} // namespace testkit
