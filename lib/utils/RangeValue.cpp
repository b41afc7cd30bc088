// Parsing, formatting and drawing of range values, and the process-wide seed sequence.
#include "utils/RangeValue.h"

#include "platform/sys/Rand.h"
#include "utils/RandomFloat01.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns range texts into values, draws random numbers around their base and writes them back as
// text. Parse fills the fields, derives the flags from them and takes a seed from the state below.
// Evaluate then goes by the flags, so they must agree with the fields.
uint32_t g_seedState = 0;

// Reads a number with the standard conversion; false (and end unchanged) when none can be read.
bool ReadNumber(const char* text, const char*& end, float& value)
{
    char* stop = nullptr;
    const double number = std::strtod(text, &stop);
    if (stop == text)
        return false;
    value = static_cast<float>(number);
    end = stop;
    return true;
}

} // namespace

int ParseRangeText(const char* text, const char*& end, float& base, float& spread, float& minimum,
                   float& maximum, bool& uniform)
{
    minimum = RangeValue::kNoMinimum;
    maximum = RangeValue::kNoMaximum;
    uniform = false;
    const char* p = text != nullptr ? text : "";
    if (*p == '!') {
        uniform = true;
        ++p;
    }

    const char* afterBase = p;
    if (!ReadNumber(p, afterBase, base)) {
        base = 0;
        spread = 0;
        end = p;
        return 0;
    }
    spread = 0;
    if (*afterBase != ':') {
        end = afterBase;
        return 1;
    }
    const char* afterSpread = afterBase + 1;
    if (!ReadNumber(afterBase + 1, afterSpread, spread)) {
        end = afterBase;
        return 1;
    }
    end = afterSpread;
    if (*afterSpread != '[' && *afterSpread != '<')
        return 2;

    // A range: each bound is stored as soon as it is read, so an incomplete range keeps what it read.
    const char* q = afterSpread + 1;
    // A failed read leaves q in place, so an omitted bound as in "5:2<,9>" still reaches the
    // separator test.
    const bool hasMinimum = ReadNumber(q, q, minimum);
    if (!hasMinimum)
        minimum = 0;
    if (*q != ',' && *q != ':')
        return 2;
    ++q;
    const bool hasMaximum = ReadNumber(q, q, maximum);
    if (!hasMaximum)
        maximum = 0;
    if (*q != ']' && *q != '>')
        return 2;
    // In a closed range an omitted bound means no limit: "5:2<,9>" ends with kNoMinimum and 9.
    if (!hasMinimum)
        minimum = RangeValue::kNoMinimum;
    if (!hasMaximum)
        maximum = RangeValue::kNoMaximum;
    end = q + 1;
    return 4;
}

void TakeSeed(RangeValue& value)
{
    value.SetSeed(platform::NextRand(g_seedState));
}

void ResetSeedSequence()
{
    g_seedState = 0;
}

void RangeValue::Reset()
{
    m_lastValue = 0;
    m_seed = 0;
    // Otherwise NextNormal would first return a deviate drawn from the earlier seed.
    m_flags &= ~kCachedNormal;
}

void RangeValue::Parse(const char* text)
{
    m_flags = 0;
    const char* end = nullptr;
    bool uniform = false;
    ParseRangeText(text, end, m_base, m_spread, m_minimum, m_maximum, uniform);
    if (m_base != 0)
        m_flags |= kHasBase;
    if (m_spread != 0)
        m_flags |= kVaries;
    // Exact comparison works because the parser stores these same constants for an absent limit.
    if (m_minimum != kNoMinimum)
        m_flags |= kHasMinimum;
    if (m_maximum != kNoMaximum)
        m_flags |= kHasMaximum;
    if (uniform)
        m_flags |= kUniform;
    m_lastValue = m_base;
    // Each call advances the shared sequence, even for null text, so parsing order decides which
    // seed a value gets.
    TakeSeed(*this);
}

float RangeValue::Evaluate()
{
    return Evaluate(m_seed);
}

float RangeValue::Evaluate(int32_t& seed)
{
    if (!(m_flags & kVaries))
        return m_base;
    float variation;
    if (m_flags & kUniform) {
        // Uniform draws take the process-wide uniform generator, not the seed.
        const float output = static_cast<float>(NextUniformOutput());
        // Here the spread is the full width: 20 turns outputs 0 to 32767 into -10 to 10.
        variation = output * m_spread * (1.0f / 32767.0f) - m_spread * 0.5f;
    } else {
        variation = NextNormal(seed) * m_spread;
    }
    float result = m_base + variation;
    // The maximum is applied last, so it wins when the limits are reversed.
    if ((m_flags & kHasMinimum) && result < m_minimum)
        result = m_minimum;
    if ((m_flags & kHasMaximum) && result > m_maximum)
        result = m_maximum;
    m_lastValue = result;
    return result;
}

float RangeValue::NextNormal(int32_t& seed)
{
    // The cached deviate is returned whichever seed is passed, and that seed does not advance.
    if (m_flags & kCachedNormal) {
        m_flags &= ~kCachedNormal;
        return m_normal[1];
    }
    uint32_t state = static_cast<uint32_t>(seed);
    float u, v, s;
    do {
        u = static_cast<float>(platform::NextRand(state)) * (2.0f / 32767.0f) - 1.0f;
        v = static_cast<float>(platform::NextRand(state)) * (2.0f / 32767.0f) - 1.0f;
        // Pairs outside the unit circle are redrawn, and so is 0, which would break the logarithm
        // and division below.
        s = u * u + v * v;
    } while (s >= 1.0f || s == 0.0f);
    seed = static_cast<int32_t>(state);
    // For s = 0.5 the factor is about 1.665, applied to both u and v.
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    m_normal[0] = u * f;
    m_normal[1] = v * f;
    m_flags |= kCachedNormal;
    return m_normal[0];
}

void RangeValue::Format(std::string& text) const
{
    const char* prefix = (m_flags & kUniform) ? "!" : "";
    char buffer[256];
    int length;
    // One limit is enough to write the whole range; an unset one prints as its constant, which
    // parses back as unset.
    if (!(m_flags & (kVaries | kHasMinimum | kHasMaximum)))
        length = std::snprintf(buffer, sizeof(buffer), "%s%0.3f", prefix, m_base);
    else if (m_flags & (kHasMinimum | kHasMaximum))
        length = std::snprintf(buffer, sizeof(buffer), "%s%0.3f:%0.3f<%0.3f:%0.3f>", prefix, m_base, m_spread,
                               m_minimum, m_maximum);
    else
        length = std::snprintf(buffer, sizeof(buffer), "%s%0.3f:%0.3f", prefix, m_base, m_spread);
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
    // failure.
    text.assign(buffer, length < 0 ? 0 : std::min<size_t>(length, sizeof(buffer) - 1));
}
