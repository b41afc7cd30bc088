// Data items and their localised shadows.
#include "ui/core/UIData.h"

#include "ui/core/UIManager.h"

#include <cstring>
#include <string>

bool UIData::IsLocalName(std::string_view name)
{
    return name.size() >= 5 && AsciiEqualsNoCase(name.substr(0, 5), "local");
}

void UIData::RemoveProperty(std::string_view name)
{
    if (!IsLocalName(name))
        RemoveProperty("Local" + std::string(name));
    UIBaseObject::RemoveProperty(name);
}

bool UIData::SetProperty(std::string_view name, const UIString& value)
{
    if (!UIBaseObject::SetProperty(name, value))
        return false;
    if (!IsLocalName(name)) {
        // Only a text that starts with '@' is looked up: any other localises to itself, and needs no shadow.
        UIString localized;
        if (!value.empty() && value[0] == u'@')
            UIManager::Instance().LocalizeString(value, localized);
        // The shadow's name, on the stack for the usual short names.
        char buffer[64];
        std::string longName;
        std::string_view shadow;
        if (name.size() + 5 <= sizeof buffer) {
            std::memcpy(buffer, "Local", 5);
            std::memcpy(buffer + 5, name.data(), name.size());
            shadow = std::string_view(buffer, name.size() + 5);
        } else {
            longName = "Local" + std::string(name);
            shadow = longName;
        }
        if (!localized.empty() && localized != value)
            UIBaseObject::SetProperty(shadow, localized);
        else
            UIBaseObject::RemoveProperty(shadow);
    }
    UINotificationServer::Notify(0, this, false);
    return true;
}

void UIData::ResetLocalizedStrings()
{
    UIPropertyNameSet names;
    GetPropertyNames(names);
    for (const std::string& name : names) {
        if (IsLocalName(name) || !HasDynamicProperty(name))
            continue;
        UIString value;
        if (GetProperty(name, value))
            SetProperty(name, value);
    }
}
