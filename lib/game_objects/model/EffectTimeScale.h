// The engine's global time scale, by which flying objects multiply the frame time.
#pragma once

// The client installs the engine's; tests install their own. Without one the scale is 1.
class EffectTimeScale {
public:
    virtual ~EffectTimeScale() = default;

    virtual float GetEffectTimeScale() const = 0;

    // The source in use, or null.
    static EffectTimeScale* Get();
    // Installs a source that outlives its use; null removes it.
    static void Set(EffectTimeScale* source);
    // The scale of the source in use; 1 without one.
    static float Current();
};
