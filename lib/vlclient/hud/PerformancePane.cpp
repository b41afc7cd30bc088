// The performance bars and their timing.
#include "vlclient/hud/PerformancePane.h"

#include "platform/sys/Clock.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIProgressbar.h"

#include <utility>

namespace {

constexpr const char* kBarNames[] = {"Physics", "Engine3d", "ClientManager"};

} // namespace

PerformancePane::PerformancePane(std::function<uint32_t()> clock) : mClock(std::move(clock))
{
    if (!mClock)
        mClock = [] { return platform::TickCountMs(); };
}

void PerformancePane::Initialize(UIPage* parent, const char* name)
{
    Release();
    if (parent == nullptr || name == nullptr)
        return;
    mPage = static_cast<UIPage*>(parent->GetObjectFromPath(name, UITypePage));
    if (mPage == nullptr)
        return;
    for (size_t i = 0; i < mBars.size(); ++i)
        mBars[i].widget =
            static_cast<UIProgressbar*>(mPage->GetObjectFromPath(kBarNames[i], UITypeProgressbar));
}

void PerformancePane::Release()
{
    mPage = nullptr;
    for (Timing& bar : mBars)
        bar.widget = nullptr;
}

void PerformancePane::Begin(Bar bar)
{
    mBars[bar].start = mClock();
}

void PerformancePane::End(Bar bar)
{
    Timing& timing = mBars[bar];
    timing.end = mClock();
    // Unsigned: a clock that wrapped between the two still gives the elapsed time.
    timing.progress = static_cast<float>(timing.end - timing.start) * kProgressPerMs;
    // The widget keeps its fraction within 0 and 1, so a long step shows a full bar.
    if (timing.widget != nullptr)
        timing.widget->SetProgress(timing.progress);
}

PerformanceScope::PerformanceScope(PerformancePane* pane, PerformancePane::Bar bar) : mPane(pane), mBar(bar)
{
    if (mPane != nullptr)
        mPane->Begin(mBar);
}

PerformanceScope::~PerformanceScope()
{
    if (mPane != nullptr)
        mPane->End(mBar);
}
