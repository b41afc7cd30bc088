// The hand-set time source.
#include "testkit/ui/FakeClock.h"

#include "ui/core/UIManager.h"

namespace testkit {

// Feeds the UI manager m_now through a lambda that holds this, so the destructor must take it out
// again.
FakeClock::FakeClock(uint32_t startMs) : m_now(startMs)
{
    UIManager::Instance().SetTimeSource([this] { return m_now; });
}

FakeClock::~FakeClock()
{
    // The manager may already be gone by now.
    if (UIManager* manager = UIManager::Existing())
        manager->SetTimeSource(nullptr);
}

} // namespace testkit
