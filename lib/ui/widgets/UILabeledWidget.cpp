// The labelled widget: the label's properties and its localisation.
#include "ui/widgets/UILabeledWidget.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIValueCodec.h"

// Keeps a source text and the label shown for it, and maps property names onto these and the label
// colour. Setting "Text" derives the label anew, so a "LocalText" written earlier is overwritten;
// a label meant to stay must be written after the text.
bool UILabeledWidget::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Text")) {
        SetText(value);
        return true;
    }
    if (AsciiEqualsNoCase(name, "LocalText")) {
        m_localText = value;
        return true;
    }
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIParseColor(value, m_textColor);
    return UIWidget::SetProperty(name, value);
}

bool UILabeledWidget::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Text")) {
        value = m_text;
        return true;
    }
    if (AsciiEqualsNoCase(name, "LocalText")) {
        value = m_localText;
        return true;
    }
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIFormatColor(value, m_textColor);
    return UIWidget::GetProperty(name, value);
}

void UILabeledWidget::ResetLocalizedStrings()
{
    UIWidget::ResetLocalizedStrings();
    // Works from the stored source text, so a label set through SetLocalText is replaced here.
    UIManager::Instance().LocalizeString(m_text, m_localText);
}

void UILabeledWidget::SetText(const UIString& text)
{
    m_text = text;
    UIManager::Instance().LocalizeString(m_text, m_localText);
}
