// One-shot timers on the main clock, kept in one list sorted by deadline and fired by the game's frame.
#pragma once

#include <cstdint>

// A timer that is armed sits in the process-wide list; ProcessExpired, run first in every game frame, takes
// each expired timer out and calls its OnExpired. Deadlines are compared by the sign of their 32-bit
// difference, so the order holds across the wrap of the millisecond clock. The list does not own its timers.
class DeadlineTimer {
public:
    DeadlineTimer() = default;
    // Takes the timer out of the list when it is armed.
    virtual ~DeadlineTimer();
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // (Re)arms the timer at now + delayMs, or at now when delayMs is 0 or less. It goes in front of every
    // timer whose deadline is at or after its own.
    void Start(int32_t delayMs);
    // Takes the timer out of the list when armed; the deadline becomes 0 in any case.
    void Stop();
    bool IsArmed() const { return m_armed; }
    int32_t GetDeadline() const { return m_deadline; }
    // Milliseconds until the deadline, 0 once it has passed; 2147483647 when not armed.
    int32_t TimeRemaining() const;

    // Called once when the deadline has passed, the timer already out of the list. The base deletes the
    // timer, so a plain DeadlineTimer made with new is a self-deleting one-shot; an override may Start again.
    virtual void OnExpired();

    // Fires every expired timer, earliest first; the clock is read again for each one, so a timer re-armed
    // in the past by its callback fires again in the same call.
    static void ProcessExpired();

private:
    void Unlink();

    bool m_armed = false;
    int32_t m_deadline = 0;
    DeadlineTimer* m_next = nullptr;
    DeadlineTimer* m_prev = nullptr;

    static DeadlineTimer* s_head;
    static DeadlineTimer* s_tail;
};
