// Key slots and the evaluation of linear and Hermite segments.
#include "vlengine/KeyframeCurve.h"

#include <algorithm>
#include <new>

// Holds keys in a fixed number of slots and interpolates between them. Allocate comes first, then
// AddKey fills the slots in time order, and Evaluate finds the segment around x and blends its two
// keys. AddKey also records the last key time, by which Evaluate recognises the end of the curve.
bool KeyframeCurve::Allocate(int32_t n)
{
    m_keys.reset();
    m_count = 0;
    if (n < 0)
        return false;
    m_keys.reset(new (std::nothrow) CurveKey[size_t(n)]);
    if (!m_keys)
        return false;
    m_count = n;
    return true;
}

bool KeyframeCurve::AddKey(int32_t time, float value, bool linear, float tension, float continuity,
                           float bias)
{
    if (m_count <= 0)
        return false;
    int32_t slot = 0;
    while (slot < m_count && m_keys[slot].time != -1)
        ++slot;
    if (slot == m_count)
        return false;
    // Equal times are accepted; Evaluate relies on this order to find its segment.
    if (slot > 0 && time < m_keys[slot - 1].time)
        return false;
    CurveKey& key = m_keys[slot];
    key.time = time;
    key.value = value;
    key.linear = linear ? 1 : 0;
    key.tension = tension;
    key.continuity = continuity;
    key.bias = bias;
    m_lastKeyTime = float(time);
    return true;
}

float KeyframeCurve::Evaluate(float x) const
{
    if (m_count <= 0)
        return 0.0f;
    if (m_count == 1)
        return m_keys[0].value;
    const int32_t last = m_count - 1;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    x = std::clamp(x, float(m_keys[0].time), std::max(float(m_keys[0].time), float(m_keys[last].time)));
    int32_t k = 0;
    // Stops at the last segment, so k + 1 is a valid slot.
    while (k + 1 < last && x > float(m_keys[k + 1].time))
        ++k;
    const CurveKey& k0 = m_keys[k];
    const CurveKey& k1 = m_keys[k + 1];
    const float t0 = float(k0.time), t1 = float(k1.time);
    const float y0 = k0.value, y1 = k1.value;
    if (t1 <= t0)
        return y1; // a segment of no length is already over
    // With keys at 0 and 100, x = 25 gives 0.25; a linear segment from 10 to 20 then yields 12.5.
    const float f = (x - t0) / (t1 - t0);
    if (k1.linear)
        return y0 + f * (y1 - y0);

    const float f2 = f * f, f3 = f2 * f;
    // Hermite weights: at f = 0 only h1 is 1, at f = 1 only h2, so the curve passes through both
    // keys.
    const float h1 = 2 * f3 - 3 * f2 + 1, h2 = 3 * f2 - 2 * f3, h3 = f3 - 2 * f2 + f, h4 = f3 - f2;
    const float a = (1 - k0.tension) * (1 + k0.continuity) * (1 + k0.bias);
    const float b = (1 - k0.tension) * (1 - k0.continuity) * (1 - k0.bias);
    float ts;
    // The first key is recognised by its time 0; a first key at another time has no key before it either.
    if (t0 != 0.0f && k > 0) {
        const CurveKey& kp = m_keys[k - 1];
        const float tp = float(kp.time);
        // The time ratio allows for uneven spacing: a gap of 100 before the key and 50 after it
        // scales the tangent by 1/3.
        ts = t1 != tp ? (t1 - t0) / (t1 - tp) * (a * (y0 - kp.value) + b * (y1 - y0)) : 0.0f;
    } else {
        // With tension, continuity and bias all 0, a and b are 1 and the tangent is y1 - y0.
        ts = (y1 - y0) * (a + b) / 2;
    }
    const float c = (1 - k1.tension) * (1 + k1.continuity) * (1 - k1.bias);
    const float d = (1 - k1.tension) * (1 - k1.continuity) * (1 + k1.bias);
    float td;
    if (t1 != m_lastKeyTime && k + 2 <= last) {
        const CurveKey& kn = m_keys[k + 2];
        const float tn = float(kn.time);
        td = tn != t0 ? (t1 - t0) / (tn - t0) * (c * (kn.value - y1) + d * (y1 - y0)) : 0.0f;
    } else {
        td = (y1 - y0) * (c + d) / 2;
    }
    return h1 * y0 + h2 * y1 + h3 * ts + h4 * td;
}
