// The timed engine, vent and skid effects that follow a shuttle's lift-off and landing animations.
#pragma once

#include <array>
#include <cstdint>

class ObjectProperties;
struct EngineHandle;

// Two banks (launch, land) of eight effects of the shuttle's effect package, each with an on time and an off
// time from the moment its slot is started, scaled from the animation's length to the configured duration;
// they fade in and out over 0.33 s as the bank's clocks run.
class LaunchEffectSequencer {
public:
    enum Bank : int32_t { kNoBank = -1, kLaunch = 0, kLand = 1 };
    static constexpr int32_t kSlots = 8;
    static constexpr float kFadeSeconds = 0.33f;

    struct Slot {
        int32_t effect = -1;
        float onTime = 0.0f;
        // -1: never goes out by itself.
        float offTime = -1.0f;
        float clock = 0.0f;
        bool lit = false;
        bool wasLit = false;
        bool started = false;
    };

    // The package's effects named by the class's "flight_os_launch_*" and "flight_os_land_*" keys; the
    // launch times scaled by liftOffSeconds / liftOffAnimation, the land times by landingSeconds /
    // landingAnimation (a zero length scales by 1). Without a package or properties every slot is empty.
    LaunchEffectSequencer(EngineHandle* package, const ObjectProperties* properties, float liftOffAnimation,
                          float landingAnimation, float liftOffSeconds, float landingSeconds);

    // Starts the slot of the code (its bit shifted left by 8) at the clock; a slot starts once per run.
    // Starting one bank stops the other.
    void StartEffect(Bank bank, uint32_t code, float clock);
    void Stop(Bank bank);
    void Update(float seconds);
    // Stops the running bank and forgets the package.
    void Release();

    uint32_t GetMask(Bank bank) const { return m_masks[bank]; }
    Bank GetRunningBank() const { return m_running; }
    const Slot& GetSlot(Bank bank, int32_t slot) const { return m_slots[bank][slot]; }

private:
    void Light(Slot& slot);
    void Unlight(Slot& slot);

    std::array<uint32_t, 2> m_masks{};
    Bank m_running = kNoBank;
    EngineHandle* m_package = nullptr;
    std::array<std::array<Slot, kSlots>, 2> m_slots{};
};
