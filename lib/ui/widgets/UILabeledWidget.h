// The base of push buttons and check boxes: a widget with a localisable label and a label colour.
#pragma once

#include "ui/core/UIWidget.h"

class UILabeledWidget : public UIWidget {
public:
    // Handles "Text", "LocalText" and "TextColor"; each control lists the names it writes itself.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The label becomes the localised source text again.
    void ResetLocalizedStrings() override;

    // Stores the source text and shows its localised form.
    void SetText(const UIString& text);
    const UIString& GetText() const { return m_text; }
    // Shows a label directly; the source text stays.
    void SetLocalText(const UIString& text) { m_localText = text; }
    const UIString& GetLocalText() const { return m_localText; }
    const UIColor& GetTextColor() const { return m_textColor; }
    void SetTextColor(const UIColor& color) { m_textColor = color; }

protected:
    UILabeledWidget() = default;

private:
    UIString m_text;
    UIString m_localText;
    UIColor m_textColor{255, 255, 255, 255};
};
