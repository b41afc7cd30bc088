// The template instances a list-like widget or style has built, one set per data item: dropped when the item
// changes, and the channel through which a user's edit in an instance is written back into its item.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UINotification.h"

#include <map>

class UIData;
class UITemplate;

// A plain member of its user, never named. It holds a reference on every item and every instance widget it
// lists, listens to every such item, and is an event callback of every such widget.
class UITemplateCache : public UINotification, public UIEventCallback {
public:
    UITemplateCache() = default;
    UITemplateCache(const UITemplateCache&) = delete;
    UITemplateCache& operator=(const UITemplateCache&) = delete;
    ~UITemplateCache() override;

    // The item's instance widgets, or null when it has none.
    const UIObjectList* Find(const UIData* item) const;
    // Builds the item's instance from the template (replacing an earlier one) and returns its widgets. Each
    // widget gets the parent pointer (no reference, not added as a child), is linked, and takes the item's
    // properties named "<widget name>.<property>" as its own.
    const UIObjectList* Instantiate(UIData* item, const UITemplate& tmpl, UIBaseObject* parent);
    void Remove(UIData* item);
    void Clear();

    // A change of a data item (other than one the cache is writing itself) drops its instance.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // A user's edit in an instance widget becomes the item's property "<widget name>.<property>".
    void OnPropertyChanged(UIWidget* widget, std::string_view name, const UIString& value) override;

    // Whether an item property may be applied to an instance widget under this name: nothing that reaches
    // outside the instance ("/", "..", "parent") and no script or effector, since items carry text from
    // the network.
    static bool IsSafeInstanceProperty(std::string_view name);

private:
    std::map<UIData*, UIObjectList> m_instances;
    UIData* m_writingItem = nullptr;
};
