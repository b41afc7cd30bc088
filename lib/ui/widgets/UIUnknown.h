// The placeholder widget of a markup element whose tag no loader extension knows: it keeps the tag and the
// attributes, so the element can be shown as a plain widget and written back unchanged.
#pragma once

#include "ui/core/UIWidget.h"

#include <string>
#include <string_view>

class UIUnknown : public UIWidget {
public:
    static constexpr int TypeId = UITypeUnknown;

    UIUnknown() = default;
    ~UIUnknown() override = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    // The tag it was read under, or "Unknown" without one.
    const char* GetTypeName() const override;
    UIBaseObject* NewInstance() const override { return new UIUnknown; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Type" sets the tag; every other name is a widget property.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    // The background only.
    void Render(UICanvas& canvas) override;

    virtual void SetTypeName(std::string_view tag) { m_typeName = tag; }

private:
    std::string m_typeName;
};
