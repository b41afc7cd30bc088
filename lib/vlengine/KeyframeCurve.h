// A small keyed curve of floats over time (hundredths of a second), linear or Kochanek-Bartels per segment.
#pragma once

#include <cstdint>
#include <memory>

struct CurveKey {
    int32_t time = -1;  // hundredths of a second; -1 marks an empty slot
    uint8_t linear = 0; // the segment that ends at this key is linear
    float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
    float value = 0.0f;
};

class KeyframeCurve {
public:
    // Frees any keys and allocates n empty ones; false when the allocation fails.
    bool Allocate(int32_t n);
    // Fills the first empty slot. False without slots, when none is empty, or when time is below the time of
    // the key before that slot; on success the last key time becomes time.
    bool AddKey(int32_t time, float value, bool linear, float tension, float continuity, float bias);
    // The curve at x hundredths of a second, clamped to the first and last keys' times.
    float Evaluate(float x) const;

    int32_t GetCount() const { return m_count; }
    // Slot i, which callers may edit in place (0 <= i < count).
    CurveKey& Key(int32_t i) { return m_keys[i]; }
    const CurveKey& Key(int32_t i) const { return m_keys[i]; }
    float GetLastKeyTime() const { return m_lastKeyTime; }

private:
    std::unique_ptr<CurveKey[]> m_keys;
    int32_t m_count = 0;
    float m_lastKeyTime = 0.0f;
};
