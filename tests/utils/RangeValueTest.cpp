// Range values: the text parser, flags and formatting, and draws from the uniform generator and from the
// value's own seed.
#include "utils/RangeValue.h"

#include "platform/sys/Rand.h"
#include "utils/RandomFloat01.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A missing bound is an ordinary large number and not infinity: the formatting test below shows it
// as 10000000000.000, negative for the minimum.
constexpr float kNoMin = RangeValue::kNoMinimum;
constexpr float kNoMax = RangeValue::kNoMaximum;

// Drops the result of Parse() on purpose: text that does not parse still gives a usable value, and
// the seed test relies on that.
RangeValue Parsed(const char* text)
{
    RangeValue value;
    value.Parse(text);
    return value;
}

} // namespace

TEST(RandomFloat01, StartsFromStateZeroAndResets)
{
    // The generator's state is shared by the whole process, so each test that expects certain
    // numbers has to reset it first.
    ResetRandom();
    const int outputs[] = {38, 7719, 21238};
    // The floats are compared exactly, so the expected value is computed by multiplying with the
    // reciprocal; another order of operations could round differently.
    for (const int output : outputs)
        EXPECT_EQ(RandomFloat01(), static_cast<float>(output) * (1.0f / 32767.0f));
    ResetRandom();
    EXPECT_EQ(RandomFloat01(), 38.0f / 32767.0f);
}

TEST(RangeValue, ParseRangeTextTable)
{
    struct Case {
        const char* text;
        int result;
        float base, spread, minimum, maximum;
        bool uniform;
        size_t end; // characters taken
    };
    // The result is 0 for no number, 1 for a base, 2 with a spread and 4 with a complete range. A
    // range is written <min:max> or [min,max]. An incomplete one gives 2 and the end goes back to
    // just after the spread, so "10:2<5" takes 4 characters although its minimum 5 is kept.
    const Case cases[] = {
        {"7", 1, 7, 0, kNoMin, kNoMax, false, 1},
        {"200:20<10:200>", 4, 200, 20, 10, 200, false, 14},
        {"!1:0.5<0.8:1.2>", 4, 1, 0.5f, 0.8f, 1.2f, true, 15},
        {"1e2:5e-1[-3,4]tail", 4, 100, 0.5f, -3, 4, false, 14},
        {"10:2<9.5:>", 4, 10, 2, 9.5f, kNoMax, false, 10},
        {"10:2[,3]", 4, 10, 2, kNoMin, 3, false, 8},
        // Incomplete ranges keep the bounds read so far, an empty one read as 0.
        {"10:2<5", 2, 10, 2, 5, kNoMax, false, 4},
        {"10:2<1:2", 2, 10, 2, 1, 2, false, 4},
        {"10:2<", 2, 10, 2, 0, kNoMax, false, 4},
        {"10:2 <1:2>", 2, 10, 2, kNoMin, kNoMax, false, 4},
        // A range needs a spread before it.
        {"10<1:2>", 1, 10, 0, kNoMin, kNoMax, false, 2},
        {"5:", 1, 5, 0, kNoMin, kNoMax, false, 1},
        {"5:x", 1, 5, 0, kNoMin, kNoMax, false, 1},
        {"abc", 0, 0, 0, kNoMin, kNoMax, false, 0},
        {"!x", 0, 0, 0, kNoMin, kNoMax, true, 1},
        {"", 0, 0, 0, kNoMin, kNoMax, false, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        // The outputs start with values that no case expects, and the flag with the opposite of
        // the right one, so an output the parser leaves unwritten fails the check, even for the
        // empty text.
        float base = -1, spread = -1, minimum = -1, maximum = -1;
        bool uniform = !c.uniform;
        EXPECT_EQ(ParseRangeText(c.text, end, base, spread, minimum, maximum, uniform), c.result) << c.text;
        EXPECT_EQ(base, c.base) << c.text;
        EXPECT_EQ(spread, c.spread) << c.text;
        EXPECT_EQ(minimum, c.minimum) << c.text;
        EXPECT_EQ(maximum, c.maximum) << c.text;
        EXPECT_EQ(uniform, c.uniform) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.end) << c.text;
    }
}

TEST(RangeValue, FlagsAndFormat)
{
    using R = RangeValue;
    // A base of 0 sets no flag, so "0:0[,4]" has just the maximum. Formatting always uses the < :
    // > form, with three decimals, and as soon as one bound is given it writes both.
    const struct {
        const char* text;
        uint32_t flags;
        const char* formatted;
    } cases[] = {
        {"3", R::kHasBase, "3.000"},
        {"0", 0, "0.000"},
        {"!1:0.5", R::kHasBase | R::kVaries | R::kUniform, "!1.000:0.500"},
        {"200:20<10:200>", R::kHasBase | R::kVaries | R::kHasMinimum | R::kHasMaximum,
         "200.000:20.000<10.000:200.000>"},
        {"10:2<9.5:>", R::kHasBase | R::kVaries | R::kHasMinimum, "10.000:2.000<9.500:10000000000.000>"},
        {"0:0[,4]", R::kHasMaximum, "0.000:0.000<-10000000000.000:4.000>"},
    };
    for (const auto& c : cases) {
        const RangeValue value = Parsed(c.text);
        EXPECT_EQ(value.Flags(), c.flags) << c.text;
        // Old content shows that Format() replaces the string and does not append to it.
        std::string text = "old text";
        value.Format(text);
        EXPECT_EQ(text, c.formatted) << c.text;
    }
}

TEST(RangeValue, ParsedValuesTakeSeedsInParseOrder)
{
    ResetSeedSequence();
    const RangeValue first = Parsed("1");
    // Text that does not parse uses up a seed as well. A default-made value does not, since
    // TakeSeed() below still gets the third number of the sequence.
    const RangeValue second = Parsed("junk");
    EXPECT_EQ(first.Seed(), 38);
    EXPECT_EQ(second.Seed(), 7719);
    RangeValue taken;
    TakeSeed(taken);
    EXPECT_EQ(taken.Seed(), 21238);
}

TEST(RangeValue, FixedValuesAlwaysGiveTheBase)
{
    RangeValue value = Parsed("7");
    const int32_t seed = value.Seed();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value.Evaluate(), 7.0f);
    // This 7 was stored by parsing and not by the draws, as the part after Reset() shows.
    EXPECT_EQ(value.GetLastValue(), 7.0f);
    EXPECT_EQ(value.Seed(), seed);

    // The last value is not touched by draws without variation.
    value.Reset();
    EXPECT_EQ(value.Evaluate(), 7.0f);
    EXPECT_EQ(value.GetLastValue(), 0.0f);
}

TEST(RangeValue, UniformDrawsComeFromTheUniformGenerator)
{
    RangeValue value = Parsed("!10:4");
    const int32_t seed = value.Seed();
    ResetRandom();
    // The spread of a uniform value is the full width around the base: "!10:4" covers 8 to 12. The
    // first output, 38, gives 10 + (0.0046 - 2), about 8.0046.
    const float expected = 10.0f + (38.0f * 4.0f * (1.0f / 32767.0f) - 4.0f * 0.5f);
    EXPECT_EQ(value.Evaluate(), expected);
    EXPECT_EQ(value.GetLastValue(), expected);
    EXPECT_EQ(RandomFloat01(), 7719.0f / 32767.0f); // one step per draw
    EXPECT_EQ(value.Seed(), seed);                  // the value's own seed is not used

    // Each starts on the far side of the range, so the first draw replaces both. The checks then
    // ask that 5000 draws stay within 8 to 12 and also come within 0.1 of both ends.
    float low = 100, high = -100;
    for (int i = 0; i < 5000; ++i) {
        const float drawn = value.Evaluate();
        low = std::min(low, drawn);
        high = std::max(high, drawn);
    }
    EXPECT_GE(low, 8.0f);
    EXPECT_LE(high, 12.0f);
    EXPECT_LT(low, 8.1f);
    EXPECT_GT(high, 11.9f);
}

TEST(RangeValue, LimitsClampDraws)
{
    // The first value is normal with deviation 2, so its bound lies a quarter of a deviation below
    // the mean and is hit often. The second is uniform over 8 to 12, and its bound of 11 cuts off
    // the top quarter.
    RangeValue atLeast = Parsed("10:2<9.5:>");
    RangeValue atMost = Parsed("!10:4[,11]");
    int clampedLow = 0, clampedHigh = 0;
    for (int i = 0; i < 2000; ++i) {
        const float low = atLeast.Evaluate();
        const float high = atMost.Evaluate();
        ASSERT_GE(low, 9.5f);
        ASSERT_LE(high, 11.0f);
        // A clamped draw is the bound itself, so the exact comparison counts them. Without these
        // counts the test would pass even if no draw ever reached a limit.
        clampedLow += low == 9.5f;
        clampedHigh += high == 11.0f;
    }
    EXPECT_GT(clampedLow, 0);
    EXPECT_GT(clampedHigh, 0);
}

TEST(RangeValue, NormalDrawsUseOnePairForTwoDraws)
{
    RangeValue value = Parsed("200:20");
    int32_t seed = 1234;
    // This form of Evaluate() draws from the caller's seed and advances it, which lets the test
    // watch how far it moves.
    const float first = value.Evaluate(seed);
    const int32_t afterFirst = seed;
    EXPECT_NE(afterFirst, 1234);
    EXPECT_TRUE(value.Flags() & RangeValue::kCachedNormal);
    const float second = value.Evaluate(seed);
    EXPECT_EQ(seed, afterFirst); // the cached deviate: the seed did not move
    EXPECT_FALSE(value.Flags() & RangeValue::kCachedNormal);
    EXPECT_EQ(value.GetLastValue(), second);
    // The cached deviate is used up, so the third draw needs a new pair and the seed moves again.
    value.Evaluate(seed);
    EXPECT_NE(seed, afterFirst);

    // The seed advanced an even number of generator steps: whole pairs.
    uint32_t state = 1234;
    int steps = 0;
    // Replays the generator from the same start until it meets the seed left by the first draw,
    // counting the steps. The limit ends the search if that state is never met, and the check
    // after the loop reports it.
    while (static_cast<int32_t>(state) != afterFirst && steps < 1000) {
        platform::NextRand(state);
        ++steps;
    }
    EXPECT_EQ(steps % 2, 0);
    EXPECT_LT(steps, 1000);

    // The same seed gives the same draws.
    RangeValue again = Parsed("200:20");
    int32_t sameSeed = 1234;
    EXPECT_EQ(again.Evaluate(sameSeed), first);
    EXPECT_EQ(again.Evaluate(sameSeed), second);
}

TEST(RangeValue, NormalDrawsHaveTheGivenMeanAndDeviation)
{
    RangeValue value = Parsed("200:20");
    double sum = 0, squares = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const double drawn = value.Evaluate();
        sum += drawn;
        squares += drawn * drawn;
    }
    const double mean = sum / count;
    // The deviation is the root of the mean square minus the squared mean. With 20000 draws the
    // mean has a standard error of about 0.14 and the deviation one of about 0.1, so the tolerance
    // of 0.5 leaves room for chance.
    const double deviation = std::sqrt(squares / count - mean * mean);
    EXPECT_NEAR(mean, 200.0, 0.5);
    EXPECT_NEAR(deviation, 20.0, 0.5);
}

TEST(RangeValue, ResetClearsSeedLastValueAndCachedDeviate)
{
    RangeValue value = Parsed("5:1");
    value.Evaluate();
    // One draw leaves the second deviate of its pair cached. Checking this first makes sure that
    // Reset() has something to clear; a deviate left behind would carry the old seed into the next
    // draw.
    ASSERT_TRUE(value.Flags() & RangeValue::kCachedNormal);
    value.Reset();
    EXPECT_EQ(value.Seed(), 0);
    EXPECT_EQ(value.GetLastValue(), 0.0f);
    EXPECT_FALSE(value.Flags() & RangeValue::kCachedNormal);
    // The parsed setting survives; only the state of the draws is cleared.
    EXPECT_EQ(value.Base(), 5.0f);
}
