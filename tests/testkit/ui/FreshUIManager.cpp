// The fresh-manager guard.
#include "testkit/ui/FreshUIManager.h"

#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"

namespace testkit {

namespace {

// Runs at both ends of the guard, so a guard must be created before the test first uses the
// manager or default clock, and must outlive that use.
void DropManagerAndDefaultClock()
{
    UIClock::ReleaseDefault();
    UIManager::Release();
}

} // namespace

FreshUIManager::FreshUIManager()
{
    DropManagerAndDefaultClock();
}

FreshUIManager::~FreshUIManager()
{
    DropManagerAndDefaultClock();
}

} // namespace testkit
