// When the frame driver runs its next frame, and whether that frame must draw its picture again.
#pragma once

#include <cstdint>

// Frames run at the frame cap while something moves (the picture changed within the last tenth of a
// second: an animation keeps its pace, a blinking caret does not) or input came within the last second; while the
// front end is still, at the idle rate, so that its network and pages go on. A frame draws when its picture changed; an unchanged picture is drawn again every
// second, and at once after input. An idle rate of 0 keeps every frame at the cap and every frame drawing;
// one above the cap is the cap. Times are nanoseconds of a monotonic clock.
class FramePacer {
public:
    // After input, frames stay at the cap this long; after a change of the picture, this long.
    static constexpr uint64_t kActivityHoldNs = 1000000000ull;
    static constexpr uint64_t kChangeHoldNs = 100000000ull;
    // A still picture is drawn again this often.
    static constexpr uint64_t kStillRedrawNs = 1000000000ull;

    // Frames per second at most, and of a still front end.
    void SetRates(int32_t cap, int32_t idle);
    // Input or a window event came: the next frame comes at the cap's pace and draws.
    void NoteActivity(uint64_t now);
    // Whether the frame run now draws its picture even when it did not change.
    bool RedrawDue(uint64_t now) const;
    // The frame begun at `now` ran, drew or not; still: its picture was the one before it.
    void FrameDone(uint64_t now, bool drew, bool still);
    // When the next frame is due.
    uint64_t NextFrameNs() const { return m_nextNs; }
    // Whether frames now come at the idle rate.
    bool IsIdle() const { return m_idle; }

private:
    uint64_t Period(int32_t rate) const;

    int32_t m_cap = 60;
    int32_t m_idleRate = 0;
    uint64_t m_nextNs = 0;
    uint64_t m_lastFrameNs = 0;
    uint64_t m_lastDrawNs = 0;
    uint64_t m_lastActivityNs = 0;
    uint64_t m_lastChangeNs = 0;
    bool m_idle = false;
    bool m_drawOwed = true;
};
