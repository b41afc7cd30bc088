// The colour of an overlay item: a constant ARGB value or a timed animation through coloured keys.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The four channels of two ARGB colours multiplied one by one: a x b / 255, the fraction dropped.
uint32_t MultiplyColors(uint32_t a, uint32_t b);

// Keys at cumulative times in milliseconds of the game clock; the colour runs from the previous key's colour
// (at the start of a cycle, the colour that ended the cycle before) to each key's colour.
struct OverlayColorAnimation {
    struct Key {
        uint32_t time;
        uint32_t color;
    };

    std::vector<Key> keys;
    uint32_t startTime = 0;
    uint32_t period = 0;
    // Milliseconds after startTime at which the animation ends; -1 for endless.
    int32_t endOffset = 0;
    uint32_t finalColor = 0xFFFFFFFF;
    // Cycles to run; 0 is endless.
    int32_t loops = 1;

    // Whether it has ended at that time.
    bool HasEnded(uint32_t now) const;
    // The colour at that time while running.
    uint32_t ColorAt(uint32_t now) const;
};

// A colour of an overlay item, read at the current time of the game clock (Timer). An animation drops
// itself when it has ended, leaving its last key's colour.
class OverlayColor {
public:
    // A key of a new animation: how long after the key before it this colour is reached.
    struct Step {
        uint32_t duration;
        uint32_t color;
    };

    OverlayColor() = default;
    explicit OverlayColor(uint32_t color) : m_color(color) {}
    virtual ~OverlayColor() = default;
    OverlayColor(const OverlayColor& other) { CopyFrom(other); }
    OverlayColor& operator=(const OverlayColor& other)
    {
        CopyFrom(other);
        return *this;
    }

    // A constant colour; an animation is dropped.
    void Set(uint32_t color);
    // The colour now.
    uint32_t Get();
    // Starts an animation through the steps; nothing for no steps. The same steps again only realign the
    // loops, so that restarting an animation every frame keeps it running.
    void SetKeys(const Step* steps, int32_t count, int32_t loops);
    // Runs the animation for that many cycles from the cycle now in progress; 0 is endless.
    void SetLoops(int32_t loops);
    // The animation as if it had started that many milliseconds ago.
    void SetPhase(uint32_t elapsed);
    // True without an animation.
    bool HasEnded();
    // A for holdA ms, then B for holdB ms.
    void Blink(uint32_t colorA, uint32_t holdA, uint32_t colorB, uint32_t holdB, int32_t loops);
    // From B to A over fadeTime, and back to B over returnTime.
    void Pulse(uint32_t colorA, uint32_t fadeTime, uint32_t colorB, uint32_t returnTime, int32_t loops);
    // From B to A over fadeIn, A for holdA, back to B over fadeOut, B for holdB.
    void FadeHold(uint32_t colorA, uint32_t fadeIn, uint32_t holdA, uint32_t colorB, uint32_t fadeOut,
                  uint32_t holdB, int32_t loops);
    // The other's colour and animation.
    void CopyFrom(const OverlayColor& other);

    // The stored value, without evaluating an animation.
    uint32_t GetStoredColor() const { return m_color; }
    const OverlayColorAnimation* GetAnimation() const { return m_animation.get(); }

private:
    // Drops an ended animation, leaving its final colour.
    void DropEnded(uint32_t now);

    uint32_t m_color = 0xFFFFFFFF;
    std::unique_ptr<OverlayColorAnimation> m_animation;
};
