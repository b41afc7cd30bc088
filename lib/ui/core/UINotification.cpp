// Notification servers: listener bookkeeping and the snapshot walk.
#include "ui/core/UINotification.h"

#include <cstddef>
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
    // The outermost walk reuses the server's snapshot buffer (a clock notifies once per tick, many times a
    // frame); a walk started from inside a listener's call takes its own.
    std::vector<UINotification*> nested;
    const bool outermost = !m_notifying;
    std::vector<UINotification*>& snapshot = outermost ? m_snapshot : nested;
    snapshot.clear();
    for (const auto& [listener, skipsRepeats] : m_listeners) {
        if (!(repeat && skipsRepeats))
            snapshot.push_back(const_cast<UINotification*>(listener));
    }
    m_notifying = true;
    struct WalkEnd {
        bool& notifying;
        bool outermost;
        ~WalkEnd()
        {
            if (outermost)
                notifying = false;
        }
    } walkEnd{m_notifying, outermost};
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        UINotification* listener = snapshot[i];
        if (IsAttached(listener))
            listener->Notify(this, argument, code);
    }
}
