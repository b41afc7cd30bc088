// Widget styles: the state rectangle style properties over the dynamic ones.
#include "ui/widgets/UIWidgetStyle.h"

namespace {

// The fallback values a widget style advertises besides the state names; any other event script or effector
// it holds as dynamic text serves as a fallback too.
constexpr const char* kAdvertisedNames[] = {
    "HideSound", "OnShowEffector", "OnHideEffector", "OnEnableEffector", "OnDisableEffector", "ShowSound",
};

} // namespace

UIWidgetStyle::UIWidgetStyle() : m_rectangleStyles(std::make_unique<UIStateRectangleStyles>())
{
}

UIWidgetStyle::~UIWidgetStyle() = default;

void UIWidgetStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : kAdvertisedNames)
        names.insert(name);
    UIStateRectangleStyles::AddRectangleStylePropertyNames(names);
    UIStyle::GetPropertyNames(names);
}

bool UIWidgetStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (m_rectangleStyles->SetRectangleStyleProperty(*this, name, value)) {
        // Clearing a state also drops a path kept from before it resolved, so that Link cannot bring the
        // style back.
        if (value.empty())
            UIStyle::SetProperty(name, value);
        return true;
    }
    return UIStyle::SetProperty(name, value);
}

bool UIWidgetStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (m_rectangleStyles->GetRectangleStyleProperty(*this, name, value))
        return true;
    return UIStyle::GetProperty(name, value);
}
