// The UI clock: a tick counter advanced 60 times a second by the manager, notifying its listeners per tick.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UINotification.h"

#include <cstdint>

class UIClock : public UIBaseObject, public UINotificationServer {
public:
    static constexpr int TypeId = UITypeClock;

    // Registers the clock with the manager, creating the manager if needed.
    UIClock();
    UIClock(const UIClock&) = delete;
    UIClock& operator=(const UIClock&) = delete;
    ~UIClock() override;

    // Reference counting and listeners share names; the argument's type picks one.
    using UIBaseObject::Attach;
    using UIBaseObject::Detach;
    using UINotificationServer::Attach;
    using UINotificationServer::Detach;

    bool IsA(int typeId) const override;
    const char* GetTypeName() const override;
    UIBaseObject* NewInstance() const override;

    // Adds n ticks first, then notifies code 0 once and n - 1 times more as repeats, so every-tick
    // listeners run n times and once-per-advance listeners once, all seeing the final count.
    void Advance(int n);
    int32_t GetTicks() const { return m_ticks; }
    void Reset() { m_ticks = 0; }

    // The default clock, the time base of the whole library: created on first use, kept for the program's
    // life (the singleton holds a reference, so holders' attach and detach never destroy it).
    static UIClock& Instance();
    // Drops the singleton's reference; the clock goes when no other holder remains.
    static void ReleaseDefault();

private:
    int32_t m_ticks = 0;
};
