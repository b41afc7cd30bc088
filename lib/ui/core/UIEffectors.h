// The six effectors: opacity, colour and rotation, and the pixel-stepping location, size and scroll-location
// effectors that turn a speed in pixels per second into whole pixels per tick.
#pragma once

#include "ui/core/UIEffector.h"
#include "ui/core/UINotification.h"
#include "ui/core/UITypes.h"

class UIClock;
class UIWidget;

class UIOpacityEffector : public UIEffector {
public:
    static constexpr int TypeId = UITypeOpacityEffector;

    UIOpacityEffector() = default;
    UIOpacityEffector(float targetOpacity, float speed);

    bool IsA(int typeId) const override { return typeId == TypeId || UIEffector::IsA(typeId); }
    const char* GetTypeName() const override { return "OpacityEffector"; }
    UIBaseObject* NewInstance() const override { return new UIOpacityEffector; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool Step(UIBaseObject* target) override;

    void SetTargetOpacity(float opacity) { m_targetOpacity = opacity; }
    // Opacity per second; the step per tick follows.
    void SetSpeed(float speed);
    void SetBackground(bool on) { m_background = on; }

private:
    bool m_background = false;
    float m_targetOpacity = 0.0f;
    float m_speed = 0.0f;
    float m_step = 0.0f;
};

class UIColorEffector : public UIEffector {
public:
    static constexpr int TypeId = UITypeColorEffector;

    UIColorEffector() = default;
    // The tint is used only when background is not.
    UIColorEffector(const UIColor& targetColor, float speed, bool background, bool backgroundTint);

    bool IsA(int typeId) const override { return typeId == TypeId || UIEffector::IsA(typeId); }
    const char* GetTypeName() const override { return "ColorEffector"; }
    UIBaseObject* NewInstance() const override { return new UIColorEffector; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Moves red, green and blue toward the target by the step; the alpha byte is kept.
    bool Step(UIBaseObject* target) override;

    void SetTargetColor(const UIColor& color) { m_targetColor = color; }
    // Full colour ranges per second; the step per tick is round(speed * 255 / 60).
    void SetSpeed(float speed);
    int32_t GetStep() const { return m_step; }

private:
    bool m_background = false;
    bool m_backgroundTint = false;
    UIColor m_targetColor{255, 255, 255, 255};
    float m_speed = 0.0f;
    int32_t m_step = 0;
};

class UIRotationEffector : public UIEffector {
public:
    static constexpr int TypeId = UITypeRotationEffector;

    UIRotationEffector() = default;
    explicit UIRotationEffector(float period);

    bool IsA(int typeId) const override { return typeId == TypeId || UIEffector::IsA(typeId); }
    const char* GetTypeName() const override { return "RotationEffector"; }
    UIBaseObject* NewInstance() const override { return new UIRotationEffector; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Turns the widget on by one tick's share of a turn, wrapping below 1; never finishes.
    bool Step(UIBaseObject* target) override;

    // Seconds per full turn; 0 stops the turning.
    void SetPeriod(float period);
    float GetTurnsPerTick() const { return m_turnsPerTick; }

private:
    float m_period = 1.0f;
    float m_turnsPerTick = 0.016666668f;
};

// The shared part of the location, size and scroll-location effectors. It listens to every tick of the
// default clock, running or not, and turns each axis's speed into this tick's whole pixels, carrying the
// remainder. An axis whose speed is below 1 never moves and counts as arrived, so such an effector still
// finishes once the other axis arrives.
class UILocationEffector : public UIEffector, public UINotification {
public:
    static constexpr int TypeId = UITypeLocationEffector;

    UILocationEffector();
    UILocationEffector(const UIPoint& target, const UIPoint& speed);
    UILocationEffector(const UILocationEffector&) = delete;
    UILocationEffector& operator=(const UILocationEffector&) = delete;
    ~UILocationEffector() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIEffector::IsA(typeId); }
    const char* GetTypeName() const override { return "LocationEffector"; }
    UIBaseObject* NewInstance() const override { return new UILocationEffector; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool Step(UIBaseObject* target) override;
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    // Recomputes the seconds per pixel of each axis from the speed.
    void UpdatePeriods();
    void SetTarget(const UIPoint& target) { m_target = target; }
    void SetSpeed(const UIPoint& speed);
    const UIPoint& GetTickStep() const { return m_tickStep; }

protected:
    // The name of the target property ("TargetLocation" and so on).
    virtual const char* TargetPropertyName() const { return "TargetLocation"; }
    virtual UIPoint ReadValue(const UIWidget& widget) const;
    virtual void WriteValue(UIWidget& widget, const UIPoint& value) const;

private:
    UIClock* m_clock;
    UIPoint m_target;
    UIPoint m_speed;
    UIPoint m_tickStep;
    float m_accumulatorY = 0.0f;
    float m_periodY;
    float m_accumulatorX = 0.0f;
    float m_periodX;
};

class UISizeEffector : public UILocationEffector {
public:
    static constexpr int TypeId = UITypeSizeEffector;

    using UILocationEffector::UILocationEffector;

    bool IsA(int typeId) const override { return typeId == TypeId || UIEffector::IsA(typeId); }
    const char* GetTypeName() const override { return "SizeEffector"; }
    UIBaseObject* NewInstance() const override { return new UISizeEffector; }

protected:
    const char* TargetPropertyName() const override { return "TargetSize"; }
    UIPoint ReadValue(const UIWidget& widget) const override;
    // Through SetSize, which may clamp to the size limits.
    void WriteValue(UIWidget& widget, const UIPoint& value) const override;
};

class UIScrollLocationEffector : public UILocationEffector {
public:
    static constexpr int TypeId = UITypeScrollLocationEffector;

    using UILocationEffector::UILocationEffector;

    bool IsA(int typeId) const override { return typeId == TypeId || UIEffector::IsA(typeId); }
    const char* GetTypeName() const override { return "ScrollLocationEffector"; }
    UIBaseObject* NewInstance() const override { return new UIScrollLocationEffector; }

protected:
    const char* TargetPropertyName() const override { return "TargetScrollLocation"; }
    UIPoint ReadValue(const UIWidget& widget) const override;
    // Unclamped.
    void WriteValue(UIWidget& widget, const UIPoint& value) const override;
};
