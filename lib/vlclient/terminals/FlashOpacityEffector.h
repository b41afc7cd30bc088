// The effector that flashes a widget's opacity out from a base and back, a number of times.
#pragma once

#include "ui/core/UIEffectors.h"

#include <cstdint>
#include <string_view>

class FlashOpacityEffector : public UIOpacityEffector {
public:
    // Base 0, amplitude 1, speed 1, one flash.
    FlashOpacityEffector() : FlashOpacityEffector(0.0f, 1.0f, 1.0f, 1, false) {}
    // The base is kept within 0..1 and the amplitude cut so that base + amplitude stays there too; the speed
    // takes the amplitude's sign. With background on, the background's opacity flashes instead. The effector
    // ends once the flash count, which starts at 1, reaches count: count n makes n - 1 trips out and back
    // (and one trip for n below 2).
    FlashOpacityEffector(float baseOpacity, float amplitude, float speed, int32_t count, bool background);

    const char* GetTypeName() const override { return "FlashOpacityEffector"; }
    UIBaseObject* NewInstance() const override { return new FlashOpacityEffector; }
    // "Speed" and "Background" also set the flash's own speed (with the amplitude's sign) and flag.
    bool SetProperty(std::string_view name, const UIString& value) override;
    UIBaseObject* Clone() const override;
    bool Step(UIBaseObject* target) override;

    // The value the flash starts from and ends on (kept within 0..1), and whether it is the background's.
    float GetBase() const { return mBase; }
    bool IsBackground() const { return mBackground; }

private:
    float mBase = 0.0f;
    float mAmplitude = 1.0f;
    float mSpeed = 1.0f;
    int32_t mCount = 1;
    bool mBackground = false;
    int32_t mFlashes = 1;
    bool mComingBack = false;
};
