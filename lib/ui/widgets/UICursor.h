// The mouse pointer as a picture in the UI: an image style and the hot spot that sits on the pointer.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UITypes.h"
#include "ui/widgets/UIImageStyle.h"

class UICanvas;

class UICursor : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeCursor;

    UICursor() = default;
    UICursor(const UICursor&) = delete;
    UICursor& operator=(const UICursor&) = delete;
    // Detaches the image style.
    ~UICursor() override = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Cursor"; }
    UIBaseObject* NewInstance() const override { return new UICursor; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Draws the picture's first frame (cursors are never animated) with its top-left corner at the point,
    // with device clipping on for the draw. Nothing without a picture.
    void Render(UICanvas& canvas, const UIPoint& point) const;

    UIImageStyle* GetImageStyle() const { return m_imageStyle.Get(); }
    void SetImageStyle(UIImageStyle* image) { m_imageStyle.Set(image); }
    // "HotSpot": the pixel of the picture that sits on the pointer.
    const UIPoint& GetHotSpot() const { return m_hotSpot; }
    void SetHotSpot(const UIPoint& hotSpot) { m_hotSpot = hotSpot; }
    // The picture's size; 0,0 without one.
    UIPoint GetSize() const { return m_imageStyle ? m_imageStyle->GetSize() : UIPoint{}; }
    int32_t GetWidth() const { return GetSize().x; }
    int32_t GetHeight() const { return GetSize().y; }

private:
    UIObjectRef<UIImageStyle> m_imageStyle{this};
    UIPoint m_hotSpot;
};
