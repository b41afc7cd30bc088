// The shared base of data sources and data source containers: an object with listeners of its own that
// listens to each of its children and passes their changes on.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UINotification.h"

// Notification codes of data items, data sources and containers.
enum UIDataNotification : int {
    UIDataChanged = 0,     // a property of the sender itself was set (containers: also re-ordered or cleared)
    UIDataItemAdded = 1,   // argument: the item or child added
    UIDataItemRemoved = 2, // argument: the item or child, sent after it left the list and before release
    UIDataItemChanged = 3, // argument: the changed item (relayed from a child)
    UIDataItemsSorted = 8, // argument: the data source
};

class UIDataSourceBase : public UIBaseObject, public UINotification, public UINotificationServer {
public:
    static constexpr int TypeId = UITypeDataSourceBase;

    UIDataSourceBase() = default;
    UIDataSourceBase(const UIDataSourceBase&) = delete;
    UIDataSourceBase& operator=(const UIDataSourceBase&) = delete;
    ~UIDataSourceBase() override = 0;

    // Reference counting and listeners share names; the argument's type picks one.
    using UIBaseObject::Attach;
    using UIBaseObject::Detach;
    using UINotificationServer::Attach;
    using UINotificationServer::Detach;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "DataSourceBase"; }

    // Removes every child.
    virtual void Clear() = 0;

    // Whatever a child reports is passed on to this object's listeners as code 3 with the same argument.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

protected:
    void NotifyListeners(int code, UIBaseObject* argument)
    {
        UINotificationServer::Notify(code, argument, false);
    }
};
