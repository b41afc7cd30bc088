// Notification servers: listener bookkeeping and the snapshot walk.
#include "ui/core/UINotification.h"

#include <vector>

UINotificationServer::~UINotificationServer() = default;

void UINotificationServer::Attach(UINotification* listener)
{
    if (listener != nullptr)
        m_listeners[listener] = false;
}

void UINotificationServer::AttachOncePerAdvance(UINotification* listener)
{
    if (listener != nullptr)
        m_listeners[listener] = true;
}

void UINotificationServer::Detach(UINotification* listener)
{
    m_listeners.erase(listener);
}

bool UINotificationServer::IsAttached(const UINotification* listener) const
{
    return m_listeners.count(listener) != 0;
}

void UINotificationServer::Notify(int code, UIBaseObject* argument, bool repeat)
{
    std::vector<UINotification*> snapshot;
    snapshot.reserve(m_listeners.size());
    for (const auto& [listener, skipsRepeats] : m_listeners) {
        if (!(repeat && skipsRepeats))
            snapshot.push_back(const_cast<UINotification*>(listener));
    }
    for (UINotification* listener : snapshot) {
        if (IsAttached(listener))
            listener->Notify(this, argument, code);
    }
}
