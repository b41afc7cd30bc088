// The colour of an overlay item: a constant ARGB value or a timed animation through coloured keys.
#include "vlclient/map/OverlayColor.h"

#include "utils/Timer.h"

#include <algorithm>

namespace {

// Evaluates overlay colours on a 32-bit millisecond clock. SetKeys turns step durations into
// cumulative key times and has SetLoops fix the end; Get lets DropEnded replace a finished
// animation by its final colour, then asks ColorAt for the blend within the current cycle. Blink,
// Pulse and FadeHold only build step lists for SetKeys.
uint32_t Now()
{
    return Timer::Instance()->GetMilliseconds();
}

// Times on the game clock compare by their difference, so that the count may wrap.
bool Reached(uint32_t time, uint32_t now)
{
    // For time 0xFFFFFFF0 and now 0x10 the difference is -32, so the time counts as reached. This
    // holds while the two lie less than 2^31 ms apart, about 24.8 days.
    return static_cast<int32_t>(time - now) <= 0;
}

uint32_t Channel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

// From c0 at s0 to c1 at s1, at time t; in 64 bits, since spans of millions of milliseconds overflow 32.
uint32_t Interpolate(uint32_t c0, uint32_t s0, uint32_t c1, uint32_t s1, uint32_t t)
{
    const int64_t span = int64_t(s1) - int64_t(s0);
    const int64_t elapsed = int64_t(t) - int64_t(s0);
    // A zero span jumps straight to c1 and never reaches the division.
    if (span == 0 || elapsed >= span)
        return c1;
    if (c0 == c1 || elapsed <= 0)
        return c0;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // A channel going from 0 to 200 over 1000 ms stands at 50 after 250 ms.
        const int64_t value = (Channel(c0, shift) * (span - elapsed) + Channel(c1, shift) * elapsed) / span;
        result |= static_cast<uint32_t>(value) << shift;
    }
    return result;
}

} // namespace

uint32_t MultiplyColors(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    // 255 leaves the other channel unchanged, and 128 times 128 gives 64.
    for (int shift = 0; shift < 32; shift += 8)
        result |= (Channel(a, shift) * Channel(b, shift) / 255) << shift;
    return result;
}

bool OverlayColorAnimation::HasEnded(uint32_t now) const
{
    return endOffset >= 0 && Reached(startTime + static_cast<uint32_t>(endOffset), now);
}

uint32_t OverlayColorAnimation::ColorAt(uint32_t now) const
{
    if (period == 0 || keys.empty())
        return finalColor;
    const uint32_t t = (now - startTime) % period;
    // The search runs backwards from the last key but one, so among keys at equal times the later
    // wins. That turns a step of zero duration into an instant change. The last key needs no test,
    // since t stays below the period.
    for (size_t i = keys.size() - 1; i-- > 0;)
        if (keys[i].time <= t)
            return Interpolate(keys[i].color, keys[i].time, keys[i + 1].color, keys[i + 1].time, t);
    return Interpolate(finalColor, 0, keys[0].color, keys[0].time, t);
}

void OverlayColor::DropEnded(uint32_t now)
{
    if (m_animation && m_animation->HasEnded(now)) {
        // The final colour lives in the animation, so it is saved before the reset.
        m_color = m_animation->finalColor;
        m_animation.reset();
    }
}

void OverlayColor::Set(uint32_t color)
{
    m_animation.reset();
    m_color = color;
}

uint32_t OverlayColor::Get()
{
    if (!m_animation)
        return m_color;
    const uint32_t now = Now();
    DropEnded(now);
    return m_animation ? m_animation->ColorAt(now) : m_color;
}

void OverlayColor::SetKeys(const Step* steps, int32_t count, int32_t loops)
{
    if (!steps || count <= 0)
        return;
    const uint32_t now = Now();
    DropEnded(now);
    if (!m_animation) {
        m_animation = std::make_unique<OverlayColorAnimation>();
        m_animation->startTime = now;
    }
    std::vector<OverlayColorAnimation::Key> keys(static_cast<size_t>(count));
    uint32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += steps[i].duration;
        keys[size_t(i)] = {total, steps[i].color};
    }
    OverlayColorAnimation& animation = *m_animation;
    // This form of std::equal compares lengths too, so a new animation with no keys yet always
    // differs and gets set up.
    const bool same =
        std::equal(keys.begin(), keys.end(), animation.keys.begin(), animation.keys.end(),
                   [](const auto& a, const auto& b) { return a.time == b.time && a.color == b.color; });
    if (!same) {
        animation.keys = std::move(keys);
        animation.startTime = now;
        animation.period = total;
        // Capped because a negative end offset would mean endless.
        animation.endOffset = static_cast<int32_t>(std::min<uint32_t>(total, INT32_MAX));
        animation.finalColor = animation.keys.back().color;
        animation.loops = 1;
    }
    SetLoops(loops);
    // If all durations are zero, SetLoops does nothing and the end offset stays 0, so the
    // animation is dropped here and leaves its last colour.
    DropEnded(now);
}

void OverlayColor::SetLoops(int32_t loops)
{
    if (!m_animation || m_animation->period == 0)
        return;
    OverlayColorAnimation& animation = *m_animation;
    const uint32_t now = Now();
    // Moves the start forward by whole cycles, keeping the phase: start 0, period 1000 and now
    // 2300 give start 2000, still 300 ms into a cycle.
    animation.startTime += animation.period * ((now - animation.startTime) / animation.period);
    animation.loops = loops;
    animation.endOffset =
        loops == 0 ? -1
                   : static_cast<int32_t>(std::min<int64_t>(int64_t(loops) * animation.period, INT32_MAX));
}

void OverlayColor::SetPhase(uint32_t elapsed)
{
    // Call it after SetKeys, which restarts the clock when the steps differ. A phase beyond the
    // end lets the next Get drop the animation.
    if (m_animation)
        m_animation->startTime = Now() - elapsed;
}

bool OverlayColor::HasEnded()
{
    return !m_animation || m_animation->HasEnded(Now());
}

void OverlayColor::Blink(uint32_t colorA, uint32_t holdA, uint32_t colorB, uint32_t holdB, int32_t loops)
{
    // Holds of 300 and 200 put the keys at 0, 300, 300 and 500, so the colour switches to B at
    // exactly 300 without a fade.
    const Step steps[] = {{0, colorA}, {holdA, colorA}, {0, colorB}, {holdB, colorB}};
    SetKeys(steps, 4, loops);
}

void OverlayColor::Pulse(uint32_t colorA, uint32_t fadeTime, uint32_t colorB, uint32_t returnTime,
                         int32_t loops)
{
    // Starting and ending on B lets cycles join without a jump.
    const Step steps[] = {{0, colorB}, {fadeTime, colorA}, {returnTime, colorB}};
    SetKeys(steps, 3, loops);
}

void OverlayColor::FadeHold(uint32_t colorA, uint32_t fadeIn, uint32_t holdA, uint32_t colorB,
                            uint32_t fadeOut, uint32_t holdB, int32_t loops)
{
    // Neighbouring keys of equal colour make the holds: times of 200, 300, 200 and 300 give keys
    // at 0, 200, 500, 700 and 1000.
    const Step steps[] = {{0, colorB}, {fadeIn, colorA}, {holdA, colorA}, {fadeOut, colorB}, {holdB, colorB}};
    SetKeys(steps, 5, loops);
}

void OverlayColor::CopyFrom(const OverlayColor& other)
{
    if (this == &other)
        return;
    m_color = other.m_color;
    // The copy gets its own animation with the same start time, so both run in step but can be
    // changed separately.
    if (other.m_animation)
        m_animation = std::make_unique<OverlayColorAnimation>(*other.m_animation);
    else
        m_animation.reset();
}
