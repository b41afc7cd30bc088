// A rectangle cut out of a named source canvas and placed at an offset: the smallest piece of every picture.
#pragma once

#include "ui/core/UICanvas.h"
#include "ui/core/UIObjectRef.h"

class UIImageFragment : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeImageFragment;

    UIImageFragment() = default;
    UIImageFragment(const UIImageFragment&) = delete;
    UIImageFragment& operator=(const UIImageFragment&) = delete;
    // Detaches the source canvas.
    ~UIImageFragment() override = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "ImageFragment"; }
    UIBaseObject* NewInstance() const override { return new UIImageFragment; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Draws the placed rectangle cut to the clip rectangle K, with K's top-left corner at the canvas origin
    // and positions and sizes multiplied by the canvas scale. Without a source it fills in the canvas colour.
    void Draw(UICanvas& canvas, const UIRect& clip) const;
    // As Draw, with the destination further cut to (0, 0, size).
    void DrawScaled(UICanvas& canvas, const UIRect& clip, const UIPoint& size) const;

    UICanvas* GetSource() const { return m_source.Get(); }
    void SetSource(UICanvas* canvas) { m_source.Set(canvas); }
    // Looks the canvas up through the manager; an unknown or empty name leaves no source. True when found.
    bool SetSourceByName(const UIString& name);
    const UIRect& GetSourceRect() const { return m_sourceRect; }
    // Marks the rectangle given.
    void SetSourceRect(const UIRect& rect);
    bool IsSourceRectGiven() const { return m_sourceRectGiven; }
    const UIPoint& GetOffset() const { return m_offset; }
    void SetOffset(const UIPoint& offset) { m_offset = offset; }
    // The source rectangle shifted by the offset, saturated to the 32-bit range.
    UIRect GetPlacedRect() const;

protected:
    // Sets the rectangle without marking it given (a frame's bounding box of its children).
    void SetSourceRectUnmarked(const UIRect& rect) { m_sourceRect = rect; }

private:
    bool DrawCut(UICanvas& canvas, const UIRect& clip, const UIPoint* size) const;

    UIObjectRef<UICanvas> m_source{this};
    UIRect m_sourceRect;
    UIPoint m_offset;
    bool m_sourceRectGiven = false;
};
