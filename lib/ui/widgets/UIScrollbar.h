// A scroll bar: scrolls its control widget, with arrows, a track that pages toward the pointer and a thumb
// that is dragged; the thumb is computed from the control every time, so it follows whoever scrolls it.
#pragma once

#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIScrollbarStyle.h"

#include <cstdint>

class UIScrollbar : public UIWidget, public UINotification {
public:
    static constexpr int TypeId = UITypeScrollbar;

    // Pressed parts.
    static constexpr uint8_t PartStartArrow = 0x01;
    static constexpr uint8_t PartEndArrow = 0x02;
    static constexpr uint8_t PartTrack = 0x04;
    static constexpr uint8_t PartThumb = 0x08;

    // Clock ticks between a press and the first repeat, and between track pages.
    static constexpr int32_t RepeatDelay = 15;

    UIScrollbar() = default;
    // Stops listening to the clock; the references go with their slots.
    ~UIScrollbar() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Scrollbar"; }
    UIBaseObject* NewInstance() const override { return new UIScrollbar; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Control" refuses a widget that is one of the bar's ancestors.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    bool CanFocus() const override { return false; }
    // Consumes every message once it has a control and a style.
    bool ProcessMessage(const UIMessage& message) override;
    UIScrollbarStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // Clock ticks: repeats the step of a held arrow or track.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetStyle(UIScrollbarStyle* style) { m_style.Set(style); }
    UIScrollbarStyle* GetStyle() const { return m_style.Get(); }
    // False, changing nothing, for one of the bar's ancestors.
    bool SetControl(UIWidget* control);
    UIWidget* GetControl() const { return m_control.Get(); }
    void SetContinuousChange(bool on) { m_continuousChange = on; }
    bool GetContinuousChange() const { return m_continuousChange; }

    // The thumb's position along the bar and its length; 0, 0 without a style or a control.
    void GetThumbRect(int32_t& position, int32_t& length) const;
    // Scrolls the control by what is pressed (a line for an arrow, a page toward the anchor for the track)
    // and fires "OnChange".
    void Step();
    void PressPart(uint8_t parts);
    void ReleaseParts();
    uint8_t GetPressedParts() const { return m_pressedParts; }

private:
    bool IsVertical() const { return m_style && m_style->IsVertical(); }
    int32_t Along(const UIPoint& point) const { return IsVertical() ? point.y : point.x; }
    // The bar's length minus both stop offsets.
    int64_t GetTrackLength() const;
    // Sets the control's scroll location along the bar's axis, keeping the other axis.
    void SetControlLocation(int64_t location);
    void PlayPartSound(const char* name);
    void ListenToClock(bool on);

    UIObjectRef<UIScrollbarStyle> m_style{this};
    UIObjectRef<UIWidget> m_control{this};
    int32_t m_repeatCountdown = 0;
    int32_t m_anchor = 0;
    int32_t m_thumbOrigin = 0;
    uint8_t m_pressedParts = 0;
    bool m_continuousChange = false;
};
