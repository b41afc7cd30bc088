// One curve of a vehicle's engine sound: a layer's volume or pitch over the engine value, two straight
// segments through (0, at minimum), (crossover, at crossover) and (1, at maximum).
#pragma once

struct EngineSoundCurve {
    float crossover = 0.25f;
    float atMin = 0.0f;
    float atCross = 0.0f;
    float atMax = 0.0f;

    // The value at the engine value x, taken by its magnitude and clamped to 0..1 (no number counts as 1).
    // Below the crossover the first segment (flat when the crossover is 0); from it on the second (flat when
    // the crossover is exactly 1).
    float Evaluate(float x) const;

    friend bool operator==(const EngineSoundCurve& a, const EngineSoundCurve& b)
    {
        return a.crossover == b.crossover && a.atMin == b.atMin && a.atCross == b.atCross &&
               a.atMax == b.atMax;
    }
};
