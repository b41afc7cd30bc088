// A fraction from 0 to 1 shown as a bar inside a track, both three-part image strips in colours of their
// own; the filled length snaps up to whole steps.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIProgressbarStyle.h"

class UIProgressbar : public UIWidget {
public:
    static constexpr int TypeId = UITypeProgressbar;

    UIProgressbar() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Progressbar"; }
    UIBaseObject* NewInstance() const override { return new UIProgressbar; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "BackgroundColor" is the track colour here, not the widget background.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // Clamped to 0..1.
    void SetProgress(float progress);
    float GetProgress() const { return m_progress; }
    UIProgressbarStyle* GetStyle() const { return m_style.Get(); }
    void SetStyle(UIProgressbarStyle* style) { m_style.Set(style); }
    const UIColor& GetTrackColor() const { return m_trackColor; }
    void SetTrackColor(const UIColor& color) { m_trackColor = color; }
    const UIColor& GetBarColor() const { return m_barColor; }
    void SetBarColor(const UIColor& color) { m_barColor = color; }

    // The filled length for an available length: rounded to nearest, raised to a whole number of steps
    // (a step below 1 counts as 1), then kept within 0 and the available length.
    static int32_t FillLength(int32_t available, float progress, int32_t step);

private:
    UIObjectRef<UIProgressbarStyle> m_style{this};
    float m_progress = 0.0f;
    UIColor m_trackColor{255, 255, 255, 255};
    UIColor m_barColor{255, 255, 255, 255};
};
