// The game's receiver of sphere-pack messages.
#pragma once

#include <cstdint>

class SearchMessenger;
struct SpherePackContext;

// Implemented by the game objects that register with the sphere-pack system. Messages arrive once per frame
// from SpherePackSystem::Update; a listener may set, release or message listeners (itself included) from
// inside the call.
class SpherePackListener {
public:
    static constexpr int32_t kWordCount = 10;

    virtual ~SpherePackListener() = default;
    // kind: a SpherePackMessageKind or a game-defined kind sent with SpherePackSendMessage; context: the
    // sphere pack the message is about (or the sender), null when the message carries none; words: ten
    // argument words.
    virtual void OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                                     const int32_t (&words)[kWordCount]) = 0;

    // The listener record the system gave this listener; null before and after.
    SearchMessenger* record = nullptr;
};
