// The tab set style's fifteen image references.
#include "ui/widgets/UITabSetStyle.h"

namespace {

// Stores fifteen image references for a tab set and finds them by name or by index. ImageIndex
// translates a property name into a slot, and SetProperty resolves the path before handing the
// result to SetImage. The order here must match the Image enum, because the position found is the
// slot number.
constexpr const char* ImageNames[UITabSetStyle::ImageCount] = {
    "ActiveTabStartCap",
    "ActiveTabBackground",
    "ActiveTabEndCap",
    "InactiveTabStartCap",
    "InactiveTabBackground",
    "InactiveTabEndCap",
    "BodyTopLeft",
    "BodyTop",
    "BodyTopRight",
    "BodyRight",
    "BodyBottomRight",
    "BodyBottom",
    "BodyBottomLeft",
    "BodyLeft",
    "BodyFill",
};

int ImageIndex(std::string_view name)
{
    for (int i = 0; i < UITabSetStyle::ImageCount; ++i) {
        if (AsciiEqualsNoCase(name, ImageNames[i]))
            return i;
    }
    return -1;
}

} // namespace

UITabSetStyle::UITabSetStyle()
{
    // The array starts with null pointers, and the other methods dereference them without a test,
    // so each slot has to be filled here.
    for (auto& image : m_images)
        image = std::make_unique<UIObjectRef<UIImageStyle>>(this);
}

void UITabSetStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : ImageNames)
        names.insert(name);
    names.insert("Layout");
    UIWidgetStyle::GetPropertyNames(names);
}

bool UITabSetStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (const int index = ImageIndex(name); index >= 0) {
        // A null result has two meanings, which the test below separates: empty text clears the
        // slot, while a path that finds nothing leaves the present image in place.
        UIBaseObject* found =
            value.empty() ? nullptr : GetObjectFromPath(std::u16string_view(value), UITypeImageStyle);
        if (value.empty() || found != nullptr)
            SetImage(index, static_cast<UIImageStyle*>(found));
        // Unlike reading, writing an image name never reaches the base class.
        return true;
    }
    if (AsciiEqualsNoCase(name, "Layout"))
        return true;
    return UIWidgetStyle::SetProperty(name, value);
}

bool UITabSetStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (const int index = ImageIndex(name); index >= 0)
        return m_images[static_cast<size_t>(index)]->Format(value) || UIWidgetStyle::GetProperty(name, value);
    // Success is reported without touching the output, so the caller's string keeps its earlier
    // content.
    if (AsciiEqualsNoCase(name, "Layout"))
        return true;
    return UIWidgetStyle::GetProperty(name, value);
}

UIImageStyle* UITabSetStyle::GetImage(int index) const
{
    return index >= 0 && index < ImageCount ? m_images[static_cast<size_t>(index)]->Get() : nullptr;
}

void UITabSetStyle::SetImage(int index, UIImageStyle* image)
{
    // The range tests protect the subscript below; GetImage alone would not, since it gives null
    // for a bad index.
    if (index < 0 || index >= ImageCount || GetImage(index) == image)
        return;
    m_images[static_cast<size_t>(index)]->Set(image);
}
