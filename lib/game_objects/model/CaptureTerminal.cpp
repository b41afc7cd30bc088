// The capture terminal's hack.
#include "game_objects/model/CaptureTerminal.h"

#include "game_objects/model/GameObjectEvent.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"

// Tracks which empire is hacking the terminal and the clock time at which the hack ends. The
// server's packed attribute is unpacked and goes through SetHackState, so both ways in share its
// range check and event. Nothing here clears the empire when the time runs out; that takes another
// call with no empire.
CaptureTerminal::~CaptureTerminal() = default;

int32_t CaptureTerminal::GetInteraction(GameObject* actor)
{
    return IsInUseRange(actor) ? kInteractionCaptureTerminal : kInteractionNone;
}

void CaptureTerminal::SetHackState(int32_t empire, int32_t durationMs, bool force)
{
    // The empire indexes per-empire tables further on.
    if (empire < kEmpireNone || empire > kEmpireVS) {
        LogWrite(LOG_ERROR, "CaptureTerminal", "SetHackState", "Terminal %d: hacking empire %d is no empire",
                 mGuid, empire);
        return;
    }
    const int32_t previous = mHackingEmpire;
    mHackingEmpire = empire;
    mHackEndTime =
        empire == kEmpireNone ? 0 : Timer::Instance()->GetMilliseconds() + static_cast<uint32_t>(durationMs);
    // The same empire again only moves the end time, silently unless forced.
    if (empire != previous || force)
        RaiseEvent(HackStateEvent(this, kEventHackStateChanged, previous, empire));
}

void CaptureTerminal::SetHackStateFromAttribute(uint32_t value)
{
    // The signed cast turns 0xFFFF into -1, no empire. For 0x00010258 the empire is 1 and the low
    // half 600 tenths, so 60000 ms.
    const auto empire = static_cast<int16_t>(value >> 16);
    SetHackState(empire, static_cast<int32_t>(value & 0xFFFF) * 100, false);
}

uint32_t CaptureTerminal::GetHackTimeRemaining() const
{
    if (mHackingEmpire == kEmpireNone)
        return 0;
    const uint32_t now = Timer::Instance()->GetMilliseconds();
    // Compared as a signed difference, so that the end having passed gives 0 across a wrap of the clock.
    const auto left = static_cast<int32_t>(mHackEndTime - now);
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

bool CaptureTerminal::IsTerminalHacked() const
{
    return mHackingEmpire != kEmpireNone && mHackingEmpire != mEmpire;
}
