// The script events a running effect sends to its owner: spins, effect and light toggles, swap packages and
// animation triggers.
#pragma once

#include <cstdint>

class Effector;

// One event; the fields an event does not use are 0 or null.
struct EffectScriptEvent {
    enum Code : int32_t {
        kSpin = 0,
        kSpinUp = 1,
        kSpinDown = 2,
        kEffectOn = 3,
        kEffectOff = 4,
        kToggleEffect = 5,
        kChangeLight = 6,
        kSetSwapPackage = 7,
        kRemoveSwapPackage = 8,
        kTriggerAnimation = 12,
        kStopAnimation = 13,
    };

    int32_t code = 0;
    const char* name = nullptr;
    Effector* definition = nullptr;
    float values[3] = {0.0f, 0.0f, 0.0f}; // the spin vector, or a value in the first
    int32_t word = 0;
    int32_t kind = 0;
    const char* secondName = nullptr;
    int32_t words[2] = {0, 0};
};

// Receives an instance's events; what an event does is the receiver's business.
class ScriptEventReceiver {
public:
    virtual ~ScriptEventReceiver() = default;
    virtual void TriggerScriptEvent(const EffectScriptEvent& event) = 0;
};
