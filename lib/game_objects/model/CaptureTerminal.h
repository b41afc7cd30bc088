// The terminal that is hacked to take a building: the hacking empire and when the hack ends.
#pragma once

#include "game_objects/model/Terminal.h"

#include <cstdint>

class CaptureTerminal : public TerminalOfType<kGameObjectTypeCaptureTerminal> {
public:
    using TerminalOfType::TerminalOfType;
    ~CaptureTerminal() override;

    // 20 in use range, else 0.
    int32_t GetInteraction(GameObject* actor) override;
    int32_t GetHackingEmpire() const override { return mHackingEmpire; }

    // Stores the hacking empire and the end time (0 for -1, else now plus the duration); a changed empire,
    // or force, raises event 144. An empire outside -1..2 is refused with an error line.
    void SetHackState(int32_t empire, int32_t durationMs, bool force);
    // What the server's capturing-empire attribute carries: the empire in the high 16 bits (signed), the
    // remaining tenths of a second in the low 16 bits.
    void SetHackStateFromAttribute(uint32_t value);
    // Milliseconds until the hack ends; never below 0, and 0 without a hack.
    uint32_t GetHackTimeRemaining() const;
    // The hacking empire is neither -1 nor the terminal's own (GameObject::IsHacked asks for the hacked
    // state).
    bool IsTerminalHacked() const;
    uint32_t GetHackEndTime() const { return mHackEndTime; }

private:
    int32_t mHackingEmpire = kEmpireNone;
    uint32_t mHackEndTime = 0;
};
