// A float given as a base with a random variation and optional limits, read from texts such as
// "200:20<10:200>", and the parser of that text form.
#pragma once

#include <cstdint>
#include <string>

class RangeValue {
public:
    // Flag bits.
    enum : uint32_t {
        kHasBase = 1,       // base is not 0
        kVaries = 2,        // spread is not 0, so draws vary
        kHasMinimum = 4,    // a minimum is set
        kHasMaximum = 8,    // a maximum is set
        kUniform = 16,      // uniform variation (else normal)
        kCachedNormal = 32, // the second deviate of the last pair is waiting
    };

    // The values the limits hold when they are not set.
    static constexpr float kNoMinimum = -1e10f;
    static constexpr float kNoMaximum = 1e10f;

    RangeValue() = default;

    // Last value 0, seed 0, no cached deviate.
    void Reset();

    // Fills the value from its text form; the seed is the next of the process-wide seed sequence.
    void Parse(const char* text);

    // Draws a value with the value's own seed, or with a seed variable of the caller. Without variation the
    // base is returned and the last value is left as it is.
    float Evaluate();
    float Evaluate(int32_t& seed);

    // One standard normal deviate by the polar method; the pair's second deviate is kept for the next call.
    float NextNormal(int32_t& seed);

    float GetLastValue() const { return m_lastValue; }

    // Writes the text form with three decimals, replacing the text.
    void Format(std::string& text) const;

    int32_t Seed() const { return m_seed; }
    void SetSeed(int32_t seed) { m_seed = seed; }
    uint32_t Flags() const { return m_flags; }
    float Base() const { return m_base; }
    float Spread() const { return m_spread; }
    float Minimum() const { return m_minimum; }
    float Maximum() const { return m_maximum; }

private:
    int32_t m_seed = 0;
    uint32_t m_flags = 0;
    float m_base = 0;
    float m_spread = 0;
    float m_minimum = kNoMinimum;
    float m_maximum = kNoMaximum;
    float m_lastValue = 0;
    float m_normal[2] = {0, 0}; // the last pair of normal deviates; the second is the cached one
};

// Reads the text form: an optional "!" (uniform), the base, optionally ":" and the spread, then optionally
// "<" or "[", the minimum, ":" or ",", the maximum, ">" or "]". Returns 0 when no base could be read, 1 for
// a base alone (or a ":" without a spread), 2 with a spread and no complete range, 4 with a complete range.
// end is set to the first character not taken. The limits left unset hold kNoMinimum and kNoMaximum.
int ParseRangeText(const char* text, const char*& end, float& base, float& spread, float& minimum,
                   float& maximum, bool& uniform);

// Stores the next output of the process-wide seed sequence in the value's seed.
void TakeSeed(RangeValue& value);

// Starts the seed sequence again from its initial state, as at process start (for tools and tests).
void ResetSeedSequence();
