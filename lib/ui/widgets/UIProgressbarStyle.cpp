// Progress bar style properties: six images by path, step size, layout and the inverted flag.
#include "ui/widgets/UIProgressbarStyle.h"

#include "ui/core/UIValueCodec.h"

namespace {

// Gives text access to the six images, the step size, the layout and the inverted flag of a
// progress bar look. Image names are looked up in this table, and the position found indexes
// m_images directly. The order must therefore match the Image enum: "Bar.StartCap" sits at
// position 3, the value of BarStartCap.
constexpr const char* kImageNames[UIProgressbarStyle::ImageCount] = {
    "StartCap", "Background", "EndCap", "Bar.StartCap", "Bar.Background", "Bar.EndCap"};

int ImageIndex(std::string_view name)
{
    for (int i = 0; i < UIProgressbarStyle::ImageCount; ++i) {
        if (AsciiEqualsNoCase(name, kImageNames[i]))
            return i;
    }
    // -1 tells the callers that the name is no image, and they go on to the other properties.
    return -1;
}

} // namespace

void UIProgressbarStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("StepSize");
    for (const char* name : kImageNames)
        names.insert(name);
    names.insert("Layout");
    names.insert("Inverted");
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIProgressbarStyle::SetProperty(std::string_view name, const UIString& value)
{
    // The test must be >= 0, because 0 is the valid index of the start cap.
    if (const int index = ImageIndex(name); index >= 0)
        return m_images[index].SetFromTextOrBase(value,
                                                 [&] { return UIWidgetStyle::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "StepSize"))
        return UIParseInteger(value, m_stepSize);
    if (AsciiEqualsNoCase(name, "Layout"))
        return UIParseOrientation(value, m_layout);
    if (AsciiEqualsNoCase(name, "Inverted"))
        return UIParseBoolean(value, m_inverted);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIProgressbarStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (const int index = ImageIndex(name); index >= 0)
        return m_images[index].Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "StepSize"))
        return UIFormatInteger(value, m_stepSize);
    if (AsciiEqualsNoCase(name, "Layout"))
        return UIFormatOrientation(value, m_layout);
    if (AsciiEqualsNoCase(name, "Inverted"))
        return UIFormatBoolean(value, m_inverted);
    return UIWidgetStyle::GetProperty(name, value);
}

UIImageStyle* UIProgressbarStyle::GetImage(int index) const
{
    // ImageCount is itself an enum value but not an image, so 6 yields null like other indexes out
    // of range.
    return index >= 0 && index < ImageCount ? m_images[index].Get() : nullptr;
}

void UIProgressbarStyle::SetImage(int index, UIImageStyle* image)
{
    // An index out of range is ignored without notice to the caller.
    if (index >= 0 && index < ImageCount)
        m_images[index].Set(image);
}
