// The rules of hacking between a hacker and a target, and the texts that name a hack action.
#pragma once

#include <cstdint>

class GameObject;

// Action codes run from -3 (the action exists but the hacker lacks the certification) and -2 (no action)
// to 12; each has a text and a verb text.
class HackRules {
public:
    static constexpr int32_t kNoAction = -2;

    virtual ~HackRules() = default;

    // The action the hacker can perform on the target.
    virtual int32_t GetHackAction(GameObject* hacker, GameObject* target) = 0;
    // Whether the target may carry a hacked state.
    virtual bool IsHackableTarget(GameObject* target) = 0;
};

// The rules as the object model states them, for the world-server session.
class ObjectHackRules final : public HackRules {
public:
    int32_t GetHackAction(GameObject* hacker, GameObject* target) override;
    bool IsHackableTarget(GameObject* target) override;
    // The one instance the program hands out.
    static ObjectHackRules& Instance();
};

// Whether the hacker can hack the target from where it stands: both exist and live, a hacker with a client
// object is within reach, and the target is not already hacked by the hacker's empire.
bool CanHackInRange(GameObject* hacker, GameObject* target);
// Whether the target may carry a hacked state: not a capture terminal; a vehicle only of kind 21.
bool IsHackableTarget(GameObject* target);
// The action code of the hacker on the target.
int32_t GetHackAction(GameObject* hacker, GameObject* target);

// Text keys of an action code; a code outside -3..12 gives those of -3.
const char* GetHackActionText(int32_t code);
const char* GetHackActionVerb(int32_t code);
