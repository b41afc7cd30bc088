// The empire carousel's path and its step clock.
#include "vlclient/frontend/EmpireCarousel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the closed path of 177 places on which the empires stand and the clock that moves them
// along it. The first test compares chosen places with the design, then walks the whole loop, its
// joint included. The second runs one turn at four frame lengths, starting just before the 32-bit
// millisecond clock wraps, and expects it to last equally long to within about a frame.
TEST(EmpireCarousel, ThePathPassesTheDesignedPlacesKeepsToItsRangesAndCloses)
{
    struct Row {
        int32_t position, x, y, size;
    } rows[] = {{0, 171, 175, 288},  {10, 141, 176, 282},  {20, 63, 157, 268},   {30, 21, 70, 243},
                {40, 55, 47, 218},   {50, 80, 39, 203},    {59, 86, 37, 200},    {80, 159, 14, 188},
                {90, 242, 10, 183},  {100, 307, 19, 193},  {118, 346, 37, 200},  {130, 352, 42, 210},
                {140, 363, 55, 231}, {150, 346, 124, 259}, {160, 245, 172, 277}, {170, 183, 176, 286},
                {176, 171, 175, 288}};
    for (const Row& r : rows) {
        const EmpireCarousel::Place& place = EmpireCarousel::PathAt(r.position);
        EXPECT_EQ(place.x, r.x) << r.position;
        EXPECT_EQ(place.y, r.y) << r.position;
        EXPECT_EQ(place.width, r.size) << r.position;
        EXPECT_EQ(place.height, r.size) << r.position;
    }
    for (int32_t p = 0; p < EmpireCarousel::kPathLength; ++p) {
        const EmpireCarousel::Place& place = EmpireCarousel::PathAt(p);
        EXPECT_EQ(place.width, place.height) << p;
        EXPECT_TRUE(place.x >= 15 && place.x <= 365 && place.y >= 10 && place.y <= 177) << p;
        EXPECT_TRUE(place.width >= 180 && place.width <= 288) << p;
        // A loop without jumps: the next place (the first after the last) is near; the widest design gap
        // moves about 18 pixels a step.
        const EmpireCarousel::Place& next = EmpireCarousel::PathAt(p + 1);
        EXPECT_LE(
            std::abs(next.x - place.x) + std::abs(next.y - place.y) + std::abs(next.width - place.width), 20)
            << p;
    }
    // Positions wrap in both directions. Addresses are compared, not values, so PathAt has to
    // return a reference to the very same entry: 177 leads to entry 0 and -1 to entry 176.
    EXPECT_EQ(&EmpireCarousel::PathAt(EmpireCarousel::kPathLength), &EmpireCarousel::PathAt(0));
    EXPECT_EQ(&EmpireCarousel::PathAt(-1), &EmpireCarousel::PathAt(176));
}

TEST(EmpireCarousel, ATurnTakesTheSameTimeAtAnyFrameRateAcrossAWrappingClock)
{
    // 59 steps of 16 ms; the last frame may come up to a frame late.
    constexpr uint32_t kTurnMs = 59 * 16;
    for (const uint32_t frameMs : {200u, 100u, 33u, 17u}) {
        EmpireCarousel carousel;
        // The empires stand a third of the loop apart, 177 / 3 = 59. Bringing empire 2 to the
        // front moves it from 118 by 59 to 177, which is position 0 again.
        carousel.SetPositions(0, 59, 118);
        EXPECT_FALSE(carousel.StartTurnToFront(0)) << "in front already";
        carousel.RestartClock();
        uint32_t now = 0xFFFFFFF0u;
        EXPECT_FALSE(carousel.Tick(now)); // records the time only
        ASSERT_TRUE(carousel.StartTurnToFront(2));
        EXPECT_EQ(carousel.GetDirection(), +1);
        uint32_t elapsed = 0;
        bool ended = false;
        // The limit of ten turn lengths keeps a turn that never ends from hanging the test.
        while (!ended && elapsed < 10 * kTurnMs) {
            now += frameMs; // wraps in the first frames
            elapsed += frameMs;
            ended = carousel.Tick(now);
        }
        EXPECT_TRUE(ended) << frameMs << " ms frames";
        EXPECT_GE(elapsed, kTurnMs) << frameMs << " ms frames";
        // With 200 ms frames the turn of 944 ms can end at 1000 at the earliest; up to 944 + 16 +
        // 200 = 1160 is allowed.
        EXPECT_LE(elapsed, kTurnMs + 16 + frameMs) << frameMs << " ms frames";
        EXPECT_EQ(carousel.GetPosition(0), 59);
        EXPECT_EQ(carousel.GetPosition(1), 118);
        EXPECT_EQ(carousel.GetPosition(2), 0);
        EXPECT_EQ(carousel.EmpireAt(0), 2);
        EXPECT_EQ(carousel.EmpireAt(7), -1);
        EXPECT_FALSE(carousel.IsTurning());
    }
}

} // namespace
