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

// Text keys of an action code; a code outside -3..12 gives those of -3.
const char* GetHackActionText(int32_t code);
const char* GetHackActionVerb(int32_t code);
