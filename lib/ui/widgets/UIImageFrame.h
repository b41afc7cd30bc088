// A fragment that may be composed of child fragments, with a duration that weighs it inside an animation.
#pragma once

#include "ui/widgets/UIImageFragment.h"

#include <vector>

class UIImageFrame : public UIImageFragment {
public:
    static constexpr int TypeId = UITypeImageFrame;

    UIImageFrame() = default;
    // Detaches every child.
    ~UIImageFrame() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIImageFragment::IsA(typeId); }
    const char* GetTypeName() const override { return "ImageFrame"; }
    UIBaseObject* NewInstance() const override { return new UIImageFrame; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Fragments (frames included) only. While no "SourceRect" was given, the frame's rectangle becomes the
    // bounding box of its children's placed rectangles after each addition.
    bool AddChild(UIBaseObject* child) override;
    // The rectangle is not recomputed.
    bool RemoveChild(UIBaseObject* child) override;
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override { return static_cast<int>(m_children.size()); }
    // Links the frame, then its children (whose sources may name canvases known only later).
    void Link() override;

    // The child at the index, or null.
    UIImageFragment* GetFrame(int index) const;
    int32_t GetDuration() const { return m_duration; }
    // Values below 1 are stored as 1.
    void SetDuration(int32_t duration) { m_duration = duration < 1 ? 1 : duration; }

    // Draws the frame with the top-left of its placed rectangle at the canvas origin: its own source
    // rectangle when it has no children, else each child at its place, cut to the frame's rectangle.
    void DrawFrame(UICanvas& canvas) const;
    // As DrawFrame, each piece further cut to (0, 0, size).
    void DrawFrameScaled(UICanvas& canvas, const UIPoint& size) const;

private:
    std::vector<UIImageFragment*> m_children;
    int32_t m_duration = 1;
};
