// One group of a vehicle's damage effects: up to four looping effects of its package that light up at random
// (flicker) or on request, each going out again after the group's on-time unless held.
#pragma once

#include <cstdint>
#include <vector>

struct EngineHandle;

class DamageEffectGroup {
public:
    DamageEffectGroup() = default;
    DamageEffectGroup(const DamageEffectGroup&) = delete;
    DamageEffectGroup& operator=(const DamageEffectGroup&) = delete;

    // Finds the members "<prefix>a", "<prefix>b", ... in the package; a member that is missing or does not
    // run until stopped is unusable (index -1). False only for a null package, a count of 0 or an empty
    // prefix.
    bool Build(EngineHandle* package, int32_t count, const char* prefix);
    bool HasUsableMember() const;

    // Lit members that are not held go out after the on-time; while flickering, a random member lights up
    // each time the flicker clock reaches the next flicker time.
    void Update(float seconds);
    void StartFlicker(float interval, float jitter);
    void StopFlicker();
    // The member on for good (held: exempt from time-out and flicker); off again; lit for the on-time. Each
    // answers whether it faded an effect; an unusable or out-of-range member does nothing.
    bool HoldMember(int32_t member);
    bool ReleaseMember(int32_t member);
    bool LightMember(int32_t member, float onTime);
    // Fades every lit member out (their on state stays) or back in: the vehicle hidden and shown again.
    void HideLitMembers();
    void ShowLitMembers();

    int32_t GetMemberCount() const { return static_cast<int32_t>(m_members.size()); }
    int32_t GetMemberIndex(int32_t member) const;
    bool IsMemberOn(int32_t member) const;
    bool IsMemberHeld(int32_t member) const;
    bool IsFlickering() const { return m_flickering; }
    float GetOnTime() const { return m_onTime; }
    float GetNextFlickerTime() const { return m_nextFlickerTime; }

private:
    struct Member {
        int32_t index = -1;
        bool on = false;
        float onClock = 0.0f;
        bool held = false;
    };
    Member* Usable(int32_t member);
    void FadeIn(const Member& member);
    void FadeOut(const Member& member);
    float DrawFlickerTime() const;

    std::vector<Member> m_members;
    float m_onTime = 1.0f;
    bool m_flickering = false;
    float m_flickerInterval = 0.0f;
    float m_flickerJitter = 0.0f;
    float m_nextFlickerTime = 0.0f;
    float m_flickerClock = 0.0f;
    EngineHandle* m_package = nullptr;
};
