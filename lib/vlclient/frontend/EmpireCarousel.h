// The turning carousel of the three empire logos on the empire pages: each logo's place on a closed path,
// the order by population, and turns of a third of the loop that bring a chosen logo to the front.
#pragma once

#include "vlclient/frontend/PageTickClock.h"

#include <cstdint>

class UIPage;

class EmpireCarousel {
public:
    // The path has this many places; 0 is the front, 59 the back left and 118 the back right.
    static constexpr int32_t kPathLength = 177;
    static constexpr int32_t kFront = 0;
    static constexpr int32_t kBackLeft = 59;
    static constexpr int32_t kBackRight = 118;

    // A logo page's location (relative to its parent) and size at a place of the path.
    struct Place {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };
    // The place of a position (wrapped onto the path).
    static const Place& PathAt(int32_t position);

    // The logo pages of TR, NC and VS (any may be null); the carousel moves and sizes them.
    void SetLogoPages(UIPage* tr, UIPage* nc, UIPage* vs);

    // Puts the smallest population in front, the middle one at 59 and the largest at 118 (ties as the
    // empire pages order them); the carousel stands.
    void ArrangeByPopulation(int32_t tr, int32_t nc, int32_t vs);
    void SetPositions(int32_t tr, int32_t nc, int32_t vs);
    int32_t GetPosition(int32_t empire) const { return m_position[empire]; }
    // The empire whose logo stands at the position, or -1.
    int32_t EmpireAt(int32_t position) const;

    // Starts the turn that brings the empire's logo to the front: backward from 59, forward from 118. False,
    // starting nothing, for a logo elsewhere (one in front needs no turn).
    bool StartTurnToFront(int32_t empire);
    bool IsTurning() const { return m_direction != 0; }
    int32_t GetDirection() const { return m_direction; }

    // One step of a turn (none while the carousel stands), then every logo page placed. True when this step
    // ended the turn.
    bool Step();

    // The step timing: the next Tick only records the time.
    void RestartClock() { m_clock.Restart(); }
    // While turning, a step for every 16 ms tick owed since the last (see PageTickClock), so that a turn
    // takes the same time at any frame rate; standing, the ticks only keep the time. True when a step ended
    // the turn.
    bool Tick(uint32_t nowMs);

private:
    void PlacePages();

    UIPage* m_pages[3] = {};
    int32_t m_position[3] = {kFront, kBackLeft, kBackRight};
    int32_t m_target = 0;
    int32_t m_direction = 0;
    PageTickClock m_clock;
};
