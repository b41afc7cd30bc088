// The UI clock and the default clock singleton.
#include "ui/core/UIClock.h"

#include "ui/core/UIManager.h"

namespace {

UIClock* g_defaultClock = nullptr;

} // namespace

UIClock::UIClock()
{
    UIManager::Instance().RegisterClock(this);
}

UIClock::~UIClock()
{
    if (UIManager* manager = UIManager::Existing())
        manager->UnregisterClock(this);
    if (g_defaultClock == this)
        g_defaultClock = nullptr;
}

bool UIClock::IsA(int typeId) const
{
    return typeId == TypeId || UIBaseObject::IsA(typeId);
}

const char* UIClock::GetTypeName() const
{
    return "Clock";
}

UIBaseObject* UIClock::NewInstance() const
{
    return new UIClock;
}

void UIClock::Advance(int n)
{
    if (n <= 0)
        return;
    // Wraps instead of overflowing after a very long run.
    m_ticks = static_cast<int32_t>(static_cast<uint32_t>(m_ticks) + static_cast<uint32_t>(n));
    Notify(0, this, false);
    for (int i = 1; i < n; ++i)
        Notify(0, this, true);
}

UIClock& UIClock::Instance()
{
    if (g_defaultClock == nullptr) {
        // A clock registers with the manager, and a new manager asks for the default clock: the manager comes
        // first, so that the clock it made is the one default clock and no second one is made (and lost).
        UIManager::Instance();
    }
    if (g_defaultClock == nullptr) {
        g_defaultClock = new UIClock;
        g_defaultClock->Attach(static_cast<UIBaseObject*>(nullptr));
    }
    return *g_defaultClock;
}

void UIClock::ReleaseDefault()
{
    UIClock* clock = g_defaultClock;
    g_defaultClock = nullptr;
    if (clock != nullptr)
        clock->Detach(static_cast<UIBaseObject*>(nullptr));
}
