// The set-up of the world-server tests in which the player's own hands act: the entry with the player's
// soldier and the objects around him, the objects looked up by guid, one placed before the soldier's eyes,
// a key tapped and a mouse button held, and the messages of a type the world server heard.
#pragma once

#include "WorldServerTest.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/ObjectStateMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace endtoend {

class PlayerAtHandTest : public WorldServerTest {
protected:
    // Frames a tapped key is held down.
    static constexpr int kKeyFrames = 3;

    // The entry names the player's soldier and carries the objects' create records; the login and the
    // classes are set up as every world test has them.
    void SetUpPlayer(const std::string& loginToken, const testkit::AdbWriter& definitions,
                     uint16_t playerGuid, std::vector<uint8_t> createRecords)
    {
        entry.playerGuid = playerGuid;
        entry.createRecords = std::move(createRecords);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(loginToken, definitions);
    }

    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // The horizontal direction the soldier looks along, as the game's use search takes it.
    static Vector3d Ahead(GameObject& soldier)
    {
        int32_t yaw = 0;
        int32_t pitch = 0;
        if (soldier.mClientObject != nullptr)
            soldier.mClientObject->GetViewAngles(yaw, pitch);
        Matrix rotation;
        MatrixFromAngles16(rotation, EulerAngles16{0, 0, yaw});
        return {rotation.m[0][0], rotation.m[0][1], 0.0f};
    }
    // The object brought to rest the distance before the soldier's eyes, at his height. Another player's
    // soldier, whom the world server drives, is put there by the server's state of him as well.
    void PlaceAhead(GameObject& object, GameObject& soldier, float distance)
    {
        const Vector3d ahead = Ahead(soldier);
        const Vector3d at = soldier.mPosition + Vector3d{distance * ahead.x, distance * ahead.y, 0.0f};
        object.SetPosition(at);
        object.SetVelocity({0.0f, 0.0f, 0.0f});
        if (!object.IsKindOf(kGameObjectTypeAvatar))
            return;
        PlayerStateMessage::State state;
        state.guid = object.GetGuid();
        state.position = {at.x, at.y, at.z};
        state.heading = object.mOrientation.z;
        PlayerStateMessage message(state);
        client.world.SendRecords({&message});
    }

    // The key down for a few frames, then up; true in the frame it went up.
    bool Tap(SDL_Scancode key)
    {
        if (keyFrames == 0)
            devicesTook = testkit::HeadlessClient::HoldKey(key, true) && devicesTook;
        if (++keyFrames < kKeyFrames)
            return false;
        devicesTook = testkit::HeadlessClient::HoldKey(key, false) && devicesTook;
        keyFrames = 0;
        return true;
    }
    // A mouse button (SDL_BUTTON_LEFT, ...) goes down or up, as the window's event would bring it.
    void HoldMouseButton(uint8_t button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        devicesTook = SDL_PushEvent(&event) == 1 && devicesTook;
    }

    // Each message of the type the world server received, in order, handed to the visitor once it reads
    // (messages cannot be copied); the count of those that read.
    template <typename Message, typename Visitor> size_t ForEachReceived(int type, Visitor&& visit) const
    {
        size_t count = 0;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            Message message;
            if (packet.empty() || packet[0] != type || !message.UnpackFrom(packet.data(), packet.size()))
                continue;
            visit(static_cast<const Message&>(message));
            ++count;
        }
        return count;
    }
    // The count of the messages of the type the world server received that read.
    template <typename Message> size_t CountReceived(int type) const
    {
        return ForEachReceived<Message>(type, [](const Message&) {});
    }

    Entry entry;
    int frame = 0;
    int keyFrames = 0;
    // False once SDL's queue refused a key or button event.
    bool devicesTook = true;
};

} // namespace endtoend
