// A stored piece of markup that stamps out widgets on demand, one set per data item, with "$name$"
// parameters replaced by the item's property values.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIMarkupToken.h"
#include "ui/core/UINotification.h"

#include <vector>

class UILoader;

// Its listeners are the widgets that use it; they are told (code 0, the template as argument) whenever the
// body is replaced through "Template".
class UITemplate : public UIBaseObject, public UINotificationServer {
public:
    static constexpr int TypeId = UITypeTemplate;

    UITemplate() = default;
    UITemplate(const UITemplate&) = delete;
    UITemplate& operator=(const UITemplate&) = delete;
    ~UITemplate() override = default;

    // Reference counting and listeners share names; the argument's type picks one.
    using UIBaseObject::Attach;
    using UIBaseObject::Detach;
    using UINotificationServer::Attach;
    using UINotificationServer::Detach;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Template"; }
    UIBaseObject* NewInstance() const override { return new UITemplate; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Size" (a point; refused when it does not parse) and "Template" (markup that replaces the body).
    bool SetProperty(std::string_view name, const UIString& value) override;
    // "Template" reads the body back as markup, one token per line.
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Appends a copy of a token to the body.
    void AddToken(const UIMarkupToken& token) { m_tokens.push_back(token); }
    const std::vector<UIMarkupToken>& GetTokens() const { return m_tokens; }
    void SetSize(const UIPoint& size) { m_size = size; }
    const UIPoint& GetSize() const { return m_size; }

    // Builds one instance through the loader: every top-level widget of the body is attached and appended
    // to widgets; other top-level objects are discarded once their element has ended.
    void Instantiate(UILoader& loader, const UIBaseObject* item, UIObjectList& widgets) const;
    // Copies text to out with every "$name$" replaced by the item's property of that name (nothing when the
    // item lacks it); a '$' without a closing one runs to the end.
    static void ExpandParameters(const UIBaseObject* item, std::u16string_view text, UIString& out);
    // Script- and effector-valued properties (a last name part starting "On" or ending "Effector"): data
    // must never reach them, since scripts can run console commands.
    static bool IsScriptOrEffectorProperty(std::string_view name);

private:
    void SetMarkup(const UIString& markup);

    UIPoint m_size;
    std::vector<UIMarkupToken> m_tokens;
};
