// The edits the game lays over the time of day's light: per property, keep, blend, scale or replace.
#pragma once

#include <cstdint>

// Modes of a property: kKeep leaves the light's value, kBlend moves it toward the modifier's value by the
// weight, kScale multiplies it by the modifier's value, kReplace takes the modifier's value. Other modes
// keep.
struct LightModifier {
    enum Mode : int32_t { kKeep = 0, kBlend = 1, kScale = 2, kReplace = 3 };

    struct Colour {
        float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
        int32_t mode = kKeep;
    };
    struct Value {
        float value = 0.0f;
        int32_t mode = kKeep;
    };

    float weight = 1.0f;
    Colour diffuse, specular, ambient;
    Value range, falloff, attenuation0, attenuation1, attenuation2;
    Colour fogColor; // the packed fog colour as four floats of 0..1
    Value yon, fogStart, fogEnd;

    // Weight 1, colours 1, other values 0, every mode kKeep.
    void Reset() { *this = LightModifier(); }

    // The property changed by the mode: value the light's, target the modifier's.
    static float Apply(int32_t mode, float value, float target, float weight)
    {
        switch (mode) {
        case kBlend:
            return value + (target - value) * weight;
        case kScale:
            return value * target;
        case kReplace:
            return target;
        default:
            return value;
        }
    }
};
