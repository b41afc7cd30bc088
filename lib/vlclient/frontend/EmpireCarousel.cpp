// The empire logo carousel.
#include "vlclient/frontend/EmpireCarousel.h"

#include "ui/core/UIPage.h"

namespace {

// The path, one place per position: a closed loop (front, left, back, right, front) through the design's
// places at every tenth position and at 59 and 118, with straight runs between them. Width equals height.
constexpr EmpireCarousel::Place kPath[EmpireCarousel::kPathLength] = {
    {171, 175, 288, 288}, {168, 175, 287, 287}, {165, 175, 287, 287}, {162, 175, 286, 286}, // 0
    {159, 175, 286, 286}, {156, 176, 285, 285}, {153, 176, 284, 284}, {150, 176, 284, 284}, // 4
    {147, 176, 283, 283}, {144, 176, 283, 283}, {141, 176, 282, 282}, {133, 174, 281, 281}, // 8
    {125, 172, 279, 279}, {118, 170, 278, 278}, {110, 168, 276, 276}, {102, 167, 275, 275}, // 12
    {94, 165, 274, 274},  {86, 163, 272, 272},  {79, 161, 271, 271},  {71, 159, 269, 269},  // 16
    {63, 157, 268, 268},  {59, 148, 266, 266},  {55, 140, 263, 263},  {50, 131, 261, 261},  // 20
    {46, 122, 258, 258},  {42, 114, 256, 256},  {38, 105, 253, 253},  {34, 96, 251, 251},   // 24
    {29, 87, 248, 248},   {25, 79, 246, 246},   {21, 70, 243, 243},   {24, 68, 241, 241},   // 28
    {28, 65, 238, 238},   {31, 63, 236, 236},   {35, 61, 233, 233},   {38, 59, 231, 231},   // 32
    {41, 56, 228, 228},   {45, 54, 226, 226},   {48, 52, 223, 223},   {52, 49, 221, 221},   // 36
    {55, 47, 218, 218},   {58, 46, 217, 217},   {60, 45, 215, 215},   {63, 45, 214, 214},   // 40
    {65, 44, 212, 212},   {68, 43, 211, 211},   {70, 42, 209, 209},   {73, 41, 208, 208},   // 44
    {75, 41, 206, 206},   {78, 40, 205, 205},   {80, 39, 203, 203},   {81, 39, 203, 203},   // 48
    {81, 39, 202, 202},   {82, 38, 202, 202},   {83, 38, 202, 202},   {83, 38, 201, 201},   // 52
    {84, 38, 201, 201},   {85, 37, 201, 201},   {85, 37, 200, 200},   {86, 37, 200, 200},   // 56
    {89, 36, 199, 199},   {93, 35, 199, 199},   {96, 34, 198, 198},   {100, 33, 198, 198},  // 60
    {103, 32, 197, 197},  {107, 30, 197, 197},  {110, 29, 196, 196},  {114, 28, 195, 195},  // 64
    {117, 27, 195, 195},  {121, 26, 194, 194},  {124, 25, 194, 194},  {128, 24, 193, 193},  // 68
    {131, 23, 193, 193},  {135, 22, 192, 192},  {138, 21, 191, 191},  {142, 19, 191, 191},  // 72
    {145, 18, 190, 190},  {149, 17, 190, 190},  {152, 16, 189, 189},  {156, 15, 189, 189},  // 76
    {159, 14, 188, 188},  {167, 14, 188, 188},  {176, 13, 187, 187},  {184, 13, 187, 187},  // 80
    {192, 12, 186, 186},  {201, 12, 186, 186},  {209, 12, 185, 185},  {217, 11, 185, 185},  // 84
    {225, 11, 184, 184},  {234, 10, 184, 184},  {242, 10, 183, 183},  {249, 11, 184, 184},  // 88
    {255, 12, 185, 185},  {262, 13, 186, 186},  {268, 14, 187, 187},  {275, 15, 188, 188},  // 92
    {281, 15, 189, 189},  {288, 16, 190, 190},  {294, 17, 191, 191},  {301, 18, 192, 192},  // 96
    {307, 19, 193, 193},  {309, 20, 193, 193},  {311, 21, 194, 194},  {314, 22, 194, 194},  // 100
    {316, 23, 195, 195},  {318, 24, 195, 195},  {320, 25, 195, 195},  {322, 26, 196, 196},  // 104
    {324, 27, 196, 196},  {327, 28, 197, 197},  {329, 29, 197, 197},  {331, 30, 197, 197},  // 108
    {333, 31, 198, 198},  {335, 32, 198, 198},  {337, 33, 198, 198},  {340, 34, 199, 199},  // 112
    {342, 35, 199, 199},  {344, 36, 200, 200},  {346, 37, 200, 200},  {347, 37, 201, 201},  // 116
    {347, 38, 202, 202},  {348, 38, 203, 203},  {348, 39, 203, 203},  {349, 39, 204, 204},  // 120
    {349, 40, 205, 205},  {350, 40, 206, 206},  {350, 40, 207, 207},  {351, 41, 208, 208},  // 124
    {351, 41, 208, 208},  {352, 42, 209, 209},  {352, 42, 210, 210},  {353, 43, 212, 212},  // 128
    {354, 45, 214, 214},  {355, 46, 216, 216},  {356, 47, 218, 218},  {358, 49, 221, 221},  // 132
    {359, 50, 223, 223},  {360, 51, 225, 225},  {361, 52, 227, 227},  {362, 54, 229, 229},  // 136
    {363, 55, 231, 231},  {361, 62, 234, 234},  {360, 69, 237, 237},  {358, 76, 239, 239},  // 140
    {356, 83, 242, 242},  {355, 90, 245, 245},  {353, 96, 248, 248},  {351, 103, 251, 251}, // 144
    {349, 110, 253, 253}, {348, 117, 256, 256}, {346, 124, 259, 259}, {336, 129, 261, 261}, // 148
    {326, 134, 263, 263}, {316, 138, 264, 264}, {306, 143, 266, 266}, {296, 148, 268, 268}, // 152
    {285, 153, 270, 270}, {275, 158, 272, 272}, {265, 162, 273, 273}, {255, 167, 275, 275}, // 156
    {245, 172, 277, 277}, {239, 172, 278, 278}, {233, 173, 279, 279}, {226, 173, 280, 280}, // 160
    {220, 174, 281, 281}, {214, 174, 282, 282}, {208, 174, 282, 282}, {202, 175, 283, 283}, // 164
    {195, 175, 284, 284}, {189, 176, 285, 285}, {183, 176, 286, 286}, {181, 176, 286, 286}, // 168
    {179, 176, 287, 287}, {177, 176, 287, 287}, {175, 175, 287, 287}, {173, 175, 288, 288}, // 172
    {171, 175, 288, 288},                                                                   // 176
};

// The logo whose position decides when a turn is over. All three move by the same step, so
// watching one is enough.
constexpr int32_t kTR = 0;

// Brings a position into 0..176. The remainder of a negative number is negative in C++, so -1
// stays -1 and needs the added length to become 176, while 177 becomes 0.
int32_t Wrap(int32_t position)
{
    position %= EmpireCarousel::kPathLength;
    return position < 0 ? position + EmpireCarousel::kPathLength : position;
}

} // namespace

const EmpireCarousel::Place& EmpireCarousel::PathAt(int32_t position)
{
    return kPath[Wrap(position)];
}

// The argument order fixes the empire index, 0 to 2, that the positions and the other methods use.
// Nothing moves here; the pages are placed by the next Step.
void EmpireCarousel::SetLogoPages(UIPage* tr, UIPage* nc, UIPage* vs)
{
    m_pages[0] = tr;
    m_pages[1] = nc;
    m_pages[2] = vs;
}

// Wrapping here and in Step keeps the stored positions valid as direct indices into the path.
// Clearing the direction abandons a turn in progress without reporting its end, so a caller
// waiting for that end has to reset its own state.
void EmpireCarousel::SetPositions(int32_t tr, int32_t nc, int32_t vs)
{
    m_position[0] = Wrap(tr);
    m_position[1] = Wrap(nc);
    m_position[2] = Wrap(vs);
    m_direction = 0;
}

// The branches sort three numbers, and the arguments of SetPositions are the places of empires 0,
// 1 and 2 in that order. With 30, 50 and 20 the third branch applies (20 < 30 <= 50): the first
// logo goes to 59, the second to 118 and the third to the front.
void EmpireCarousel::ArrangeByPopulation(int32_t t, int32_t n, int32_t v)
{
    if (t > n && t > v) {
        if (v <= n)
            SetPositions(kBackRight, kBackLeft, kFront);
        else
            SetPositions(kBackRight, kFront, kBackLeft);
    } else if (n < t && t <= v) {
        SetPositions(kBackLeft, kFront, kBackRight);
    } else if (v < t && t <= n) {
        SetPositions(kBackLeft, kBackRight, kFront);
    } else if (v <= n) {
        // From here on t is no larger than either of the others, so the first logo is in front.
        // With three equal values this branch is taken, which puts the second logo at 118 and the
        // third at 59.
        SetPositions(kFront, kBackRight, kBackLeft);
    } else {
        SetPositions(kFront, kBackLeft, kBackRight);
    }
}

// Needs an exact match, so a logo on its way between two stops is not found. The position is
// compared as given, without wrapping.
int32_t EmpireCarousel::EmpireAt(int32_t position) const
{
    for (int32_t e = 0; e < 3; ++e)
        if (m_position[e] == position)
            return e;
    return -1;
}

// Sets only the direction and the end position; the movement comes from later steps. Expects the
// logos to stand at 0, 59 and 118, a third of the loop apart, so that after 59 steps they have
// traded places and all stand at a stop again.
bool EmpireCarousel::StartTurnToFront(int32_t empire)
{
    if (empire < 0 || empire > 2)
        return false;
    if (m_position[empire] == kBackLeft) {
        m_direction = -1;
        // The target is where the first logo will be after 59 steps back: from 118 it is 59, and
        // from 59 it is 0.
        m_target = m_position[kTR] - kBackLeft;
        // Negative only when the first logo is in front: 0 - 59 wraps to 118, the same as -59 +
        // 177.
        if (m_target < 0)
            m_target = kBackRight;
        return true;
    }
    if (m_position[empire] == kBackRight) {
        m_direction = +1;
        // The same distance forward: 0 goes to 59, 59 to 118, and 118 to 177, which wraps to 0.
        m_target = (m_position[kTR] + kBackLeft) % kPathLength;
        return true;
    }
    return false;
}

// Also serves to place the pages while the carousel stands: the direction is then 0, the positions
// stay as they are and the result is false.
bool EmpireCarousel::Step()
{
    for (int32_t& position : m_position)
        position = Wrap(position + m_direction);
    PlacePages();
    // Tested after moving and placing, so the pages already show the final position when the end
    // is reported. The direction check keeps an old target from matching while the carousel
    // stands.
    if (m_direction != 0 && m_position[kTR] == m_target) {
        m_direction = 0;
        return true;
    }
    return false;
}

void EmpireCarousel::PlacePages()
{
    for (int32_t e = 0; e < 3; ++e) {
        if (m_pages[e] == nullptr)
            continue;
        // Indexes the table without wrapping, relying on the positions having been wrapped when
        // they were stored.
        const Place& place = kPath[m_position[e]];
        m_pages[e]->SetSize({place.width, place.height});
        m_pages[e]->SetLocation({place.x, place.y});
    }
}

bool EmpireCarousel::Tick(uint32_t nowMs)
{
    bool ended = false;
    m_clock.Advance(nowMs, [this, &ended] {
        // The direction is checked again for each tick, because a turn can end partway through a
        // batch. If three ticks are owed and the second ends the turn, the third does nothing and
        // the end is still reported.
        if (m_direction != 0 && Step())
            ended = true;
    });
    return ended;
}
