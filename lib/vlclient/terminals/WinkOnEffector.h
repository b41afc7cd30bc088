// The effector that animates a widget into place: opacity, size, location and scroll location at once,
// after a delay, and optionally a pulse of the opacity once it is there.
#pragma once

#include "ui/core/UIEffector.h"
#include "ui/core/UITypes.h"

class WinkOnEffector : public UIEffector {
public:
    WinkOnEffector() = default;
    // Speeds are per second and taken as their absolute values. With pulse on, the opacity moves between the
    // target and half of it once every quantity has arrived, and the effector runs until it is cancelled.
    WinkOnEffector(float targetOpacity, float opacitySpeed, const UIPoint& targetSize,
                   const UIPoint& sizeSpeed, const UIPoint& targetLocation, const UIPoint& locationSpeed,
                   const UIPoint& targetScroll, const UIPoint& scrollSpeed, float delaySeconds,
                   bool pulse = false);

    const char* GetTypeName() const override { return "WinkOnEffector"; }
    UIBaseObject* NewInstance() const override { return new WinkOnEffector; }
    UIBaseObject* Clone() const override;
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool Step(UIBaseObject* target) override;

    // The values the widget is brought to: what the one who started the wink restores when ending it early.
    float GetTargetOpacity() const { return mTargetOpacity; }
    const UIPoint& GetTargetSize() const { return mTargetSize; }
    const UIPoint& GetTargetLocation() const { return mTargetLocation; }
    const UIPoint& GetTargetScroll() const { return mTargetScroll; }

private:
    struct Steps {
        float x = 0.0f;
        float y = 0.0f;
    };
    static Steps StepsOf(const UIPoint& speed);
    // Moves the accumulators one step toward the goal; true when both are there.
    static bool MoveAxes(float& x, float& y, const UIPoint& goal, const Steps& steps);

    float mDelay = 0.0f;
    float mDelayLeft = 0.0f;
    float mTargetOpacity = 1.0f;
    float mOpacitySpeed = 0.0f;
    UIPoint mTargetSize;
    UIPoint mSizeSpeed;
    UIPoint mTargetLocation;
    UIPoint mLocationSpeed;
    UIPoint mTargetScroll;
    UIPoint mScrollSpeed;
    bool mPulse = false;

    bool mStarted = false;
    float mSizeX = 0.0f, mSizeY = 0.0f;
    float mLocationX = 0.0f, mLocationY = 0.0f;
    float mScrollX = 0.0f, mScrollY = 0.0f;
    // While pulsing: the opacity is on its way to half the target.
    bool mPulseDown = false;
    bool mPulsing = false;
};
