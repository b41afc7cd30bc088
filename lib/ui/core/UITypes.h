// The UI library's value types: integer and float points, rectangles and colours.
#pragma once

#include <cmath>
#include <cstdint>

// Plain value types that the widgets and the value codec hand around. Each starts from a defined
// value, zero coordinates or opaque black, and compares member by member. A rectangle is kept as
// four edges and its size is worked out from them, so moving one edge alone changes the size. The
// named constants are declared inside their types and defined further down, where the type is
// complete.
struct UIPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr UIPoint() = default;
    constexpr UIPoint(int32_t px, int32_t py) : x(px), y(py) {}

    static const UIPoint zero;
    static const UIPoint one;

    float Length() const { return std::sqrt(static_cast<float>(SquaredLength())); }
    float Distance(const UIPoint& other) const { return (other - *this).Length(); }
    // Squares in 64 bits, so far-apart points cannot overflow.
    int64_t SquaredLength() const { return int64_t{x} * x + int64_t{y} * y; }

    constexpr UIPoint operator+(const UIPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr UIPoint operator-(const UIPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const UIPoint&) const = default;
};

inline const UIPoint UIPoint::zero{0, 0};
inline const UIPoint UIPoint::one{1, 1};

struct UIFloatPoint {
    float x = 0.0f;
    float y = 0.0f;

    constexpr bool operator==(const UIFloatPoint&) const = default;
};

struct UIRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Nothing is clamped or reordered: left 10 and right 4 give a width of -6, so callers that
    // need a size must keep left <= right.
    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool operator==(const UIRect&) const = default;
};

struct UIColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    // Opaque unless given, so a default colour is solid black, not transparent.
    uint8_t a = 255;

    static const UIColor white;
    static const UIColor black;
    static const UIColor red;
    static const UIColor yellow;
    static const UIColor green;
    static const UIColor cyan;
    static const UIColor blue;
    static const UIColor magenta;

    constexpr bool operator==(const UIColor&) const = default;
};

inline const UIColor UIColor::white{255, 255, 255, 255};
inline const UIColor UIColor::black{0, 0, 0, 255};
inline const UIColor UIColor::red{255, 0, 0, 255};
inline const UIColor UIColor::yellow{255, 255, 0, 255};
inline const UIColor UIColor::green{0, 255, 0, 255};
inline const UIColor UIColor::cyan{0, 255, 255, 255};
inline const UIColor UIColor::blue{0, 0, 255, 255};
inline const UIColor UIColor::magenta{255, 0, 255, 255};
