// One row of list, grid and table data: a bag of named text properties with an integer id, whose
// localisable values keep a "Local" shadow with the text in the current language.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UINotification.h"

#include <cstdint>

// Notifies its listeners with code 0 and itself as argument whenever a property is set.
class UIData : public UIBaseObject, public UINotificationServer {
public:
    static constexpr int TypeId = UITypeData;

    UIData() = default;
    UIData(const UIData&) = delete;
    UIData& operator=(const UIData&) = delete;
    ~UIData() override = default;

    // Reference counting and listeners share names; the argument's type picks one.
    using UIBaseObject::Attach;
    using UIBaseObject::Detach;
    using UINotificationServer::Attach;
    using UINotificationServer::Detach;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Data"; }
    UIBaseObject* NewInstance() const override { return new UIData; }
    // Removes "Local" + name first (for names not starting "local"), then the name; no notification.
    void RemoveProperty(std::string_view name) override;
    // Stores the value; for names not starting "local" also the localised form as "Local" + name when
    // localisation changed the text (else the shadow is removed). Notifies code 0.
    bool SetProperty(std::string_view name, const UIString& value) override;
    // Sets every plain property again, so every shadow follows the current language.
    void ResetLocalizedStrings() override;

    // True for names whose first five characters are "local", ASCII case ignored.
    static bool IsLocalName(std::string_view name);

    // Assigned by program code to identify the row (a database key, an object id); no property reaches it.
    int32_t id = 0;
};
