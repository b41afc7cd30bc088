// Slider bar style properties: the four images by path and the layout.
#include "ui/widgets/UISliderbarStyle.h"

#include "ui/core/UIValueCodec.h"

namespace {

// Maps the slider bar's image names to slots in an array of image references, so that listing,
// reading and writing images all work from one table. ImageIndex turns a name, in either case,
// into the slot that SetProperty and GetProperty use; "Layout" is handled separately and other
// names go to the widget style. A position in this table is used directly as an index into
// m_images, so its order must match the Image enum.
constexpr const char* kImageNames[UISliderbarStyle::ImageCount] = {"StartCap", "Background", "EndCap",
                                                                   "Slider"};

int ImageIndex(std::string_view name)
{
    for (int i = 0; i < UISliderbarStyle::ImageCount; ++i) {
        if (AsciiEqualsNoCase(name, kImageNames[i]))
            return i;
    }
    return -1;
}

} // namespace

void UISliderbarStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : kImageNames)
        names.insert(name);
    names.insert("Layout");
    UIWidgetStyle::GetPropertyNames(names);
}

bool UISliderbarStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (const int index = ImageIndex(name); index >= 0)
        return m_images[index].SetFromTextOrBase(value,
                                                 [&] { return UIWidgetStyle::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "Layout"))
        return UIParseOrientation(value, m_layout);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UISliderbarStyle::GetProperty(std::string_view name, UIString& value) const
{
    // When the slot's Format reports false, the base class gets the chance to answer for the same
    // name.
    if (const int index = ImageIndex(name); index >= 0)
        return m_images[index].Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "Layout"))
        return UIFormatOrientation(value, m_layout);
    return UIWidgetStyle::GetProperty(name, value);
}

UIImageStyle* UISliderbarStyle::GetImage(int index) const
{
    return index >= 0 && index < ImageCount ? m_images[index].Get() : nullptr;
}

void UISliderbarStyle::SetImage(int index, UIImageStyle* image)
{
    // An index outside 0 to 3 is dropped without any report to the caller.
    if (index >= 0 && index < ImageCount)
        m_images[index].Set(image);
}
