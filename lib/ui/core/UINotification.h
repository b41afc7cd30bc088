// The observer pair of the UI library: listeners and the servers that notify them with a code and an
// argument.
#pragma once

#include <map>
#include <vector>

class UIBaseObject;
class UINotificationServer;

class UINotification {
public:
    // server is the caller; the argument (may be null) and the code's meaning are the server's to define.
    virtual void Notify(UINotificationServer* server, UIBaseObject* argument, int code) = 0;
    virtual ~UINotification() = 0;
};

inline UINotification::~UINotification() = default;

// Keeps its listeners without owning them, ordered by address, each at most once. Listeners are not told when
// the server goes away.
class UINotificationServer {
public:
    UINotificationServer() = default;
    UINotificationServer(const UINotificationServer&) = delete;
    UINotificationServer& operator=(const UINotificationServer&) = delete;
    virtual ~UINotificationServer();

    // Adds the listener, or updates it when present, to hear every notification.
    void Attach(UINotification* listener);
    // Adds or updates the listener to skip repeat notifications: it hears one per clock advance.
    void AttachOncePerAdvance(UINotification* listener);
    void Detach(UINotification* listener);
    bool IsAttached(const UINotification* listener) const;

    // Calls every listener (those skipping repeats left out when repeat is set) in address order. A listener
    // detached by an earlier one's call is skipped; one attached during the walk waits for the next call.
    void Notify(int code, UIBaseObject* argument, bool repeat);

private:
    std::map<const UINotification*, bool> m_listeners; // listener -> skips repeats
    std::vector<UINotification*> m_snapshot;           // the outermost walk's copy of the listeners
    bool m_notifying = false;
};
