// The library's picture: an ordered list of image frames played over a fixed play time, once or looping.
#pragma once

#include "ui/widgets/UIImageFrame.h"
#include "ui/widgets/UIStyle.h"

#include <cstdint>
#include <vector>

class UIImageStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeImageStyle;

    UIImageStyle() = default;
    UIImageStyle(const UIImageStyle&) = delete;
    UIImageStyle& operator=(const UIImageStyle&) = delete;
    // Detaches every frame.
    ~UIImageStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ImageStyle"; }
    UIBaseObject* NewInstance() const override { return new UIImageStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Frames only.
    bool AddChild(UIBaseObject* child) override;
    bool RemoveChild(UIBaseObject* child) override;
    // The first frame of that name (ASCII case ignored); a plain name, not a path.
    UIBaseObject* GetChild(std::string_view name) const override;
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override { return static_cast<int>(m_frames.size()); }
    bool CanMoveChild(UIBaseObject* child, int direction) const override;
    bool MoveChild(UIBaseObject* child, int direction) override;
    // Links the style, then its frames.
    void Link() override;

    // The frame shown at a UI time (ticks of 1/60 s); false without frames.
    bool GetFrameAtTime(int32_t ticks, const UIImageFrame*& frame) const;
    // Draws the frame shown at that time with its top-left at the offset from the canvas origin. Virtual so
    // that a picture can be watched or drawn differently (tests record what is drawn).
    virtual void Draw(int32_t ticks, UICanvas& canvas, const UIPoint& offset) const;
    // As Draw, cut to (0, 0, size) from the offset.
    virtual void DrawScaled(int32_t ticks, UICanvas& canvas, const UIPoint& offset,
                            const UIPoint& size) const;
    // The first frame's source rectangle's width and height (negative for a mirrored rectangle); 0,0
    // without frames.
    UIPoint GetSize() const;
    int32_t GetWidth() const { return GetSize().x; }
    int32_t GetHeight() const { return GetSize().y; }

    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    float GetPlayTime() const { return m_playTime; }
    void SetPlayTime(float seconds) { m_playTime = seconds; }

private:
    bool m_loop = true;
    // Seconds.
    float m_playTime = 1.0f;
    std::vector<UIImageFrame*> m_frames;
};
