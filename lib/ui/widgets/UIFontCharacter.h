// One glyph of a text style: a cell of a source image, its drawn width, its pen advance and its code.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UICanvas.h"
#include "ui/core/UIObjectRef.h"

#include <cstdint>

class UIFontCharacter : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeFontCharacter;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "FontCharacter"; }
    UIBaseObject* NewInstance() const override { return new UIFontCharacter; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The image the glyph is cut from (attached while held); null draws the cell in the canvas colour.
    UICanvas* GetSourceImage() const { return m_sourceImage.Get(); }
    void SetSourceImage(UICanvas* image) { m_sourceImage.Set(image); }
    const UIPoint& GetSourcePoint() const { return m_sourcePoint; }
    // The cell's top-left corner and size in the image; the width is the glyph's drawn width.
    void SetSourceRect(const UIRect& rect);
    int32_t GetWidth() const { return m_size.x; }
    // Stored but not used for drawing: every glyph is drawn as tall as its style's leading.
    int32_t GetHeight() const { return m_size.y; }
    int32_t GetAdvance() const { return m_advance; }
    void SetAdvance(int32_t advance) { m_advance = advance; }
    uint16_t GetCode() const { return m_code; }
    void SetCode(uint16_t code) { m_code = code; }

private:
    UIObjectRef<UICanvas> m_sourceImage{this};
    UIPoint m_sourcePoint;
    UIPoint m_size;
    int32_t m_advance = 0;
    uint16_t m_code = 0;
};
